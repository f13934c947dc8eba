// The account card's calls: the Macs signed in to the account and the account's passkeys.
//
//   GET    /v1/mac/devices         {devices: [{id, name, current, createdAt, lastUsedAt}]} of the
//                                  live device sessions; `current` marks the bearer's own
//   DELETE /v1/mac/devices/<id>    revokes that device's session (the bearer's own included): 204
//   GET    /v1/passkeys/config     {enabled}
//   GET    /v1/passkeys            {passkeys: [{id, name, created_at, last_used_at}]}
//   POST   /v1/passkeys/register/options {password} → {options}; 401 for a wrong password
//   POST   /v1/passkeys/register   {credential, name} → {passkey}
//   DELETE /v1/passkeys/<id>       204, 404 when unknown
// Every call needs a live bearer access token of the device session (401 otherwise).
//
// Settings (POST /__control/set):
//   devices.extra      more device entries, answered as given after the live ones
//   devices.body       a raw text answered instead of the device list
//   passkeys.enabled   `enabled` of the configuration (default true)
//   passkeys.password  the account password the options call accepts (default "correct horse")
//   passkeys.list      the raw `passkeys` value answered instead of the stored list
//   passkeys.detail    a refusal: the register call answers 400 {detail} with this text
import { randomBytes } from 'node:crypto';
import { corsHeaders, parseJsonObject, sendJson } from '../router.mjs';

function bearerToken(req) {
  const match = /^Bearer (\S+)$/.exec(req.headers.authorization ?? '');
  return match ? match[1] : '';
}

export function register(router, state) {
  const family = { passkeys: [], made: 0 };
  family.reset = () => {
    family.passkeys = [];
    family.made = 0;
  };
  state.families.account = family;
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);

  // The session of the bearer's access token, or null (the answer is then already sent).
  const caller = (ctx) => {
    const session = state.families.deviceSession?.accessTokens.get(bearerToken(ctx.req));
    if (!session || session.revoked) {
      sendJson(ctx, 401, { error: 'invalid_token' });
      return null;
    }
    return session;
  };

  router.get('/v1/mac/devices', (ctx) => {
    const me = caller(ctx);
    if (!me) return;
    const raw = setting('devices.body', null);
    if (typeof raw === 'string') {
      ctx.res.writeHead(200, { 'content-type': 'application/json', ...corsHeaders(ctx.req) });
      ctx.res.end(raw);
      return;
    }
    const live = [...state.families.deviceSession.sessions.values()].filter((s) => !s.revoked);
    const devices = live.map((s) => ({
      id: s.deviceId,
      name: s.name,
      current: s === me,
      createdAt: s.createdAt,
      lastUsedAt: s.lastUsedAt,
    }));
    sendJson(ctx, 200, { devices: [...devices, ...setting('devices.extra', [])] });
  });

  router.delete(/^\/v1\/mac\/devices\/([^/]+)$/, (ctx) => {
    if (!caller(ctx)) return;
    const id = decodeURIComponent(ctx.params[1]);
    const target = [...state.families.deviceSession.sessions.values()].find((s) => s.deviceId === id && !s.revoked);
    if (!target) {
      sendJson(ctx, 404, { error: 'not_found' });
      return;
    }
    target.revoked = true;
    state.changed();
    ctx.res.writeHead(204, corsHeaders(ctx.req));
    ctx.res.end();
  });

  router.get('/v1/passkeys/config', (ctx) => {
    if (!caller(ctx)) return;
    sendJson(ctx, 200, { enabled: setting('passkeys.enabled', true) });
  });

  router.get('/v1/passkeys', (ctx) => {
    if (!caller(ctx)) return;
    sendJson(ctx, 200, { passkeys: setting('passkeys.list', family.passkeys) });
  });

  router.post('/v1/passkeys/register/options', (ctx) => {
    const me = caller(ctx);
    if (!me) return;
    const input = parseJsonObject(ctx.body);
    if (!input || input.password !== setting('passkeys.password', 'correct horse')) {
      sendJson(ctx, 401, { detail: 'wrong password' });
      return;
    }
    sendJson(ctx, 200, {
      options: {
        challenge: randomBytes(32).toString('base64url'),
        rp: { name: 'Orvane', id: '127.0.0.1' },
        user: { id: Buffer.from(me.deviceId).toString('base64url'), name: me.account ?? '' },
        pubKeyCredParams: [{ type: 'public-key', alg: -7 }],
        excludeCredentials: family.passkeys.map((p) => ({ type: 'public-key', id: p.id })),
      },
    });
  });

  router.post('/v1/passkeys/register', (ctx) => {
    if (!caller(ctx)) return;
    const input = parseJsonObject(ctx.body);
    const detail = setting('passkeys.detail', null);
    if (typeof detail === 'string' || !input || typeof input.credential?.id !== 'string') {
      sendJson(ctx, 400, { detail: typeof detail === 'string' ? detail : 'bad credential' });
      return;
    }
    family.made += 1;
    const passkey = {
      id: input.credential.id,
      name: typeof input.name === 'string' ? input.name : '',
      created_at: Math.floor(Date.now() / 1000),
      last_used_at: 0,
    };
    family.passkeys.push(passkey);
    sendJson(ctx, 200, { passkey });
  });

  router.delete(/^\/v1\/passkeys\/([^/]+)$/, (ctx) => {
    if (!caller(ctx)) return;
    const id = decodeURIComponent(ctx.params[1]);
    const before = family.passkeys.length;
    family.passkeys = family.passkeys.filter((p) => p.id !== id);
    if (family.passkeys.length === before) {
      sendJson(ctx, 404, { error: 'not_found' });
      return;
    }
    ctx.res.writeHead(204, corsHeaders(ctx.req));
    ctx.res.end();
  });
}

// Device session: the public site's sign-in page and the code exchange, refresh and sign-out.
//
// Settings (POST /__control/set):
//   mac.account        account text in answers (default "user@example.test"; null leaves it out)
//   mac.expiresIn      expires_in of every access token (default 900)
//   mac.omitRefresh    true: the exchange answers without refresh_token
//   mac.holdSignIn     true: the sign-in page shows a page instead of redirecting at once
//   mac.signInRedirect an address: the sign-in page redirects there instead of to the callback
// The exchange's record carries `pkce` {challenge, verifier, matches} for assertions.
// Refresh tokens are never rotated: the refresh answers the token it was given.
// The sessions and the device count are what a run started with --keep-state keeps.
import { createHash, randomBytes } from 'node:crypto';
import { parseJsonObject, sendJson } from '../router.mjs';

const token = (prefix, bytes) => `${prefix}${randomBytes(bytes).toString('base64url')}`;
const s256 = (text) => createHash('sha256').update(text, 'ascii').digest('base64url');

export function register(router, state) {
  // accessTokens: each access token handed out, to the session it belongs to (the device list
  // tells the caller's own entry by it).
  const family = { codes: new Map(), sessions: new Map(), accessTokens: new Map(), devices: 0 };
  family.reset = () => {
    family.codes.clear();
    family.sessions.clear();
    family.accessTokens.clear();
    family.devices = 0;
  };
  family.kept = {
    save: () => ({ devices: family.devices, sessions: [...family.sessions.values()] }),
    restore(saved) {
      if (!Array.isArray(saved?.sessions)) return;
      for (const session of saved.sessions)
        if (typeof session?.refreshToken === 'string') family.sessions.set(session.refreshToken, session);
      if (Number.isInteger(saved.devices)) family.devices = saved.devices;
    },
  };
  state.families.deviceSession = family;

  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);
  // A cookie the client must neither keep nor send back.
  const probeCookie = { 'set-cookie': 'stand_in_probe=1; Path=/; Secure; HttpOnly' };

  function sessionAnswer(session) {
    const answer = { access_token: token('mat_', 24), expires_in: setting('mac.expiresIn', 900) };
    family.accessTokens.set(answer.access_token, session);
    session.lastUsedAt = Math.floor(Date.now() / 1000);
    answer.refresh_token = session.refreshToken;
    answer.device_id = session.deviceId;
    if (session.account !== null) answer.account = session.account;
    return answer;
  }

  router.get('/mac/sign-in', (ctx) => {
    const challenge = ctx.url.searchParams.get('challenge') ?? '';
    const signInState = ctx.url.searchParams.get('state') ?? '';
    const code = token('mc1_', 24);
    family.codes.set(code, { challenge, used: false });
    const callback = `orvane-mac://signed-in?${new URLSearchParams({ state: signInState, code })}`;
    const elsewhere = setting('mac.signInRedirect', null);
    if (typeof elsewhere === 'string') {
      ctx.res.writeHead(302, { location: elsewhere, ...probeCookie });
      ctx.res.end();
      return;
    }
    if (setting('mac.holdSignIn', false)) {
      ctx.res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', ...probeCookie });
      ctx.res.end(
        // The style sheet's request tells a test that the page is being drawn, past its first load.
        `<!doctype html><title>Sign in</title><link rel="stylesheet" href="/mac/sign-in.css"><p>Stand-in sign-in</p><a id="continue" href="${callback}">Continue</a>`,
      );
      return;
    }
    ctx.res.writeHead(302, { location: callback, ...probeCookie });
    ctx.res.end();
  });

  router.post('/v1/mac/session', (ctx) => {
    const input = parseJsonObject(ctx.body);
    const entry = input && typeof input.code === 'string' ? family.codes.get(input.code) : undefined;
    const verifier = input && typeof input.verifier === 'string' ? input.verifier : '';
    const matches = entry !== undefined && s256(verifier) === entry.challenge;
    ctx.record.pkce = { challenge: entry?.challenge ?? null, verifier, matches };
    if (!entry || entry.used || !matches || input.name !== 'Mac app') {
      sendJson(ctx, 400, { error: 'invalid_grant' });
      return;
    }
    entry.used = true;
    family.devices += 1;
    const session = {
      refreshToken: token('mrt_', 32),
      deviceId: `dev_${family.devices}`,
      account: setting('mac.account', 'user@example.test'),
      revoked: false,
      name: setting('mac.deviceName', 'Orvane desktop'),
      createdAt: Math.floor(Date.now() / 1000),
      lastUsedAt: Math.floor(Date.now() / 1000),
    };
    family.sessions.set(session.refreshToken, session);
    const answer = sessionAnswer(session);
    state.changed();
    if (setting('mac.omitRefresh', false)) delete answer.refresh_token;
    sendJson(ctx, 200, answer, probeCookie);
  });

  const liveSession = (ctx) => {
    const input = parseJsonObject(ctx.body);
    const session =
      input && typeof input.refresh_token === 'string' ? family.sessions.get(input.refresh_token) : undefined;
    return session && !session.revoked ? session : null;
  };

  router.post('/v1/mac/refresh', (ctx) => {
    const session = liveSession(ctx);
    if (!session) {
      sendJson(ctx, 401, { error: 'invalid_token' });
      return;
    }
    sendJson(ctx, 200, sessionAnswer(session));
    state.changed();
  });

  router.post('/v1/mac/sign-out', (ctx) => {
    const session = liveSession(ctx);
    if (session) session.revoked = true;
    state.changed();
    sendJson(ctx, 200, { ok: true });
  });
}

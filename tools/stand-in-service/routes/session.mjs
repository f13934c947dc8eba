// GET /v1/session: the service's answer about the caller's session (SessionInfo).
//
// Settings (POST /__control/set):
//   session.ok             true/false forces `ok`; by default `ok` is true when the request
//                          carries a bearer access token of this stand-in's form ("mat_…")
//   session.required       `required` (default true; null leaves it out)
//   session.account        `account` when ok (default: mac.account, else "user@example.test")
//   session.turnstileKey   `turnstile_site_key` (default "stand-in-turnstile"; null leaves it out)
//   session.macMinVersion  `mac_min_version` (default "1.0.0"; null leaves it out)
//   session.body           a raw text answered instead of JSON (for unreadable answers)
import { corsHeaders, sendJson } from '../router.mjs';

function bearerToken(req) {
  const header = req.headers.authorization ?? '';
  const match = /^Bearer (\S+)$/.exec(header);
  return match ? match[1] : '';
}

export function register(router, state) {
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);

  router.get('/v1/session', (ctx) => {
    const raw = setting('session.body', null);
    if (typeof raw === 'string') {
      ctx.res.writeHead(200, { 'content-type': 'text/html', ...corsHeaders(ctx.req) });
      ctx.res.end(raw);
      return;
    }
    const ok = setting('session.ok', null) ?? bearerToken(ctx.req).startsWith('mat_');
    const answer = { ok: ok === true };
    const required = setting('session.required', true);
    if (required !== null) answer.required = required;
    if (answer.ok) answer.account = setting('session.account', setting('mac.account', 'user@example.test'));
    const turnstile = setting('session.turnstileKey', 'stand-in-turnstile');
    if (turnstile !== null) answer.turnstile_site_key = turnstile;
    const minimum = setting('session.macMinVersion', '1.0.0');
    if (minimum !== null) answer.mac_min_version = minimum;
    sendJson(ctx, 200, answer);
  });
}

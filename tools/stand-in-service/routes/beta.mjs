// The beta application: POST /v1/beta/apply keeps one row per e-mail (a repeat replaces it).
//
// Settings (POST /__control/set):
//   beta.mode    "400", "429", "403" (detail "Human check failed"), "500" (an HTML page) or
//                "closed" (the connection drops): every application gets that answer
//   beta.token   the human-check token the stand-in takes (default "stand-in-token"); an
//                application carrying any other token is refused as not human
// The rows are the operator console's applications (routes/ops.mjs reads state.families.beta).
import { corsHeaders, parseJsonObject, sendJson } from '../router.mjs';

export function register(router, state) {
  const family = { rows: [], nextId: 1 };
  family.reset = () => {
    family.rows = [];
    family.nextId = 1;
  };
  state.families.beta = family;
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);

  router.post('/v1/beta/apply', (ctx) => {
    const mode = String(setting('beta.mode', ''));
    if (mode === 'closed') {
      ctx.req.socket.destroy();
      return;
    }
    if (mode === '500') {
      ctx.res.writeHead(500, { 'content-type': 'text/html', ...corsHeaders(ctx.req) });
      ctx.res.end('<!doctype html><title>Server error</title><h1>Server error</h1>');
      return;
    }
    if (mode === '400') return sendJson(ctx, 400, { detail: 'Invalid application' });
    if (mode === '429') return sendJson(ctx, 429, { detail: 'Slow down' });
    if (mode === '403') return sendJson(ctx, 403, { detail: 'Human check failed' });
    const input = parseJsonObject(ctx.body);
    const email = input && typeof input.email === 'string' ? input.email.trim().toLowerCase() : '';
    if (!email || !input.answers || typeof input.answers !== 'object' || !input.consents) {
      return sendJson(ctx, 400, { detail: 'Invalid application' });
    }
    if ('turnstile' in input && input.turnstile !== setting('beta.token', 'stand-in-token')) {
      return sendJson(ctx, 403, { detail: 'Human check failed' });
    }
    const now = Math.floor(Date.now() / 1000);
    const existing = family.rows.find((row) => row.email === email);
    if (existing) {
      Object.assign(existing, { answers: input.answers, src: String(input.src ?? ''), updated_at: now });
    } else {
      family.rows.push({
        id: family.nextId++,
        email,
        status: 'new',
        score: 50,
        answers: input.answers,
        src: String(input.src ?? ''),
        notes: '',
        created_at: now,
        updated_at: now,
        approved_at: null,
        terms_version: input.consents.terms ? '2026-10-17' : null,
        terms_accepted_at: input.consents.terms ? now : null,
        invite_state: null,
      });
    }
    sendJson(ctx, 200, { ok: true });
  });
}

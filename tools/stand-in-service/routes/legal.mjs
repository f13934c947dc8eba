// The legal notice and the early-access request.
//
//   GET  /v1/legal-notice   {notice} from the setting, 404 while none is set
//   POST /v1/early-access   {name, email, industry, consent: true} → 200 {ok}; 400 otherwise
//
// Settings (POST /__control/set):
//   legal.notice   the notice object (or null) answered as {notice}; unset: 404
//   legal.status   answer this status (with an empty JSON object) instead
//   legal.body     a raw text answered with 200 instead (for unreadable answers)
// Early-access requests that were taken are kept in order for assertions.
import { corsHeaders, parseJsonObject, sendJson } from '../router.mjs';

const filled = (value) => typeof value === 'string' && value.trim() !== '';

export function register(router, state) {
  const family = { accessRequests: [] };
  family.reset = () => {
    family.accessRequests = [];
  };
  state.families.legal = family;
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);

  router.get('/v1/legal-notice', (ctx) => {
    const status = setting('legal.status', null);
    if (typeof status === 'number') {
      sendJson(ctx, status, {});
      return;
    }
    const raw = setting('legal.body', null);
    if (typeof raw === 'string') {
      ctx.res.writeHead(200, { 'content-type': 'application/json', ...corsHeaders(ctx.req) });
      ctx.res.end(raw);
      return;
    }
    if (!('legal.notice' in state.settings)) {
      sendJson(ctx, 404, { error: 'not_found' });
      return;
    }
    sendJson(ctx, 200, { notice: state.settings['legal.notice'] }, { 'cache-control': 'no-store' });
  });

  router.post('/v1/early-access', (ctx) => {
    const input = parseJsonObject(ctx.body);
    const ok = input && filled(input.name) && filled(input.email) && filled(input.industry) && input.consent === true;
    if (!ok) {
      sendJson(ctx, 400, { error: 'invalid_request' });
      return;
    }
    family.accessRequests.push({ name: input.name, email: input.email, industry: input.industry });
    sendJson(ctx, 200, { ok: true });
  });
}

// GET /health. Steering (POST /__control/set {key: "health", value: {...}}), every field optional:
//   status  HTTP status (default 200)
//   body    the JSON body (default {ok: true}); a string is sent as it stands
import { corsHeaders } from '../router.mjs';

export function register(router, state) {
  router.get('/health', (ctx) => {
    const settings = state.settings.health ?? {};
    const body = settings.body ?? { ok: true };
    ctx.res.writeHead(settings.status ?? 200, { 'content-type': 'application/json', ...corsHeaders(ctx.req) });
    ctx.res.end(typeof body === 'string' ? body : JSON.stringify(body));
  });
}

// GET /health. Steering (POST /__control/set {key: "health", value: {...}}), every field optional:
//   status  HTTP status (default 200)
//   body    the JSON body (default: ok and the service's context window settings, as the
//           service answers them); a string is sent as it stands
import { corsHeaders } from '../router.mjs';

// The window the service's own model answers within, in tokens.
export const DEFAULT_HEALTH = Object.freeze({
  ok: true,
  context_window: 4096,
  system_overhead_tokens: 1100,
  reply_reserve_tokens: 1024,
});

export function register(router, state) {
  router.get('/health', (ctx) => {
    const settings = state.settings.health ?? {};
    const body = settings.body ?? DEFAULT_HEALTH;
    ctx.res.writeHead(settings.status ?? 200, { 'content-type': 'application/json', ...corsHeaders(ctx.req) });
    ctx.res.end(typeof body === 'string' ? body : JSON.stringify(body));
  });
}

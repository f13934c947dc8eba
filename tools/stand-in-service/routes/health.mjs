import { sendJson } from '../router.mjs';

export function register(router) {
  router.get('/health', (ctx) => sendJson(ctx, 200, { ok: true }));
}

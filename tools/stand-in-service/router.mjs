// A tiny router: exact paths or regular expressions, per method.
export class Router {
  constructor() {
    this.routes = [];
  }
  on(method, path, handler) {
    this.routes.push({ method, path, handler });
  }
  get(path, handler) {
    this.on('GET', path, handler);
  }
  post(path, handler) {
    this.on('POST', path, handler);
  }
  delete(path, handler) {
    this.on('DELETE', path, handler);
  }
  async handle(ctx) {
    for (const route of this.routes) {
      if (route.method !== ctx.req.method) continue;
      const match =
        typeof route.path === 'string'
          ? route.path === ctx.url.pathname
            ? []
            : null
          : ctx.url.pathname.match(route.path);
      if (!match) continue;
      await route.handler({ ...ctx, params: match });
      return true;
    }
    return false;
  }
}

const ALLOWED_ORIGIN = 'orvane://localhost';

export function corsHeaders(req) {
  if (req.headers.origin !== ALLOWED_ORIGIN) return {};
  return {
    'access-control-allow-origin': ALLOWED_ORIGIN,
    'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'access-control-allow-headers':
      'authorization, content-type, accept, x-orvane-platform, x-orvane-install, x-orvane-sync',
    'access-control-expose-headers': 'x-request-id',
    'access-control-max-age': '600',
    vary: 'origin',
  };
}

export function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size <= 64 * 1024 * 1024) chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', () => resolve(Buffer.concat(chunks)));
  });
}

/** A request body that is a JSON object, or null. */
export function parseJsonObject(body) {
  try {
    const value = JSON.parse(body.toString('utf8'));
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

export function sendJson(ctx, status, value, extraHeaders = {}) {
  ctx.res.writeHead(status, { 'content-type': 'application/json', ...corsHeaders(ctx.req), ...extraHeaders });
  ctx.res.end(JSON.stringify(value));
}

// The public web site: GET of a page, sheet, script or image is served from the site flavour of
// the web client (build/web-site, made by tools/build-web-site.sh), as the site's host would.
// A path without an extension that is no file gets the page "/x.html", else the start page.
//
// Settings (POST /__control/set):
//   site.dir   another folder to serve
import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain',
  '.wasm': 'application/wasm',
};

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// The file a request path names inside the folder, or null; never a path outside it.
export function siteFile(dir, pathname) {
  let decoded;
  try {
    decoded = decodeURIComponent(pathname);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.split('/').includes('..')) return null;
  const base = resolve(dir);
  const candidate = (rel) => {
    const full = resolve(base, `.${normalize(`/${rel}`)}`);
    return full === base || full.startsWith(base + sep) ? full : null;
  };
  const direct = candidate(decoded);
  if (direct && isFile(direct)) return direct;
  if (extname(decoded) !== '') return null;
  const trimmed = decoded.replace(/\/+$/, '');
  const page = candidate(`${trimmed.replace(/\//g, '-').replace(/^-/, '')}.html`);
  if (trimmed && page && isFile(page)) return page;
  const index = join(base, 'index.html');
  return isFile(index) ? index : null;
}

export function register(router, state) {
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);
  router.get(/^\/(?!v1\/|__|mac\/)/, (ctx) => {
    const dir = setting('site.dir', join(ROOT, 'build/web-site'));
    const file = existsSync(dir) ? siteFile(dir, ctx.url.pathname) : null;
    if (!file) {
      ctx.res.writeHead(404, { 'content-type': 'application/json' });
      ctx.res.end(JSON.stringify({ error: 'not_found' }));
      return;
    }
    ctx.res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    ctx.res.end(readFileSync(file));
  });
}

// Test control of the stand-in service: the request record and fault modes.
//
//   GET  /__control/requests            every recorded request (method, path, query, headers, body)
//   POST /__control/reset               forget requests, faults and per-family state
//   POST /__control/fault   {path, method?, status?, body?, delayMs?, close?, times?}
//        the next `times` (default: every) matching requests get the fault instead of the answer
//   POST /__control/set     {key, value}  per-family settings read by routes (state.settings)
import { corsHeaders } from './router.mjs';

export function createState() {
  return { requests: [], faults: [], settings: {}, families: {} };
}

function reply(res, status, value) {
  res.writeHead(status, { 'content-type': 'application/json' });
  res.end(JSON.stringify(value));
}

export function handleControl(state, req, res, url, body) {
  let input = {};
  try {
    input = body.length ? JSON.parse(body.toString('utf8')) : {};
  } catch {
    return reply(res, 400, { error: 'bad json' });
  }
  switch (`${req.method} ${url.pathname}`) {
    case 'GET /__control/requests':
      return reply(res, 200, state.requests);
    case 'POST /__control/reset':
      state.requests.length = 0;
      state.faults.length = 0;
      state.settings = {};
      for (const reset of Object.values(state.families)) reset.reset?.();
      state.changed?.();
      return reply(res, 200, { ok: true });
    case 'POST /__control/fault':
      if (typeof input.path !== 'string') return reply(res, 400, { error: 'path required' });
      state.faults.push({ times: Infinity, ...input });
      return reply(res, 200, { ok: true });
    case 'POST /__control/set':
      state.settings[input.key] = input.value;
      return reply(res, 200, { ok: true });
    default:
      return reply(res, 404, { error: 'unknown control call' });
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Returns true when a fault answered (or dropped) the request.
export async function applyFault(state, req, res, url) {
  const fault = state.faults.find(
    (f) => f.path === url.pathname && (!f.method || f.method === req.method) && f.times > 0,
  );
  if (!fault) return false;
  fault.times -= 1;
  if (fault.delayMs) await sleep(Math.min(fault.delayMs, 120000));
  if (fault.close) {
    req.socket.destroy();
    return true;
  }
  if (fault.status === undefined) return false; // a pure delay lets the route answer
  res.writeHead(fault.status, { 'content-type': 'application/json', ...corsHeaders(req), ...(fault.headers ?? {}) });
  res.end(typeof fault.body === 'string' ? fault.body : JSON.stringify(fault.body ?? {}));
  return true;
}

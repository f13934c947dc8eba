// A small W3C WebDriver client over fetch, enough to drive the application through
// WebKitWebDriver. Every call is bounded in time (budgets scaled, see time.mjs).
import { scaled } from './time.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(status, body, what) {
    const value = body?.value ?? {};
    const said = value.message || JSON.stringify(body) || 'no message';
    super(`webdriver ${what} answered ${status}: ${value.error ?? 'error'}: ${said}`);
    this.status = status;
    this.error = value.error;
  }
}

export async function wdRequest(base, method, path, body, timeoutMs = scaled(30000) + 5000) {
  const what = `${method} ${path.replace(/^\/session\/[^/]+/, '')}`;
  let res;
  try {
    res = await fetch(`${base}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (err) {
    throw new Error(`webdriver ${what} gave no answer within ${timeoutMs} ms: ${err.message}`, { cause: err });
  }
  const text = await res.text();
  let json;
  try {
    json = text ? JSON.parse(text) : {};
  } catch {
    json = { value: { message: text } };
  }
  if (!res.ok) throw new WebDriverError(res.status, json, what);
  return json.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities, timeoutMs = scaled(60000)) {
    const value = await wdRequest(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    return new Session(base, value.sessionId);
  }

  cmd(method, path, body, timeoutMs) {
    return wdRequest(this.base, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  // Runs `script` (a function or the text of a function body) in the page; returns its value.
  execute(script, ...args) {
    return this.cmd('POST', '/execute/sync', { script: asBody(script, false), args });
  }

  // Like execute, but the script gets a `done` callback as its last argument (or returns a
  // promise when given as an async function).
  async executeAsync(script, ...args) {
    const value = await this.cmd('POST', '/execute/async', { script: asBody(script, true), args });
    if (typeof script !== 'function') return value;
    if (!value.ok) throw new Error(`page script failed: ${value.e}`);
    return value.v;
  }

  url() {
    return this.cmd('GET', '/url');
  }
  navigate(url) {
    return this.cmd('POST', '/url', { url });
  }
  title() {
    return this.cmd('GET', '/title');
  }
  async find(css) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return el[ELEMENT];
  }
  async findAll(css) {
    const els = await this.cmd('POST', '/elements', { using: 'css selector', value: css });
    return els.map((e) => e[ELEMENT]);
  }
  async click(css) {
    return this.cmd('POST', `/element/${await this.find(css)}/click`, {});
  }
  async type(css, text) {
    return this.cmd('POST', `/element/${await this.find(css)}/value`, { text });
  }
  async text(css) {
    return this.cmd('GET', `/element/${await this.find(css)}/text`);
  }
  async screenshot() {
    return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64');
  }
  setTimeouts(t) {
    return this.cmd('POST', '/timeouts', t);
  }
  delete() {
    return wdRequest(this.base, 'DELETE', `/session/${this.id}`, undefined, scaled(15000));
  }
}

// A function is sent as its source and called with the arguments; a promise it returns is
// awaited (async form).
function asBody(script, async) {
  if (typeof script !== 'function') return String(script);
  if (!async) return `return (${script}).apply(null, arguments);`;
  return `const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    Promise.resolve().then(() => (${script}).apply(null, args)).then(
      (v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e && e.stack || e) }));`;
}

// End-to-end harness: runs the test build of the application (build/test/orvane) in an
// isolated profile and drives it through WebKitWebDriver.
//
//   import { launchApp, launchPlain, startStandIn } from './lib/harness.mjs';
//
//   const app = await launchApp({ standIn: true });     // WebDriver session on window "main"
//   await app.waitForPage();                            // orvane://localhost page loaded
//   await app.execute(() => location.href);             // sync script, returns its value
//   await app.executeAsync(async (x) => x + 1, 41);     // async function, awaited -> 42
//   await app.invoke('app_info');                       // __ORVANE_BRIDGE__.invoke, {ok, value|error}
//   await app.session.find('#root'); app.session.click('button'); app.session.screenshot();
//   await app.restart();                                // quit and launch again, same profile
//   await app.close();                                  // quit, stop everything, delete the profile
//
//   const plain = await launchPlain();                   // no WebDriver: window tests
//   const [id] = await plain.waitForWindows(1);  plain.geometry(id);  plain.closeWindow(id);
//   await plain.launchAgain();  plain.alive();
//   await plain.stop();
//
//   runOnce(args, { env, unset: ['DISPLAY'] })           // one bounded run: {status, stdout, stderr}
//   await waitFor('what', () => probe(), { timeoutMs })  // polls until probe() is truthy
//
// Options of both launchers:
//   standIn: true (start one), or a running stand-in from startStandIn(); the app then gets
//            ORVANE_SERVICE_BASE / ORVANE_SITE_BASE = its baseUrl and ORVANE_TEST_CA = its CA.
//            A stand-in started by the launcher is stopped by close()/stop().
//   env:     extra environment for the application.
//   keyring: true starts an unlocked gnome-keyring (Secret Service) on the private bus.
//   profile: reuse a profile folder (HOME and XDG_* live under it); default a fresh one.
//   verbose: (launchApp) pass WebKitWebDriver's stderr through.
// The launch object carries env (what the app got), dataDir ($XDG_DATA_HOME/<bundle id>,
// where settings.json and the web data live), profile and standIn.
// Each launch has its own session bus; the X display is $DISPLAY, or a private Xvfb that the
// harness starts when there is none. Every wait is bounded; a failing launch throws.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, readFileSync, readdirSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Session, wdRequest } from './webdriver.mjs';
import { startStandIn } from '../../../tools/stand-in-service/client.mjs';

export { startStandIn };

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(here, '../../..');
export const APP_BINARY = process.env.ORVANE_APP_BINARY ?? join(ROOT, 'build/test/orvane');
export const START_URL = 'orvane://localhost/index.html';

const LAUNCH_TIMEOUT_MS = 45000;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, probe, { timeoutMs = 15000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (err) {
      last = err;
    }
    await sleep(intervalMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

// Kills a process group that we spawned detached; never anything else.
function killGroup(child, signal = 'SIGKILL') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  try { process.kill(-child.pid, signal); } catch { /* already gone */ }
}

function exited(child, timeoutMs) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true);
  return new Promise((res) => {
    const t = setTimeout(() => res(false), timeoutMs);
    child.once('exit', () => { clearTimeout(t); res(true); });
  });
}

let privateDisplay;
async function display() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  if (privateDisplay) return privateDisplay.name;
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-noreset', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
  const number = await new Promise((res, rej) => {
    let text = '';
    const t = setTimeout(() => rej(new Error('Xvfb did not start')), 10000);
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) { clearTimeout(t); res(text.trim()); }
    });
  });
  xvfb.unref();
  process.once('exit', () => killGroup(xvfb));
  privateDisplay = { name: `:${number}`, child: xvfb };
  return privateDisplay.name;
}

function makeProfile(dir) {
  const profile = dir ?? mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
  const paths = {
    HOME: join(profile, 'home'),
    XDG_DATA_HOME: join(profile, 'data'),
    XDG_CACHE_HOME: join(profile, 'cache'),
    XDG_CONFIG_HOME: join(profile, 'config'),
    XDG_RUNTIME_DIR: join(profile, 'runtime'),
  };
  for (const p of Object.values(paths)) mkdirSync(p, { recursive: true, mode: 0o700 });
  return { profile, paths };
}

async function startBus(env) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'],
    { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  const address = await new Promise((res, rej) => {
    let text = '';
    const t = setTimeout(() => rej(new Error('session bus did not start')), 10000);
    bus.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) { clearTimeout(t); res(text.split('\n')[0].trim()); }
    });
    bus.once('exit', () => rej(new Error('session bus exited')));
  });
  return { child: bus, address };
}

async function startKeyring(env) {
  const keyring = spawn('gnome-keyring-daemon', ['--unlock', '--components=secrets', '--foreground'],
    { env, stdio: ['pipe', 'ignore', 'ignore'], detached: true });
  keyring.stdin.end('\n');  // empty password: the login keyring is created unlocked
  await sleep(500);
  return keyring;
}

// Everything one launch needs besides the application: profile, display, bus, stand-in.
async function prepare(options) {
  const { profile, paths } = makeProfile(options.profile);
  let standIn = options.standIn;
  let ownStandIn = false;
  if (standIn === true) { standIn = await startStandIn(); ownStandIn = true; }
  const base = {
    ...process.env,
    ...paths,
    DISPLAY: await display(),
    // Container and headless needs of WebKitGTK; the product itself never sets these.
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    GDK_BACKEND: 'x11',
  };
  delete base.WAYLAND_DISPLAY;
  delete base.DBUS_SESSION_BUS_ADDRESS;
  const bus = await startBus(base);
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: bus.address };
  if (standIn) {
    env.ORVANE_SERVICE_BASE = standIn.baseUrl;
    env.ORVANE_SITE_BASE = standIn.baseUrl;
    env.ORVANE_TEST_CA = standIn.caPath;
  }
  Object.assign(env, options.env ?? {});
  const keyring = options.keyring ? await startKeyring(env) : null;
  const teardown = async ({ keepProfile = false } = {}) => {
    killGroup(keyring);
    killGroup(bus.child);
    if (ownStandIn) await standIn.stop();
    if (!keepProfile && !options.profile) rmSync(profile, { recursive: true, force: true });
  };
  return { profile, paths, env, standIn, teardown, dataDir: join(paths.XDG_DATA_HOME, 'app.orvane.desktop') };
}

function childrenOf(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch { /* gone */ }
  }
  return out;
}

function commOf(pid) {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; }
}

async function quitGracefully(pids, timeoutMs = 10000) {
  for (const pid of pids) { try { process.kill(pid, 'SIGTERM'); } catch { /* gone */ } }
  await waitFor('the application to quit', () => pids.every((p) => !existsSync(`/proc/${p}`) || commOf(p) === ''),
    { timeoutMs }).catch(() => {});
}

// The application driven by WebKitWebDriver (the test build started with --automation).
export async function launchApp(options = {}) {
  if (!existsSync(APP_BINARY)) throw new Error(`${APP_BINARY} is missing; run make build-test`);
  const prep = options._prepared ?? await prepare(options);
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: prep.env, stdio: ['ignore', 'ignore', options.verbose ? 'inherit' : 'ignore'], detached: true,
  });
  const wdBase = `http://127.0.0.1:${port}`;
  let session;
  try {
    await waitFor('WebKitWebDriver', async () => (await wdRequest(wdBase, 'GET', '/status', undefined, 2000)).ready !== false,
      { timeoutMs: 10000 });
    session = await Session.create(wdBase, {
      'webkitgtk:browserOptions': { binary: APP_BINARY, args: ['--automation'] },
    }, LAUNCH_TIMEOUT_MS);
    await session.setTimeouts({ script: 30000, pageLoad: 30000, implicit: 0 });
  } catch (err) {
    killGroup(driver);
    if (!options._prepared) await prep.teardown();
    throw err;
  }

  const stopApp = async () => {
    const appPids = childrenOf(driver.pid).filter((p) => commOf(p) === 'orvane');
    await quitGracefully(appPids);
    await session.delete().catch(() => {});
    killGroup(driver, 'SIGTERM');
    if (!(await exited(driver, 5000))) killGroup(driver);
  };

  const app = {
    session,
    env: prep.env,
    profile: prep.profile,
    dataDir: prep.dataDir,
    standIn: prep.standIn,
    execute: (fn, ...args) => session.execute(fn, ...args),
    executeAsync: (fn, ...args) => session.executeAsync(fn, ...args),
    url: () => session.url(),
    navigate: (url) => session.navigate(url),
    // Waits until the page of our own scheme has loaded.
    waitForPage: (timeoutMs = 20000) => waitFor('the start page', async () => {
      const state = await session.execute(() => [location.href, document.readyState]);
      return state[0].startsWith('orvane://localhost/') && state[1] === 'complete';
    }, { timeoutMs }),
    // Calls a native command through the page bridge; never rejects.
    invoke: (cmd, args = {}) => session.executeAsync(async (c, a) => {
      const bridge = globalThis.__ORVANE_BRIDGE__;
      if (!bridge) return { ok: false, error: 'no bridge' };
      try { return { ok: true, value: await bridge.invoke(c, a) }; } catch (e) { return { ok: false, error: e }; }
    }, cmd, args),
    async restart() {
      await stopApp();
      const next = await launchApp({ ...options, _prepared: prep });
      Object.assign(app, next, { close: app.close, restart: app.restart });
      return app;
    },
    async close() {
      await app._stopApp();  // the current launch's, also after restart()
      await prep.teardown();
    },
    _stopApp: stopApp,
  };
  return app;
}

// The application started directly, for window-level tests (xdotool, xwininfo).
export async function launchPlain(options = {}) {
  if (!existsSync(APP_BINARY)) throw new Error(`${APP_BINARY} is missing; run make build-test`);
  const prep = await prepare(options);
  const output = [];
  const start = (args = []) => {
    const child = spawn(APP_BINARY, args, { env: prep.env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    child.stdout.on('data', (d) => output.push(String(d)));
    child.stderr.on('data', (d) => output.push(String(d)));
    return child;
  };
  const first = start(options.args);
  const x = (args) => spawnSync(args[0], args.slice(1), { env: prep.env, encoding: 'utf8', timeout: 10000 });
  const plain = {
    child: first,
    pid: first.pid,
    env: prep.env,
    profile: prep.profile,
    dataDir: prep.dataDir,
    standIn: prep.standIn,
    output: () => output.join(''),
    alive: () => first.exitCode === null && first.signalCode === null,
    // Visible top-level windows titled "Orvane" (X window ids).
    windows() {
      const r = x(['xdotool', 'search', '--onlyvisible', '--name', '^Orvane$']);
      return r.stdout.split('\n').filter(Boolean);
    },
    waitForWindows(count = 1, timeoutMs = 20000) {
      return waitFor(`${count} Orvane window(s)`, () => {
        const w = plain.windows();
        return w.length === count ? w : null;
      }, { timeoutMs });
    },
    geometry(id) {
      const r = x(['xwininfo', '-id', id]);
      const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(r.stdout)?.[1]);
      return { width: num('Width'), height: num('Height'), x: num('Absolute upper-left X'), y: num('Absolute upper-left Y') };
    },
    xdotool: (...args) => x(['xdotool', ...args]),
    // Closes a window the way the title bar's close button does.
    closeWindow: (id) => x(['python3', join(here, 'x11-close.py'), id]),
    // A second launch on the same bus and profile; resolves with its exit code.
    async launchAgain(args = [], timeoutMs = 20000) {
      const again = start(args);
      if (!(await exited(again, timeoutMs))) { killGroup(again); throw new Error('second launch did not return'); }
      return again.exitCode;
    },
    async stop() {
      await quitGracefully([first.pid]);
      killGroup(first);
      await prep.teardown();
    },
  };
  return plain;
}

// Runs the binary once with the given environment and arguments; resolves with its exit code
// and output (bounded).
// `unset` names variables to take out of the environment (for example DISPLAY).
export function runOnce(args = [], { env = {}, unset = [], timeoutMs = 20000 } = {}) {
  const { profile, paths } = makeProfile();
  const full = { ...process.env, ...paths, ...env };
  for (const name of unset) delete full[name];
  const r = spawnSync(APP_BINARY, args, { env: full, encoding: 'utf8', timeout: timeoutMs });
  rmSync(profile, { recursive: true, force: true });
  return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr };
}

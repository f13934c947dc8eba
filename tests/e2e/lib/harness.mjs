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
//   await app.session.find('#root'); app.session.click('button');
//   app.windowShot(join(outputDir('chat'), 'screen.png'));   // the session's screenshot never answers
//   await app.restart();                                // quit and launch again, same profile
//   await app.close();                                  // quit, stop everything, delete the profile
//
//   const plain = await launchPlain();                   // no WebDriver: window tests
//   const [id] = await plain.waitForWindows(1);  plain.geometry(id);  plain.closeWindow(id);
//   await plain.launchAgain();  plain.alive();  plain.x(['xprop', '-id', id, 'WM_CLASS']);
//   await plain.stop();
//
//   runOnce(args, { env, unset: ['DISPLAY'] })           // one bounded run: {status, stdout, stderr}
//   await waitFor('what', () => probe(), { timeoutMs })  // polls until probe() is truthy
//
// Every budget below (timeoutMs and the like) is what an idle machine needs; the harness
// stretches it by the suite's time scale (ORVANE_E2E_TIME_SCALE, see lib/time.mjs), and a wait
// that runs out names what it waited for and what it saw last.
//
// Options of both launchers:
//   standIn: true (start one), or a running stand-in from startStandIn(); the app then gets
//            ORVANE_SERVICE_BASE / ORVANE_SITE_BASE / ORVANE_DOWNLOAD_HOST = its baseUrl,
//            ORVANE_TEST_UPDATE_PUBKEY = its feed's key and ORVANE_TEST_CA = its CA.
//            A stand-in started by the launcher is stopped by close()/stop().
//   env:     extra environment for the application.
//   keyring: true starts an unlocked gnome-keyring (Secret Service) on the private bus.
//   mocks:   python3-dbusmock templates ('polkitd', 'logind') on a private system bus that the
//            app reaches through DBUS_SYSTEM_BUS_ADDRESS; the launch object then has
//            mockCall(template, path, method, ...args) (a org.freedesktop.DBus.Mock method, args
//            in GVariant text, for example "['an.action']" or '[<true>]'; returns gdbus's output).
//            The polkitd mock allows nothing until SetAllowed is called.
//   audio:   true starts a PulseAudio server in the profile's XDG_RUNTIME_DIR: a 16 kHz mono
//            null sink as the default sink, its monitor as the default source. The launch
//            object then has audio.play(wav), audio.startRecording(file) (the monitor, as WAV,
//            until its stop()) and
//            audio.sourceOutputs() (the record streams open now); audio.sourceOutputRemoved()
//            watches the server's events: {removed (a promise of the time a record stream went),
//            stop()}.
//   profile: reuse a profile folder (HOME and XDG_* live under it); default a fresh one.
//   linkHandler: false leaves the recorder out of a fresh profile, so nothing handles https and
//            mailto links but what the system has.
//   verbose: (launchApp) pass WebKitWebDriver's stderr through.
// The launch object carries env (what the app got), dataDir ($XDG_DATA_HOME/<bundle id>,
// where settings.json and the web data live), profile and standIn; and
//   recorder: every profile's default handler for https and mailto links only writes the URL
//             down: recorder.lines(), recorder.clear(), await recorder.settle(count) (waits for
//             count launches, then a little longer, and returns the lines);
//   clipboard(): the text on the display's clipboard (xclip), null when there is none;
//   windowShot(file): (launchApp) a PNG of the window from the X server; outputDir(name) is the
//             folder a test keeps such files in;
//   processes(): (launchApp) the program's process and the WebKit processes below it, {pid, name};
//   closeWindow(), followNewWindow(): (launchApp) close window "main" as a user does (the
//             application keeps running), and drive the window it makes next;
//   reattach(): (launchApp) a new session on the running application, once the driver has
//             dropped its own (it does when the page's web process ends).
// removeProfile(dir) deletes a profile folder that a test made itself, FUSE mounts and all.
// Each launch has its own session bus; the X display is $DISPLAY, or a private Xvfb that the
// harness starts when there is none. Every wait is bounded; a failing launch throws.
import { spawn, spawnSync } from 'node:child_process';
import {
  mkdtempSync,
  mkdirSync,
  rmSync,
  readFileSync,
  readdirSync,
  existsSync,
  realpathSync,
  writeFileSync,
  chmodSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Session, wdRequest } from './webdriver.mjs';
import { pollPause, quietPeriod, scaled, shown } from './time.mjs';
import { startStandIn as startStandInService } from '../../../tools/stand-in-service/client.mjs';

export { scaled, quietPeriod, shown };

// The stand-in service with a start budget stretched like every other wait.
export const startStandIn = (options = {}) => startStandInService({ startTimeoutMs: scaled(10000), ...options });

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(here, '../../..');
export const APP_BINARY = process.env.ORVANE_APP_BINARY ?? join(ROOT, 'build/test/orvane');
export const START_URL = 'orvane://localhost/index.html';

const LAUNCH_TIMEOUT_MS = scaled(45000);
// What a page script and a page load may take.
const SCRIPT_TIMEOUT_MS = scaled(30000);

// Polls probe() until it returns something truthy, and returns that; `timeoutMs` is scaled.
// Running out, it names what it waited for and the last value or error the probe gave.
// `seen`, when given, is asked at the end what the screen shows, for the message.
export async function waitFor(what, probe, { timeoutMs = 15000, intervalMs = 100, seen } = {}) {
  const budget = scaled(timeoutMs);
  const deadline = Date.now() + budget;
  let last = { value: undefined };
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
      last = { value };
    } catch (err) {
      last = { error: err };
    }
    if (Date.now() >= deadline) break;
    await pollPause(intervalMs);
  }
  const gave = last.error ? `the probe failed: ${shown(last.error)}` : `it last gave ${shown(last.value)}`;
  const showing = seen
    ? `; ${await Promise.resolve()
        .then(seen)
        .then(shown, (err) => `(could not look: ${shown(err)})`)}`
    : '';
  throw new Error(`timed out after ${budget} ms waiting for ${what}; ${gave}${showing}`);
}

// What the window shows, in short, for a wait's failure: the start state, an open dialog's
// and the cards' text, the notice, the buttons.
export const pageSummary = (app) =>
  app.execute(() => {
    const text = (el, n = 160) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, n) || undefined;
    return {
      page: location.hash || location.pathname,
      startState: document.querySelector('[data-start-state]')?.getAttribute('data-start-state'),
      dialog: text(document.querySelector('[role="dialog"]')),
      cards: [...document.querySelectorAll('.or-card')].map((c) => text(c, 80)).slice(-3),
      notice: text(document.querySelector('.notice')),
      buttons: [...document.querySelectorAll('button')]
        .map((b) => text(b, 30))
        .filter(Boolean)
        .slice(0, 20),
    };
  });

// Two animation frames have passed in the page: what it drew is on the screen for a picture.
export const framePainted = (app) =>
  app.executeAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));

// The origin of the app's own pages, as the stand-in sees it in a request's Origin header.
export const PAGE_ORIGIN = 'orvane://localhost';

// The chat screen has drawn and the first-use gates are passed.
export async function waitForChatScreen(app) {
  await waitFor('the chat screen to be ready', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  await passGates(app);
}

// A fresh profile's way in: the sign-in screen, its button, then the chat screen past the gates.
export async function signInToChatScreen(app) {
  await app.waitForPage();
  await waitForState(app, 'login');
  await app.session.click('button.login-submit');
  await waitForState(app, 'open', 45000);
  await waitForChatScreen(app);
}

// The stand-in's last request number, to read only what came after it.
export const lastSeq = async (app) => (await app.standIn.requests()).reduce((max, r) => Math.max(max, r.seq), 0);

// The page's chat requests since a request number.
export const chatCallsSince = async (app, since) =>
  (await app.standIn.requests()).filter(
    (r) => r.seq > since && r.path === '/v1/chat' && r.method === 'POST' && r.headers.origin === PAGE_ORIGIN,
  );

// Clicks, with the driver's pointer, the button whose text or accessible name is `name`
// (within `scope`, the last one when there are several).
export async function clickButton(app, name, scope = 'body') {
  const found = await app.execute(
    (label, within) => {
      const button = [...document.querySelectorAll(`${within} button`)]
        .filter((b) => b.textContent.trim() === label || b.getAttribute('aria-label') === label)
        // A dialog fading out after it closed is inert: its buttons do nothing.
        .filter((b) => !b.closest('.presence.leaving'))
        .at(-1);
      if (!button) return false;
      document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
      button.setAttribute('data-e2e-target', '');
      return true;
    },
    name,
    scope,
  );
  if (!found) throw new Error(`no button "${name}" in ${scope}`);
  await app.session.click('[data-e2e-target]');
}

// Types into the composer and presses Enter.
export async function typeAndEnter(app, text) {
  await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

const assistantReplies = (app) =>
  app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);

// A Kloak chat that is not kept closes for good, once the dialog says so.
export async function newKloakChat(app) {
  await app.session.click('.rail-new');
  await waitFor('the ask before closing', () =>
    app.execute(() => document.querySelector('[role="alertdialog"]') !== null),
  );
  await clickButton(app, 'Start new chat', '[role="alertdialog"]');
  await waitFor('an empty chat', async () => (await assistantReplies(app)) === 0);
}

// The start state the page shows (its data-start-state), and a wait for one; the error names
// the state last seen.
export const shownState = (app) =>
  app.execute(() => document.querySelector('[data-start-state]')?.getAttribute('data-start-state') ?? null);

export async function waitForState(app, expected, timeoutMs = 30000) {
  let last = null;
  try {
    await waitFor(
      `start state "${expected}"`,
      async () => {
        last = await shownState(app);
        return last === expected;
      },
      { timeoutMs },
    );
  } catch (err) {
    err.message += ` (last shown: ${last})`;
    throw err;
  }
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
  try {
    process.kill(-child.pid, signal);
  } catch {
    /* already gone */
  }
}

// Whether the child ends within the (scaled) budget.
function exited(child, timeoutMs) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(true);
  return new Promise((res) => {
    const t = setTimeout(() => res(false), scaled(timeoutMs));
    child.once('exit', () => {
      clearTimeout(t);
      res(true);
    });
  });
}

let privateDisplay;
async function display() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  if (privateDisplay) return privateDisplay.name;
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-noreset', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    detached: true,
  });
  const number = await new Promise((res, rej) => {
    let text = '';
    const t = setTimeout(() => rej(new Error('Xvfb did not start')), scaled(10000));
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(t);
        res(text.trim());
      }
    });
  });
  xvfb.unref();
  process.once('exit', () => killGroup(xvfb));
  privateDisplay = { name: `:${number}`, child: xvfb };
  return privateDisplay.name;
}

// The profile's default handler for https and mailto links and for folders: it only writes down
// the URL it was given, one line per launch, so a test can read what the application opened.
// Without `install`, the log stays empty.
function installRecorder(profile, paths, install = true) {
  const log = join(profile, 'opened.txt');
  const script = join(profile, 'record.sh');
  if (install) {
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
    chmodSync(script, 0o755);
    const desktop =
      '[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n' +
      `Exec=${script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;inode/directory;\n`;
    const defaults =
      '[Default Applications]\nx-scheme-handler/https=orvane-recorder.desktop\n' +
      'x-scheme-handler/mailto=orvane-recorder.desktop\ninode/directory=orvane-recorder.desktop\n';
    const apps = join(paths.XDG_DATA_HOME, 'applications');
    mkdirSync(apps, { recursive: true });
    writeFileSync(join(apps, 'orvane-recorder.desktop'), desktop);
    writeFileSync(join(apps, 'mimeapps.list'), defaults);
    writeFileSync(join(paths.XDG_CONFIG_HOME, 'mimeapps.list'), defaults);
  }
  const lines = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  return {
    lines,
    clear: () => rmSync(log, { force: true }),
    // Waits until `count` launches are recorded, then watches a little longer so that a stray
    // extra launch would show too.
    async settle(count) {
      await waitFor(`${count} recorded launches`, () => lines().length >= count, { timeoutMs: 15000 }).catch(() => {});
      await quietPeriod(700);
      return lines();
    },
  };
}

function makeProfile(dir, linkHandler = true) {
  const profile = dir ?? mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
  const paths = {
    HOME: join(profile, 'home'),
    XDG_DATA_HOME: join(profile, 'data'),
    XDG_CACHE_HOME: join(profile, 'cache'),
    XDG_CONFIG_HOME: join(profile, 'config'),
    XDG_RUNTIME_DIR: join(profile, 'runtime'),
  };
  for (const p of Object.values(paths)) mkdirSync(p, { recursive: true, mode: 0o700 });
  return { profile, paths, recorder: installRecorder(profile, paths, linkHandler) };
}

// The folder where a test keeps what it leaves for people to look at (screenshots): under the
// suite's results when the suite runs it, else under build/test-results.
// Draws the page in a theme, as the appearance setting would, for a screenshot in light and dark.
export const setTheme = (app, theme) =>
  app.execute((t) => document.documentElement.setAttribute('data-theme', t), theme);

export function outputDir(name) {
  const base = process.env.ORVANE_SUITE_RESULTS ?? join(ROOT, 'build/test-results/40-e2e-app-xvfb');
  const dir = join(base, name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

// A PNG of the visible "Orvane" window, read from the X server.
export function windowShot(env, file) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Orvane$'], {
    env,
    encoding: 'utf8',
    timeout: scaled(10000),
  });
  const id = found.stdout?.split('\n').find(Boolean);
  if (!id) throw new Error('no visible Orvane window');
  const r = spawnSync('python3', [join(here, 'x11-shot.py'), id, file], {
    env,
    encoding: 'utf8',
    timeout: scaled(20000),
  });
  if (r.status !== 0) throw new Error(`x11-shot: ${r.error?.message ?? r.stderr.trim()}`);
  return file;
}

// The visible "Orvane" windows of the launch's display (X window ids).
function visibleWindows(env) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Orvane$'], {
    env,
    encoding: 'utf8',
    timeout: scaled(10000),
  });
  return (found.stdout ?? '').split('\n').filter(Boolean);
}

// The text on the X clipboard (the CLIPBOARD selection) of the launch's display.
export function readClipboard(env) {
  const r = spawnSync('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8', timeout: scaled(5000) });
  if (r.error) throw new Error(`xclip: ${r.error.message}`);
  return r.status === 0 ? r.stdout : null;
}

// A dbus-daemon in the foreground; resolves once it prints its address.
async function startDaemon(args, env, what) {
  const bus = spawn('dbus-daemon', [...args, '--nofork', '--nopidfile', '--print-address=1'], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  const address = await new Promise((res, rej) => {
    let text = '';
    const t = setTimeout(() => {
      killGroup(bus);
      rej(new Error(`${what} did not start`));
    }, scaled(10000));
    bus.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(t);
        res(text.split('\n')[0].trim());
      }
    });
    bus.once('exit', () => {
      clearTimeout(t);
      rej(new Error(`${what} exited`));
    });
  });
  return { child: bus, address };
}

const startBus = (env) => startDaemon(['--session'], env, 'session bus');

// Stops a bus and what it activated (the document portal mounts a FUSE file system in the
// runtime folder): asked first, so services may unmount on their way out, then the whole group
// is killed. The group id cannot be reused while any member of it lives.
async function stopBus(bus) {
  if (!bus) return;
  const group = bus.child.pid;
  killGroup(bus.child, 'SIGTERM');
  await exited(bus.child, 3000);
  try {
    process.kill(-group, 'SIGKILL');
  } catch {
    return; /* the group is gone */
  }
  // A service still dying could write into the profile after it was removed.
  await waitFor(
    'the bus services to end',
    () => {
      try {
        process.kill(-group, 0);
        return false;
      } catch {
        return true;
      }
    },
    { timeoutMs: 3000, intervalMs: 50 },
  ).catch(() => {});
}

// The bus names of the dbusmock templates the harness knows.
const MOCK_BUS_NAMES = { polkitd: 'org.freedesktop.PolicyKit1', logind: 'org.freedesktop.login1' };
// The same bus policy the vault's service tests use: activates nothing, anyone may own a name.
const SYSTEM_BUS_CONFIG = join(ROOT, 'tests/suites/bus-no-services.conf');

// One gdbus call on the session or the system bus; its output, or an error saying why not.
function gdbusCall(bus, env, args, timeoutMs = 10000) {
  const r = spawnSync('gdbus', ['call', `--${bus}`, ...args], { env, encoding: 'utf8', timeout: scaled(timeoutMs) });
  if (r.status !== 0) throw new Error(`gdbus ${args.join(' ')}: ${r.error?.message ?? r.stderr.trim()}`);
  return r.stdout.trim();
}

// Whether a name has an owner on the bus.
const busNameOwned = (bus, env, name, timeoutMs) =>
  gdbusCall(
    bus,
    env,
    [
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/org/freedesktop/DBus',
      '--method',
      'org.freedesktop.DBus.NameHasOwner',
      name,
    ],
    timeoutMs,
  ) === '(true,)';

// A private system bus with the named dbusmock templates on it; every wait is bounded.
async function startSystemMocks(templates, env) {
  for (const t of templates) if (!MOCK_BUS_NAMES[t]) throw new Error(`no dbusmock template ${t} in the harness`);
  const bus = await startDaemon([`--config-file=${SYSTEM_BUS_CONFIG}`], env, 'system bus');
  const mockEnv = { ...env, DBUS_SYSTEM_BUS_ADDRESS: bus.address };
  const children = [];
  const stop = async () => {
    for (const child of children) killGroup(child, 'SIGTERM');
    await Promise.all(
      children.map(async (child) => {
        if (!(await exited(child, 3000))) killGroup(child);
      }),
    );
    await stopBus(bus);
  };
  try {
    for (const template of templates) {
      // The distribution's python carries python3-dbusmock, whatever python3 is first on PATH.
      const child = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--system', '--template', template], {
        env: mockEnv,
        stdio: 'ignore',
        detached: true,
      });
      children.push(child);
      await waitFor(
        `the ${template} mock`,
        () => child.exitCode === null && busNameOwned('system', mockEnv, MOCK_BUS_NAMES[template]),
        { timeoutMs: 15000 },
      );
    }
  } catch (err) {
    await stop();
    throw err;
  }
  const call = (template, path, method, ...args) => {
    if (!templates.includes(template)) throw new Error(`the ${template} mock was not started`);
    return gdbusCall('system', mockEnv, [
      '--dest',
      MOCK_BUS_NAMES[template],
      '--object-path',
      path,
      '--method',
      `org.freedesktop.DBus.Mock.${method}`,
      ...args,
    ]);
  };
  return { address: bus.address, call, stop };
}

function unescapeMountPath(text) {
  return text.replace(/\\([0-7]{3})/g, (_, octal) => String.fromCharCode(parseInt(octal, 8)));
}

// FUSE mount points at or under dir, deepest first.
function fuseMountsUnder(dir) {
  let mountinfo;
  try {
    mountinfo = readFileSync('/proc/self/mountinfo', 'utf8');
  } catch {
    return [];
  }
  const points = [];
  for (const line of mountinfo.split('\n')) {
    const [fields, rest] = line.split(' - ');
    if (!rest || !rest.startsWith('fuse')) continue;
    const point = unescapeMountPath(fields.split(' ')[4] ?? '');
    if (point === dir || point.startsWith(`${dir}/`)) points.push(point);
  }
  return points.sort((a, b) => b.length - a.length);
}

function unmountLazily(point) {
  for (const [cmd, ...args] of [
    ['fusermount3', '-uz'],
    ['fusermount', '-uz'],
    ['umount', '-l'],
  ]) {
    if (spawnSync(cmd, [...args, point], { stdio: 'ignore', timeout: scaled(5000) }).status === 0) return;
  }
}

// Unmounts what a service left mounted in the profile (a FUSE daemon killed with its bus
// leaves a dead mount that no removal can pass).
function unmountUnder(profile) {
  let real;
  try {
    real = realpathSync(profile);
  } catch {
    return;
  }
  for (const point of fuseMountsUnder(real)) unmountLazily(point);
}

// Deletes a profile folder; a mount that goes away a moment late is retried for a bounded time.
export async function removeProfile(profile, timeoutMs = 5000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    unmountUnder(profile);
    try {
      rmSync(profile, { recursive: true, force: true });
      return;
    } catch (err) {
      if (Date.now() > deadline)
        throw new Error(`could not remove the profile ${profile}: ${err.message}`, { cause: err });
      await pollPause(100);
    }
  }
}

async function startKeyring(env) {
  const keyring = spawn('gnome-keyring-daemon', ['--unlock', '--components=secrets', '--foreground'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
    detached: true,
  });
  keyring.stdin.end('\n'); // empty password: the login keyring is created unlocked
  // The app's first write needs the default collection, not only the name: wait for both.
  const ready = () =>
    busNameOwned('session', env, 'org.freedesktop.secrets', 5000) &&
    /collection\/login/.test(
      gdbusCall(
        'session',
        env,
        [
          '--dest',
          'org.freedesktop.secrets',
          '--object-path',
          '/org/freedesktop/secrets',
          '--method',
          'org.freedesktop.Secret.Service.ReadAlias',
          'default',
        ],
        5000,
      ),
    );
  try {
    await waitFor('the login keyring on the session bus', () => keyring.exitCode === null && ready(), {
      timeoutMs: 10000,
    });
  } catch (err) {
    killGroup(keyring);
    throw err;
  }
  return keyring;
}

// A PulseAudio server of the launch's own, in its runtime folder.
async function startAudio(env) {
  const server = spawn(
    'pulseaudio',
    [
      '-n',
      '--daemonize=no',
      '--exit-idle-time=-1',
      '--disallow-exit',
      '--log-target=stderr',
      '--log-level=error',
      '-L',
      'module-native-protocol-unix',
      '-L',
      'module-null-sink sink_name=orvane_test rate=16000 channels=1',
    ],
    { env, stdio: ['ignore', 'ignore', 'ignore'], detached: true },
  );
  const pactl = (...args) => spawnSync('pactl', args, { env, encoding: 'utf8', timeout: scaled(10000) });
  try {
    await waitFor('the sound server', () => pactl('info').status === 0, { timeoutMs: 10000 });
    for (const args of [
      ['set-default-sink', 'orvane_test'],
      ['set-default-source', 'orvane_test.monitor'],
    ]) {
      const r = pactl(...args);
      if (r.status !== 0) throw new Error(`pactl ${args.join(' ')}: ${r.stderr.trim()}`);
    }
  } catch (err) {
    killGroup(server);
    throw err;
  }
  return {
    server,
    play: (wav) => {
      const r = spawnSync('paplay', [wav], { env, encoding: 'utf8', timeout: scaled(60000) });
      if (r.status !== 0) throw new Error(`paplay: ${r.stderr?.trim() || r.error?.message}`);
    },
    // Records the monitor from now until stop() (which resolves once the WAV is closed), so a
    // test can hear sound that starts whenever a busy machine gets round to it.
    startRecording: (file) => {
      const rec = spawn('parecord', ['--device=orvane_test.monitor', '--file-format=wav', file], {
        env,
        stdio: 'ignore',
      });
      const exited = new Promise((res) => rec.on('exit', res));
      return {
        stop: async () => {
          rec.kill('SIGTERM');
          const timer = setTimeout(() => rec.kill('SIGKILL'), scaled(10000));
          await exited;
          clearTimeout(timer);
        },
      };
    },
    // Resolves with the time (Date.now()) the server reports a record stream removed; pactl's
    // output is line-buffered, or a pipe would hold the event back.
    sourceOutputRemoved: () => {
      const watch = spawn('stdbuf', ['-oL', 'pactl', 'subscribe'], {
        env,
        stdio: ['ignore', 'pipe', 'ignore'],
        detached: true,
      });
      const removed = new Promise((res) => {
        let text = '';
        watch.stdout.on('data', (d) => {
          text += d;
          if (/'remove' on source-output/.test(text)) res(Date.now());
        });
      });
      return { removed, stop: () => killGroup(watch) };
    },
    sourceOutputs: () =>
      pactl('list', 'short', 'source-outputs')
        .stdout.split('\n')
        .filter((line) => line.trim() !== '').length,
  };
}

// Everything one launch needs besides the application: profile, display, bus, stand-in.
async function prepare(options) {
  const { profile, paths, recorder } = makeProfile(options.profile, options.linkHandler !== false);
  let standIn = options.standIn;
  let ownStandIn = false;
  if (standIn === true) {
    standIn = await startStandIn();
    ownStandIn = true;
  }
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
    // GSettings in a file of the profile, so `gsettings set` with this environment reaches the app.
    GSETTINGS_BACKEND: 'keyfile',
  };
  delete base.WAYLAND_DISPLAY;
  delete base.DBUS_SESSION_BUS_ADDRESS;
  let bus;
  let systemMocks;
  let keyring;
  let audio;
  const teardown = async ({ keepProfile = false } = {}) => {
    killGroup(keyring);
    if (audio) {
      killGroup(audio.server, 'SIGTERM');
      if (!(await exited(audio.server, 3000))) killGroup(audio.server);
    }
    await systemMocks?.stop();
    await stopBus(bus);
    if (ownStandIn) await standIn.stop();
    // A profile the test brought is its own to delete, but nothing may stay mounted in it.
    if (keepProfile || options.profile) unmountUnder(profile);
    else await removeProfile(profile);
  };
  let env;
  try {
    bus = await startBus(base);
    env = { ...base, DBUS_SESSION_BUS_ADDRESS: bus.address };
    if (options.mocks?.length) {
      systemMocks = await startSystemMocks(options.mocks, env);
      env.DBUS_SYSTEM_BUS_ADDRESS = systemMocks.address;
    }
    // The update feed is the stand-in's, or a closed local port: a test never reaches outside.
    env.ORVANE_DOWNLOAD_HOST = 'https://127.0.0.1:9';
    if (standIn) {
      env.ORVANE_SERVICE_BASE = standIn.baseUrl;
      env.ORVANE_SITE_BASE = standIn.baseUrl;
      env.ORVANE_DOWNLOAD_HOST = standIn.baseUrl;
      env.ORVANE_TEST_UPDATE_PUBKEY = standIn.updateKey;
      env.ORVANE_TEST_CA = standIn.caPath;
    }
    Object.assign(env, options.env ?? {});
    if (options.keyring) keyring = await startKeyring(env);
    if (options.audio) audio = await startAudio(env);
  } catch (err) {
    await teardown();
    throw err;
  }
  const mockCall = (...args) => {
    if (!systemMocks) throw new Error('the launch was made without mocks');
    return systemMocks.call(...args);
  };
  return {
    profile,
    paths,
    env,
    standIn,
    recorder,
    teardown,
    mockCall,
    audio,
    dataDir: join(paths.XDG_DATA_HOME, 'app.orvane.desktop'),
  };
}

function childrenOf(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {
      /* gone */
    }
  }
  return out;
}

// `pid` and every process below it.
export function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i += 1) all.push(...childrenOf(all[i]));
  return all;
}

function commOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
}

async function quitGracefully(pids, timeoutMs = 10000) {
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      /* gone */
    }
  }
  await waitFor('the application to quit', () => pids.every((p) => !existsSync(`/proc/${p}`) || commOf(p) === ''), {
    timeoutMs,
  }).catch(() => {});
}

// The application driven by WebKitWebDriver (the test build started with --automation).
// `binary` starts another copy of the program (an installed one) instead of the build's.
// A WebKitWebDriver on a free port (with `driverArgs`) and a session of it with `capabilities`.
// On a failure the driver is ended.
async function startSession(env, driverArgs, capabilities, verbose) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, ...driverArgs], {
    env,
    stdio: ['ignore', 'ignore', verbose ? 'inherit' : 'ignore'],
    detached: true,
  });
  const wdBase = `http://127.0.0.1:${port}`;
  try {
    await waitFor(
      'WebKitWebDriver',
      async () => (await wdRequest(wdBase, 'GET', '/status', undefined, scaled(2000))).ready !== false,
      { timeoutMs: 10000 },
    );
    const session = await Session.create(wdBase, capabilities, LAUNCH_TIMEOUT_MS);
    await session.setTimeouts({ script: SCRIPT_TIMEOUT_MS, pageLoad: SCRIPT_TIMEOUT_MS, implicit: 0 });
    return { driver, session };
  } catch (err) {
    killGroup(driver);
    throw err;
  }
}

// The address of the inspector server that the driver gave the application at its launch.
function inspectorServer(pid) {
  const name = 'WEBKIT_INSPECTOR_SERVER=';
  const entry = readFileSync(`/proc/${pid}/environ`, 'utf8')
    .split('\0')
    .find((e) => e.startsWith(name));
  if (!entry) throw new Error(`process ${pid} has no inspector server`);
  return entry.slice(name.length);
}

export async function launchApp(options = {}) {
  const binary = options.binary ?? APP_BINARY;
  if (!existsSync(binary)) throw new Error(`${binary} is missing; run make build-test`);
  const prep = options._prepared ?? (await prepare(options));
  let driver;
  let session;
  try {
    ({ driver, session } = await startSession(
      prep.env,
      [],
      { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
      options.verbose,
    ));
  } catch (err) {
    if (!options._prepared) await prep.teardown();
    throw err;
  }
  // Drivers that joined the running application later (reattach); the app is not their child.
  const joined = [];
  const appPids = () => childrenOf(driver.pid).filter((p) => commOf(p) === 'orvane');

  const stopApp = async () => {
    await quitGracefully(appPids());
    await session.delete().catch(() => {});
    for (const d of [...joined, driver]) {
      killGroup(d, 'SIGTERM');
      if (!(await exited(d, 5000))) killGroup(d);
    }
  };

  const app = {
    session,
    env: prep.env,
    profile: prep.profile,
    dataDir: prep.dataDir,
    standIn: prep.standIn,
    recorder: prep.recorder,
    mockCall: prep.mockCall,
    audio: prep.audio,
    clipboard: () => readClipboard(prep.env),
    windowShot: (file) => windowShot(prep.env, file),
    // The application's processes: the program and the WebKit processes it started.
    processes: () =>
      appPids()
        .flatMap(processTree)
        .map((pid) => ({ pid, name: commOf(pid) })),
    // The driver ends its session when the page's web process ends. Another driver joins the
    // running application through its inspector server, and its session drives it from then on.
    async reattach() {
      const [pid] = appPids();
      if (!pid) throw new Error('the application is not running');
      const next = await startSession(prep.env, [`--target=${inspectorServer(pid)}`], {}, options.verbose);
      joined.push(next.driver);
      session = next.session;
      this.session = session; // also on a launch object that restart() carried over
    },
    // Closes window "main" as its title bar's close button does; the application stays.
    async closeWindow() {
      for (const id of visibleWindows(prep.env))
        spawnSync('python3', [join(here, 'x11-close.py'), id], { env: prep.env, timeout: scaled(10000) });
      await waitFor('the window to close', () => visibleWindows(prep.env).length === 0);
    },
    // Once the application has made a new window (after a notification's click, say), the
    // session drives it.
    async followNewWindow(timeoutMs = 30000) {
      const handles = await waitFor(
        'a new window',
        async () => {
          const all = await session.cmd('GET', '/window/handles').catch(() => []);
          return all.length && visibleWindows(prep.env).length ? all : null;
        },
        { timeoutMs },
      );
      await session.cmd('POST', '/window', { handle: handles.at(-1) });
    },
    execute: (fn, ...args) => session.execute(fn, ...args),
    executeAsync: (fn, ...args) => session.executeAsync(fn, ...args),
    url: () => session.url(),
    // A navigation the page undoes (a chunk that failed as the load stopped used to reload the
    // page left) is tried once more, so a test starts where it asked to be.
    async navigate(url) {
      // URL's origin is "null" for our scheme, so the parts are compared.
      const place = (u) => `${u.protocol}//${u.host}${u.pathname}`;
      const arrived = async () => place(new URL(await session.url())) === place(new URL(url));
      await session.navigate(url);
      if (await waitFor('the page asked for', arrived, { timeoutMs: 5000 }).catch(() => false)) return;
      await session.navigate(url);
    },
    // Waits until the page of our own scheme has loaded.
    // The error names the page last seen, so a failure in CI says where the window was.
    async waitForPage(timeoutMs = 20000) {
      let seen = 'nothing';
      try {
        return await waitFor(
          'the start page',
          async () => {
            const state = await session.execute(() => [location.href, document.readyState, history.state]);
            seen = JSON.stringify(state);
            return state[0].startsWith('orvane://localhost/') && state[1] === 'complete';
          },
          { timeoutMs },
        );
      } catch (error) {
        throw new Error(`${error.message}; last seen ${seen}`, { cause: error });
      }
    },
    // Calls a native command through the page bridge: {ok, value} or {ok: false, error} with the
    // rejection's text. A call that does not answer in time throws, naming the command.
    invoke: (cmd, args = {}) =>
      session
        .executeAsync(
          async (c, a) => {
            const bridge = globalThis.__ORVANE_BRIDGE__;
            if (!bridge) return { ok: false, error: 'no bridge' };
            try {
              return { ok: true, value: await bridge.invoke(c, a) };
            } catch (e) {
              return { ok: false, error: e instanceof Error ? `${e.name}: ${e.message}` : e };
            }
          },
          cmd,
          args,
        )
        .catch((err) => {
          throw new Error(`${cmd} gave no answer within ${SCRIPT_TIMEOUT_MS} ms: ${err.message}`, { cause: err });
        }),
    async restart() {
      await app._stopApp(); // the current launch's: after a restart it is no longer this one
      const next = await launchApp({ ...options, _prepared: prep });
      Object.assign(app, next, { close: app.close, restart: app.restart });
      return app;
    },
    async close() {
      await app._stopApp(); // the current launch's, also after restart()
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
  const x = (args) => spawnSync(args[0], args.slice(1), { env: prep.env, encoding: 'utf8', timeout: scaled(10000) });
  const plain = {
    child: first,
    pid: first.pid,
    env: prep.env,
    profile: prep.profile,
    dataDir: prep.dataDir,
    standIn: prep.standIn,
    recorder: prep.recorder,
    mockCall: prep.mockCall,
    clipboard: () => readClipboard(prep.env),
    output: () => output.join(''),
    alive: () => first.exitCode === null && first.signalCode === null,
    // Visible top-level windows titled "Orvane" (X window ids).
    windows() {
      const r = x(['xdotool', 'search', '--onlyvisible', '--name', '^Orvane$']);
      return r.stdout.split('\n').filter(Boolean);
    },
    waitForWindows(count = 1, timeoutMs = 20000) {
      return waitFor(
        `${count} Orvane window(s)`,
        () => {
          const w = plain.windows();
          return w.length === count ? w : null;
        },
        { timeoutMs },
      );
    },
    geometry(id) {
      const r = x(['xwininfo', '-id', id]);
      const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(r.stdout)?.[1]);
      return {
        width: num('Width'),
        height: num('Height'),
        x: num('Absolute upper-left X'),
        y: num('Absolute upper-left Y'),
      };
    },
    xdotool: (...args) => x(['xdotool', ...args]),
    // Any X client of the display (xprop, xwininfo): {status, stdout, stderr}.
    x,
    // Closes a window the way the title bar's close button does.
    closeWindow: (id) => x(['python3', join(here, 'x11-close.py'), id]),
    // A second launch on the same bus and profile; resolves with its exit code.
    async launchAgain(args = [], timeoutMs = 20000) {
      const again = start(args);
      if (!(await exited(again, timeoutMs))) {
        killGroup(again);
        throw new Error('second launch did not return');
      }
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
  const r = spawnSync(APP_BINARY, args, { env: full, encoding: 'utf8', timeout: scaled(timeoutMs) });
  rmSync(profile, { recursive: true, force: true });
  return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr };
}

// MiniBrowser (the sample browser of libwebkit2gtk-4.1-0) driven by WebKitWebDriver, for pages
// of the public site served by the stand-in. It takes the stand-in's certificate, can run with
// scripts off, sets its window size, and answers the page's confirm() dialogs.
//
//   const browser = await launchBrowser({ standIn, scripts: false, width: 600, height: 900 });
//   await browser.open('/help'); await browser.execute(() => document.title);
//   await browser.setSize(1280, 900); await browser.acceptDialog(); await browser.close();
export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export async function launchBrowser(options = {}) {
  if (!existsSync(MINIBROWSER)) throw new Error(`${MINIBROWSER} is missing (libwebkit2gtk-4.1-0)`);
  const prep = await prepare({ standIn: options.standIn });
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: prep.env, stdio: 'ignore', detached: true });
  const wdBase = `http://127.0.0.1:${port}`;
  let session;
  try {
    await waitFor(
      'WebKitWebDriver',
      async () => (await wdRequest(wdBase, 'GET', '/status', undefined, scaled(2000))).ready !== false,
      { timeoutMs: 10000 },
    );
    const args = ['--automation', ...(options.scripts === false ? ['--enable-javascript-markup=false'] : [])];
    session = await Session.create(
      wdBase,
      { acceptInsecureCerts: true, 'webkitgtk:browserOptions': { binary: MINIBROWSER, args } },
      LAUNCH_TIMEOUT_MS,
    );
    await session.setTimeouts({ script: SCRIPT_TIMEOUT_MS, pageLoad: SCRIPT_TIMEOUT_MS, implicit: 0 });
  } catch (err) {
    killGroup(driver);
    await prep.teardown();
    throw err;
  }
  const browser = {
    session,
    standIn: prep.standIn,
    execute: (fn, ...args) => session.execute(fn, ...args),
    open: (path) => session.navigate(`${prep.standIn.baseUrl}${path}`),
    setSize: (width, height) => session.cmd('POST', '/window/rect', { width, height }),
    acceptDialog: () => session.cmd('POST', '/alert/accept', {}),
    async close() {
      await session.delete().catch(() => {});
      killGroup(driver, 'SIGTERM');
      if (!(await exited(driver, 5000))) killGroup(driver);
      await prep.teardown();
    },
  };
  if (options.width && options.height) await browser.setSize(options.width, options.height);
  return browser;
}

// The first-use disclaimer holds the app inert until agreed; once agreed it stays agreed.
export async function passGates(app) {
  const gated = await app.execute(() => Boolean(document.querySelector('.disclaimer-gate')));
  if (gated) {
    await app.execute(() => document.querySelector('.disclaimer-gate .gate-agree input').click());
    await app.execute(() => document.querySelector('.disclaimer-gate button.primary').click());
  }
  await waitFor('the app to take input', () =>
    app.execute(() => {
      const host = document.querySelector('.app-host');
      return Boolean(host) && !host.hasAttribute('inert');
    }),
  );
}

// One call of the app's org.gtk.Actions interface over the session bus; gdbus's output.
function actionsCall(env, method, ...args) {
  const r = spawnSync(
    'gdbus',
    [
      'call',
      '--session',
      '--dest',
      'app.orvane.desktop',
      '--object-path',
      '/app/orvane/desktop',
      '--method',
      `org.gtk.Actions.${method}`,
      ...args,
    ],
    { env, encoding: 'utf8', timeout: scaled(10000) },
  );
  if (r.status !== 0) throw new Error(`action ${args[0]}: ${r.stderr}`);
  return r.stdout;
}

// Activates one of the app's actions over the session bus, with a text parameter when given.
export function activateAction(env, action, text) {
  const quoted = text?.replace(/\\/g, '\\\\').replace(/"/g, '\\"');
  actionsCall(env, 'Activate', action, text === undefined ? '[]' : `[<"${quoted}">]`, '{}');
}

// The number a test build's counting action (a uint32 state) holds.
export function actionCount(env, action) {
  const count = /<uint32 (\d+)>/.exec(actionsCall(env, 'Describe', action));
  if (!count) throw new Error(`action ${action} holds no count`);
  return Number(count[1]);
}

// Activates the menu bar's item `id`, as a click in the menu does.
export function activateMenu(env, id) {
  activateAction(env, 'menu', id);
}

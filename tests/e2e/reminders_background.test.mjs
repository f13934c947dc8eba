// Reminders with Orvane closed, in the real application against the stand-in service and
// dbusmock's notification server on the launch's session bus, with the host's test clock. The
// per-user install writes the background mode's autostart entry and starts it; a reminder saved
// in the application shows at its minute after Quit, with no window, from the background mode;
// its snooze button starts the application, which snoozes it, and while the application runs
// the background mode still delivers, once, and hands the click on.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  APP_BINARY,
  ROOT,
  launchApp,
  waitFor,
  outputDir,
  waitForState,
  waitForChatScreen,
  windowShot,
} from './lib/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ZONE = 'Europe/Amsterdam';
const LOCALE = { LC_ALL: '', LC_MESSAGES: '', LANG: 'C.UTF-8', LANGUAGE: 'en', TZ: ZONE };
const DELIVERY = 'app.orvane.desktop.Reminders';

// HH:MM on the zone's wall clock, minutes from now.
function wallClockIn(minutes) {
  return new Intl.DateTimeFormat('en-GB', {
    timeZone: ZONE,
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).format(new Date(Date.now() + minutes * 60_000));
}

function notifyMock(env, ...args) {
  const r = spawnSync('/usr/bin/python3', [join(here, 'lib/notify-mock.py'), ...args], {
    env,
    encoding: 'utf8',
    timeout: 10000,
  });
  if (r.status !== 0) throw new Error(`notify-mock ${args.join(' ')}: ${r.stderr.trim()}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : null;
}

// A call to the session bus itself; its one value as text, or null when it failed.
function busCall(env, method, ...args) {
  const r = spawnSync(
    'gdbus',
    [
      'call',
      '--session',
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/org/freedesktop/DBus',
      '--method',
      `org.freedesktop.DBus.${method}`,
      ...args,
    ],
    { env, encoding: 'utf8', timeout: 10000 },
  );
  if (r.status !== 0) return null;
  return /^\(['"]?(.*?)['"]?,\)$/.exec(r.stdout.trim())?.[1].replace(/^uint32 /, '') ?? null;
}

// The running processes of `exe`, with their arguments.
function processesOf(exe) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== exe) continue;
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').filter(Boolean);
      found.push({ pid: Number(entry), args });
    } catch {
      /* gone, or not ours */
    }
  }
  return found;
}

const visibleWindows = (env) =>
  (
    spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Orvane$'], { env, encoding: 'utf8', timeout: 10000 })
      .stdout ?? ''
  )
    .split('\n')
    .filter(Boolean);

// The names of every window on the display, a dialog's among them.
const windowNames = (env) =>
  (spawnSync('xdotool', ['search', '--name', '.'], { env, encoding: 'utf8', timeout: 10000 }).stdout ?? '')
    .split('\n')
    .filter(Boolean)
    .map((id) => spawnSync('xdotool', ['getwindowname', id], { env, encoding: 'utf8', timeout: 10000 }).stdout?.trim())
    .filter(Boolean);

async function send(app, text) {
  await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

describe('reminders with Orvane closed', () => {
  let app;
  let mock;
  let clockDir;
  let clock;
  let prefix;
  let installed; // the installed version's program, as /proc shows it
  let background; // {pid, name}
  const started = []; // pids of applications the background mode started
  const schedulerFile = () => join(app.dataDir, 'notifications.json');
  const scheduler = () => JSON.parse(readFileSync(schedulerFile(), 'utf8'));
  const stepClock = (minutes) => writeFileSync(clock, `${minutes * 60}\n`);
  const shown = (identifier) => scheduler().delivered.find((d) => d.identifier === identifier) ?? null;
  const notifyCalls = () => notifyMock(app.env, 'calls', 'Notify');
  const closedIds = () => notifyMock(app.env, 'calls', 'CloseNotification').map((args) => args[0]);
  const applications = () => processesOf(installed).filter((p) => !p.args.includes('--background'));
  // For a wait's failure: who holds delivery, who runs, what the scheduler file and the screen hold.
  const situation = () => {
    const { pending, delivered } = scheduler();
    return {
      pending: pending.map((p) => p.identifier),
      delivered: delivered.map((d) => [d.identifier, d.by === background?.name ? 'background' : d.by]),
      deliverer: busCall(app.env, 'GetNameOwner', DELIVERY) === background?.name ? 'background' : 'other',
      background: Boolean(background && existsSync(`/proc/${background.pid}`)),
      applications: applications().map((p) => p.pid),
      windows: windowNames(app.env),
    };
  };
  let firstPending;
  let due; // the first request's trigger

  before(async () => {
    clockDir = mkdtempSync(join(tmpdir(), 'orvane-clock-'));
    clock = join(clockDir, 'offset');
    stepClock(0);
    app = await launchApp({ standIn: true, keyring: true, env: { ...LOCALE, ORVANE_TEST_CLOCK: clock } });
    await app.waitForPage();
    mock = spawn(
      '/usr/bin/python3',
      ['-m', 'dbusmock', '--template', 'notification_daemon', '-p', JSON.stringify({ capabilities: 'actions body' })],
      { env: app.env, stdio: 'ignore', detached: true },
    );
    await waitFor('the notification server', () => {
      try {
        return Array.isArray(notifyCalls());
      } catch {
        return false;
      }
    });
  });
  after(async () => {
    for (const pid of [...started, background?.pid].filter(Boolean)) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        /* gone */
      }
    }
    await waitFor(
      'the started processes to end',
      () => [...started, background?.pid].every((p) => !p || !existsSync(`/proc/${p}`)),
      {
        timeoutMs: 15000,
      },
    ).catch(() => {});
    if (mock) process.kill(-mock.pid, 'SIGTERM');
    await app?.close();
    for (const dir of [clockDir, prefix]) if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('the per-user install writes the autostart entry and starts the background mode, which takes delivery', async () => {
    prefix = mkdtempSync(join(tmpdir(), 'orvane-install-'));
    // The polkit policy goes beside the copy, not into the machine's own folder.
    execFileSync(
      join(ROOT, 'tools/install-user.sh'),
      ['--root', prefix, '--binary', APP_BINARY, '--polkit-actions', join(prefix, 'polkit-actions')],
      { env: app.env, stdio: 'ignore' },
    );
    installed = join(prefix, 'lib/orvane/versions/1.0.8/bin/orvane');
    const entry = join(app.env.XDG_CONFIG_HOME, 'autostart/app.orvane.desktop.reminders.desktop');
    execFileSync('desktop-file-validate', [entry]);
    assert.match(
      readFileSync(entry, 'utf8'),
      new RegExp(`^Exec=${prefix}/lib/orvane/current/bin/orvane --background$`, 'm'),
    );
    // The application held delivery until then; the background mode takes it over.
    background = await waitFor('the background mode to take delivery', () => {
      const name = busCall(app.env, 'GetNameOwner', DELIVERY);
      const pid = name && Number(busCall(app.env, 'GetConnectionUnixProcessID', name));
      const owner = pid && processesOf(installed).find((p) => p.pid === pid);
      return owner ? { pid, name, args: owner.args } : null;
    });
    assert.deepEqual(background.args, [`${prefix}/lib/orvane/current/bin/orvane`, '--background']);
  });

  // Another program of this user asks to replace the holder and to be handed delivery: it only
  // waits in the queue, and the background mode keeps delivering.
  test('a stranger on the session bus can take delivery neither by replacing nor by asking', () => {
    const stranger = spawnSync(
      '/usr/bin/python3',
      [
        '-c',
        `
import dbus
bus = dbus.SessionBus()
name = '${DELIVERY}'
print(bus.request_name(name, dbus.bus.NAME_FLAG_ALLOW_REPLACEMENT | dbus.bus.NAME_FLAG_REPLACE_EXISTING))
try:
    bus.call_blocking(name, '/app/orvane/desktop/Reminders', name, 'HandOver', '', ())
    print('handed over')
except dbus.exceptions.DBusException as e:
    print(e.get_dbus_name())
print(bus.get_name_owner(name))
`,
      ],
      { env: app.env, encoding: 'utf8', timeout: 30000 },
    );
    assert.equal(stranger.status, 0, stranger.stderr);
    assert.deepEqual(stranger.stdout.trim().split('\n'), [
      '2', // in the queue, not the holder
      'org.freedesktop.DBus.Error.AccessDenied',
      background.name,
    ]);
    assert.equal(busCall(app.env, 'GetNameOwner', DELIVERY), background.name);
    assert.ok(existsSync(`/proc/${background.pid}`), 'the background mode still runs');
  });

  test('a reminder saved in the application shows at its minute after Quit, from the background mode, with no window', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    await send(app, `remind me to call Anna at ${wallClockIn(3)}`);
    await waitFor(
      'the open card',
      () => app.execute(() => document.querySelector('.reminder-card[data-state="open"]') !== null),
      { timeoutMs: 30000 },
    );
    await waitFor('the reply to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
    await app.session.click('.reminder-card button.or-go');
    firstPending = await waitFor('the reminder request in the file', () => {
      const ids = existsSync(schedulerFile()) ? scheduler().pending.map((p) => p.identifier) : [];
      return ids.length === 1 ? ids[0] : null;
    });
    due = scheduler().pending[0].trigger;

    // Quit, as the menu's Quit does.
    const quit = spawnSync(
      'gdbus',
      [
        'call',
        '--session',
        '--dest',
        'app.orvane.desktop',
        '--object-path',
        '/app/orvane/desktop',
        '--method',
        'org.gtk.Actions.Activate',
        'quit',
        '[]',
        '{}',
      ],
      { env: app.env, encoding: 'utf8', timeout: 10000 },
    );
    assert.equal(quit.status, 0, quit.stderr);
    await waitFor('the application to end', () => busCall(app.env, 'NameHasOwner', 'app.orvane.desktop') === 'false', {
      timeoutMs: 20000,
    });
    assert.deepEqual(visibleWindows(app.env), []);

    stepClock(6);
    const notice = await waitFor('the notification', () => shown(firstPending), { timeoutMs: 60000, seen: situation });
    assert.equal(notice.by, background.name, 'shown by the background mode');
    const calls = notifyCalls();
    assert.equal(calls.length, 1);
    assert.equal(calls[0][3], 'call Anna');
    assert.deepEqual(calls[0][5].slice(2), [
      'qx-done',
      'Done',
      'qx-snooze-hour',
      'Snooze 1 hour',
      'qx-tomorrow',
      'Tomorrow',
    ]);
    assert.deepEqual(visibleWindows(app.env), [], 'no window');
    assert.deepEqual(applications(), [], 'no application');
  });

  test('its snooze button starts the application, which snoozes the reminder an hour', async () => {
    const { id } = shown(firstPending);
    notifyMock(app.env, 'action', String(id), 'qx-snooze-hour', 'token-1');
    const snoozed = await waitFor(
      'the snoozed request',
      () => {
        const ids = scheduler().pending.map((p) => p.identifier);
        return ids.length === 1 && ids[0] !== firstPending ? ids[0] : null;
      },
      { timeoutMs: 90000, seen: situation },
    );
    started.push(...applications().map((p) => p.pid));
    assert.equal(started.length, 1, 'one application started');
    assert.ok(snoozed.startsWith(firstPending.split('-').slice(0, 2).join('-')), snoozed);
    assert.ok(closedIds().includes(id), 'the acted-on notification closed');
    await waitFor('its window', () => visibleWindows(app.env).length === 1, { timeoutMs: 30000, seen: situation });
    const { hour, minute } = scheduler().pending[0].trigger;
    const at = `${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}`;
    assert.ok([wallClockIn(59), wallClockIn(60), wallClockIn(61)].includes(at), `snoozed to ${at}`);

    windowShot(app.env, join(outputDir('reminders-background'), 'started-by-the-notification.png'));

    // With the application running the background mode still delivers, once, and hands the
    // click to it: "Tomorrow" moves the reminder to tomorrow at its time.
    stepClock(66);
    const next = await waitFor('the snoozed notification', () => shown(snoozed), { timeoutMs: 60000, seen: situation });
    assert.equal(next.by, background.name);
    assert.equal(notifyCalls().length, 2);
    notifyMock(app.env, 'action', String(next.id), 'qx-tomorrow', 'token-2');
    const tomorrow = await waitFor(
      'the request for tomorrow',
      () => scheduler().pending.find((p) => p.identifier !== snoozed)?.trigger ?? null,
      { timeoutMs: 45000, seen: situation },
    );
    const [day, month, year] = new Intl.DateTimeFormat('en-GB', { timeZone: ZONE, dateStyle: 'short' })
      .format(new Date(Date.now() + 24 * 3600_000))
      .split('/')
      .map(Number);
    assert.deepEqual(tomorrow, { type: 'date', year, month, day, hour: due.hour, minute: due.minute });
    assert.ok(closedIds().includes(next.id));
    assert.equal(applications().length, 1, 'the running application took it');
    assert.equal(notifyCalls().length, 2, 'shown once');
  });
});

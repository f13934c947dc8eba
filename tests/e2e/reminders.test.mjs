// Reminders in the real application, in German, against the stand-in service and dbusmock's
// notification server on the launch's session bus, with the host's test clock: a card under a
// reply saves a reminder, the stepped clock brings its notification while the window is closed,
// and the notification's buttons act on it. A Kloak reminder's address stays on the screen and
// out of every file, request and notification; log off takes every request off the desktop.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, lstatSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp, waitFor, outputDir, waitForState, waitForChatScreen, scaled, pageSummary } from './lib/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ZONE = 'Europe/Amsterdam';
const ADDRESS = 'anna@example.org';
const LOCALE = { LC_ALL: '', LC_MESSAGES: '', LANG: 'C.UTF-8', LANGUAGE: 'de', TZ: ZONE };

// HH:MM on the zone's wall clock, minutes from now.
function wallClockIn(minutes) {
  const at = new Date(Date.now() + minutes * 60_000);
  return new Intl.DateTimeFormat('en-GB', {
    timeZone: ZONE,
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).format(at);
}

function notifyMock(env, ...args) {
  const r = spawnSync('/usr/bin/python3', [join(here, 'lib/notify-mock.py'), ...args], {
    env,
    encoding: 'utf8',
    timeout: scaled(10000),
  });
  if (r.status !== 0) throw new Error(`notify-mock ${args.join(' ')}: ${r.stderr.trim()}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : null;
}

const notifyCalls = (app) => notifyMock(app.env, 'calls', 'Notify');
const closedIds = (app) => notifyMock(app.env, 'calls', 'CloseNotification').map((args) => args[0]);

// The HH:MM minutes a request may carry when it was made between `from` and `to`, `ahead` later.
function wallClocksBetween(from, to, aheadMinutes) {
  const out = new Set();
  for (let t = from - 60_000; t <= to + 60_000; t += 30_000)
    out.add(wallClockIn(aheadMinutes + (t - Date.now()) / 60_000));
  return out;
}

async function send(app, text) {
  await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

const idle = (app) => app.execute(() => document.querySelector('.composer-send.stop') === null);

async function pending(app) {
  const answer = await app.invoke('reminders_pending');
  assert.equal(answer.ok, true, JSON.stringify(answer.error));
  return answer.value;
}

const chatBodies = async (app) =>
  (await app.standIn.requests())
    .filter((r) => r.path === '/v1/chat' && r.method === 'POST')
    .map((r) => JSON.parse(r.body));

function filesHolding(dir, needle) {
  const hits = [];
  const walk = (path) => {
    let stat;
    try {
      stat = lstatSync(path);
    } catch {
      return;
    }
    if (stat.isDirectory()) for (const entry of readdirSync(path)) walk(join(path, entry));
    else if (stat.isFile() && readFileSync(path).includes(needle)) hits.push(path);
  };
  walk(dir);
  return hits;
}

describe('reminders end to end', () => {
  let app;
  let mock;
  let firstPending;
  let clockDir;
  let clock;
  const schedulerFile = () => join(app.dataDir, 'notifications.json');
  const scheduler = () => JSON.parse(readFileSync(schedulerFile(), 'utf8'));
  const stepClock = (minutes) => writeFileSync(clock, `${minutes * 60}\n`);
  // Once the host has shown a request it keeps the notification's server id.
  const shownId = (identifier) => scheduler().delivered.find((d) => d.identifier === identifier)?.id ?? null;

  before(async () => {
    clockDir = mkdtempSync(join(tmpdir(), 'orvane-clock-'));
    clock = join(clockDir, 'offset');
    stepClock(0);
    app = await launchApp({
      standIn: true,
      keyring: true,
      env: { ...LOCALE, ORVANE_TEST_CLOCK: clock },
    });
    await app.waitForPage();
    mock = spawn(
      '/usr/bin/python3',
      [
        '-m',
        'dbusmock',
        '--template',
        'notification_daemon',
        '-p',
        JSON.stringify({ capabilities: 'actions body body-markup persistence' }),
      ],
      { env: app.env, stdio: 'ignore', detached: true },
    );
    await waitFor('the notification server', () => {
      try {
        return Array.isArray(notifyCalls(app));
      } catch {
        return false;
      }
    });
  });
  after(async () => {
    if (mock) process.kill(-mock.pid, 'SIGTERM');
    await app?.close();
    if (clockDir) rmSync(clockDir, { recursive: true, force: true });
  });

  test('a reply offering "call Anna" minutes ahead shows a card, and Save schedules it', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    await waitFor('notifications granted', async () => (await app.invoke('notify_status')).value === 'granted');
    await send(app, `remind me to call Anna at ${wallClockIn(3)}`);
    await waitFor(
      'the open card',
      () => app.execute(() => document.querySelector('.reminder-card[data-state="open"]')?.textContent ?? null),
      { timeoutMs: 30000 },
    );
    const card = await app.execute(() => document.querySelector('.reminder-card').textContent);
    assert.match(card, /call Anna/);
    assert.match(card, /Erinnerung/);
    await waitFor('the reply to end', () => idle(app));
    await app.session.click('.reminder-card button.or-go');
    firstPending = await waitFor('one reminder request', async () => {
      const ids = await pending(app);
      return ids.length === 1 && ids[0].startsWith('rem-') ? ids : null;
    });
    await waitFor('the saved card', () =>
      app.execute(() => document.querySelector('.reminder-card[data-state="saved"]') !== null),
    );
    app.windowShot(join(outputDir('reminders'), 'saved-card.png'));
    assert.ok(readFileSync(schedulerFile(), 'utf8').includes(firstPending[0]));
    // The reminder's text is chat-derived: at rest it lies sealed.
    assert.equal(readFileSync(schedulerFile(), 'utf8').includes('Anna'), false);
  });

  test('with its text key gone from the keyring, the next start writes the pending reminder again, sealed anew', async () => {
    const keyring = (...args) =>
      spawnSync('secret-tool', [...args, 'service', 'app.orvane.desktop', 'account', 'reminder-text-key'], {
        env: app.env,
        encoding: 'utf8',
        timeout: scaled(10000),
      });
    const oldKey = keyring('lookup').stdout;
    assert.ok(oldKey, 'the text key is in the keyring');
    keyring('clear');
    const sealedBefore = scheduler().pending[0].texts;
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    await waitFor('the request written again under a new key', () => {
      const entry = scheduler().pending.find((p) => p.identifier === firstPending[0]);
      return entry && entry.texts !== sealedBefore;
    });
    assert.deepEqual(await pending(app), firstPending);
    const newKey = keyring('lookup').stdout;
    assert.ok(newKey && newKey !== oldKey, 'a new text key is in the keyring');
    assert.equal(readFileSync(schedulerFile(), 'utf8').includes('Anna'), false);
  });

  test('with the window closed its minute gives one German notification; "1 Stunde später" re-arms it an hour later and "Erledigt" marks it done', async () => {
    await app.closeWindow();
    stepClock(6);
    const id = await waitFor('the notification shown', () => shownId(firstPending[0]), { timeoutMs: 60000 });
    assert.deepEqual(scheduler().pending, []);
    const calls = notifyCalls(app);
    assert.equal(calls.length, 1);
    const [appName, , , summary, body, actions, hints] = calls[0];
    assert.equal(appName, 'Orvane');
    assert.equal(summary, 'call Anna');
    assert.equal(body, 'Orvane-Erinnerung');
    assert.deepEqual(actions, [
      'default',
      '',
      'qx-done',
      'Erledigt',
      'qx-snooze-hour',
      '1 Stunde später',
      'qx-tomorrow',
      'Morgen',
    ]);
    assert.equal(hints['desktop-entry'], 'app.orvane.desktop');

    const from = Date.now();
    notifyMock(app.env, 'action', String(id), 'qx-snooze-hour');
    await app.followNewWindow();
    await app.waitForPage();
    const snoozed = await waitFor(
      'the replaced request',
      async () => {
        const ids = await pending(app);
        return ids.length === 1 && ids[0] !== firstPending[0] ? ids[0] : null;
      },
      { timeoutMs: 45000 },
    );
    const to = Date.now();
    assert.ok(snoozed.startsWith(firstPending[0].split('-').slice(0, 2).join('-')), snoozed);
    const { hour, minute } = scheduler().pending.find((p) => p.identifier === snoozed).trigger;
    const at = `${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}`;
    assert.ok(wallClocksBetween(from, to, 60).has(at), `snoozed to ${at}`);
    assert.ok(closedIds(app).includes(id));

    stepClock(66);
    const next = await waitFor('the snoozed notification', () => shownId(snoozed), { timeoutMs: 60000 });
    assert.equal(notifyCalls(app).length, 2);
    assert.equal(notifyCalls(app)[1][3], 'call Anna');
    notifyMock(app.env, 'action', String(next), 'qx-done');
    await waitFor('no request left', async () => (await pending(app)).length === 0, { timeoutMs: 30000 });
    await waitFor('the notification closed', () => closedIds(app).includes(next));
    await waitForChatScreen(app);
    await app.session.click('[data-entry="reminders"]');
    await waitFor('the done row', () =>
      app.execute(() => document.querySelector('.reminder-row.done')?.textContent ?? null),
    );
    assert.match(await app.execute(() => document.querySelector('.reminder-row.done').textContent), /call Anna/);
    app.windowShot(join(outputDir('reminders'), 'done.png'));
    await app.execute(() => document.querySelector('.reminders-close').click());
  });

  test('Kloak: the notification says only "Orvane", nothing stored holds the address, the next request carries the placeholder; a click reopens on the list', async () => {
    stepClock(0);
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    await send(app, `remind me to call ${ADDRESS} at ${wallClockIn(3)}`);
    await waitFor(
      'the review before sending',
      () =>
        app.execute(() =>
          [...document.querySelectorAll('.or-card button')].some((b) => b.textContent === 'Geschützt senden'),
        ),
      { timeoutMs: 30000, seen: () => pageSummary(app) },
    );
    await app.execute(() =>
      [...document.querySelectorAll('.or-card button')].find((b) => b.textContent === 'Geschützt senden').click(),
    );
    await waitFor(
      'the open card',
      () => app.execute(() => document.querySelector('.reminder-card[data-state="open"]') !== null),
      { timeoutMs: 30000 },
    );
    assert.match(await app.execute(() => document.querySelector('.reminder-card').textContent), /anna@example\.org/);
    await waitFor('the reply to end', () => idle(app));
    await send(app, 'danke');
    const isThanks = (b) => b.messages.at(-1)?.content === 'danke';
    await waitFor('the second chat call', async () => (await chatBodies(app)).some(isThanks), { timeoutMs: 30000 });
    const second = (await chatBodies(app)).find(isThanks);
    assert.equal(second.schedule_cards, 1);
    assert.equal(second.schedule_pending?.what, 'call [TOKEN_1]');
    await waitFor('the reply to end', () => idle(app), { timeoutMs: 30000 });
    await app.session.click('.reminder-card[data-state="open"] button.or-go');
    const [kloak] = await waitFor(
      'the Kloak reminder request',
      async () => {
        const ids = await pending(app);
        return ids.length === 1 ? ids : null;
      },
      { timeoutMs: 30000 },
    );
    assert.deepEqual(filesHolding(app.profile, ADDRESS), []);
    assert.equal(readFileSync(schedulerFile(), 'utf8').includes(ADDRESS), false);

    await app.closeWindow();
    const before = notifyCalls(app).length;
    stepClock(6);
    const id = await waitFor('the Kloak notification shown', () => shownId(kloak), { timeoutMs: 60000 });
    const calls = notifyCalls(app);
    assert.equal(calls.length, before + 1);
    const [, , , summary, body] = calls.at(-1);
    assert.equal(summary, 'Orvane');
    assert.equal(body, 'Du hast eine Orvane-Erinnerung');
    assert.equal(JSON.stringify(calls).includes('anna'), false);
    notifyMock(app.env, 'action', String(id), 'default', 'token-1');
    await app.followNewWindow();
    await app.waitForPage();
    await waitFor('the reminders list', () => app.execute(() => document.querySelector('.reminders-list') !== null), {
      timeoutMs: 45000,
    });
    assert.match(await app.execute(() => document.querySelector('.reminders-list').textContent), /anna@example\.org/);
    app.windowShot(join(outputDir('reminders'), 'list.png'));
    await app.execute(() => document.querySelector('.reminders-close').click());
  });

  test('after log off no reminder request is pending and the file holds none', async () => {
    await app.execute(() =>
      globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail: { type: 'menu', id: 'settings' } })),
    );
    // The card's e-mail, passkeys and signed-in list arrive after the row and push it down; a
    // pointer click aimed before they land hits what took the row's place (this computer's Remove).
    let lastTop;
    await waitFor('the account card loaded and the log off row still', async () => {
      const top = await app.execute(() => {
        const row = document.querySelector('[data-testid="settings-log-off"]');
        const passkeys = document.querySelector('[data-testid="passkeys"]') || !globalThis.PublicKeyCredential;
        const macs = document.querySelector('[data-testid="mac-devices"]');
        const loaded = document.querySelector('.account-email') && passkeys && macs;
        return row && loaded ? row.getBoundingClientRect().top : null;
      });
      const still = top !== null && top === lastTop;
      lastTop = top;
      return still;
    });
    await app.session.click('[data-testid="settings-log-off"]');
    await waitFor(
      'the log off dialog',
      () => app.execute(() => document.querySelector('.panel .danger-solid') !== null),
      { seen: () => pageSummary(app) },
    );
    await app.session.click('.panel .danger-solid');
    await waitForState(app, 'login', 45000);
    assert.deepEqual(await pending(app), []);
    const file = schedulerFile();
    assert.ok(existsSync(file));
    assert.equal(readFileSync(file, 'utf8').includes('rem-'), false);
  });
});

// The web client's start in the real application against the stand-in service: the session
// gate, the sign-in screen, the authenticated fetch and the start states.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, waitFor, waitForState, lastSeq, PAGE_ORIGIN } from './lib/harness.mjs';

async function reloadPage(app) {
  await app.execute(() => location.reload());
  await app.waitForPage();
}

// The requests the page itself made (the native HTTP client and the sign-in window send no Origin),
// after the request numbered `since`. The stand-in is never reset here: a reset would also
// forget the device session that the application holds.
const pageRequests = async (app, since = 0) =>
  (await app.standIn.requests()).filter((r) => r.seq > since && r.headers.origin === PAGE_ORIGIN);

function setVaultLock(app, on) {
  const file = join(app.dataDir, 'settings.json');
  const settings = existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : {};
  writeFileSync(file, JSON.stringify({ ...settings, lock: on }));
}

// The harness starts the Secret Service as our own child; end exactly that process.
function stopSecretService() {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const comm = readFileSync(`/proc/${entry}/comm`, 'utf8').trim();
      if (ppid === process.pid && comm.startsWith('gnome-keyring')) process.kill(Number(entry), 'SIGKILL');
    } catch {
      /* gone */
    }
  }
}

describe('start of the web client', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('signed out shows the sign-in screen without asking the service', async () => {
    await waitForState(app, 'login');
    const title = await app.execute(() => document.querySelector('.login-card h1')?.textContent);
    assert.equal(title, 'Sign in to Orvane');
    assert.equal(await app.execute(() => location.pathname), '/app');
    assert.deepEqual(await pageRequests(app), []);
  });

  test('signing in reaches the open state; every page request carried the token and no cookie', async () => {
    await app.execute(() => document.querySelector('button.login-submit').click());
    await waitForState(app, 'open', 45000);
    const requests = await pageRequests(app);
    assert.ok(
      requests.some((r) => r.path === '/v1/session'),
      'the gate asked /v1/session',
    );
    // Even a caller asking for cookies sends none.
    const status = await app.executeAsync(
      async () => (await fetch(`${__ORVANE_BRIDGE__.serviceBase}/v1/session`, { credentials: 'include' })).status,
    );
    assert.equal(status, 200);
    for (const r of await pageRequests(app)) {
      assert.match(r.headers.authorization ?? '', /^Bearer mat_/, `${r.method} ${r.path}`);
      assert.equal(r.headers['x-orvane-platform'], 'mac', `${r.method} ${r.path}`);
      assert.equal(r.headers.cookie, undefined, `${r.method} ${r.path}`);
    }
  });

  test('a 401 is retried once with a fresh token', async () => {
    let mark = await lastSeq(app);
    await app.standIn.fault({ path: '/v1/session', status: 401, times: 1, body: { error: 'invalid_token' } });
    const answer = await app.executeAsync(async () => {
      const response = await fetch(`${__ORVANE_BRIDGE__.serviceBase}/v1/session`);
      return { status: response.status, body: await response.json() };
    });
    assert.equal(answer.status, 200);
    assert.equal(answer.body.ok, true);
    const sessionCalls = (await pageRequests(app, mark)).filter((r) => r.path === '/v1/session');
    assert.equal(sessionCalls.length, 2);
    const [first, retry] = sessionCalls.map((r) => r.headers.authorization);
    assert.match(retry, /^Bearer mat_/);
    assert.notEqual(retry, first, 'the retry carries a refreshed token');

    mark = await lastSeq(app);
    await app.standIn.fault({ path: '/v1/session', status: 401, times: 3 });
    const twice = await app.executeAsync(
      async () => (await fetch(`${__ORVANE_BRIDGE__.serviceBase}/v1/session`)).status,
    );
    assert.equal(twice, 401);
    assert.equal(
      (await pageRequests(app, mark)).filter((r) => r.path === '/v1/session').length,
      2,
      'never a third call',
    );
    // Use up the fault's last answer outside the page.
    await app.standIn.call('GET', '/v1/session');
  });

  test('a service minimum Mac version of 1.0.9 gives the must-update state', async () => {
    await app.standIn.set('session.macMinVersion', '1.0.9');
    await reloadPage(app);
    await waitForState(app, 'update');
    assert.equal(await app.execute(() => document.querySelector('h1')?.textContent), 'Update Orvane');
    await app.standIn.set('session.macMinVersion', '1.0.0');
    await reloadPage(app);
    await waitForState(app, 'open');
  });

  test('a locked vault gives the locked state', async () => {
    await app._stopApp();
    setVaultLock(app, true);
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'locked');
    assert.equal(await app.execute(() => document.querySelector('h1')?.textContent), 'Orvane is locked');
  });

  test('with no Secret Service the Keychain state shows', async () => {
    await app._stopApp();
    setVaultLock(app, false);
    // Hold the gate's /v1/session call: the session has been read by then, the vault key not yet.
    const mark = await lastSeq(app);
    await app.standIn.fault({ path: '/v1/session', delayMs: 6000, times: 1 });
    await app.restart();
    await waitFor(
      'the gate to ask /v1/session',
      async () => (await pageRequests(app, mark)).some((r) => r.path === '/v1/session'),
      { timeoutMs: 30000 },
    );
    stopSecretService();
    await app.waitForPage();
    await waitForState(app, 'keychain');
    assert.equal(await app.execute(() => document.querySelector('h1')?.textContent), 'Orvane can’t reach the keyring');
  });
});

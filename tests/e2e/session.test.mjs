// Device sign-in in the real application: the sign-in window against the stand-in service, the
// session in the Secret Service, tokens, cancelling and signing out.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { lastSeq, launchApp, startStandIn, waitFor, waitForState, outputDir, ROOT, scaled } from './lib/harness.mjs';

const SIGN_IN_TITLE = '^Sign in to Orvane$';

const run = (app, args) =>
  spawnSync(args[0], args.slice(1), { env: app.env, encoding: 'utf8', timeout: scaled(10000) });

// The "device-session" item as the Secret Service holds it, or null.
function storedSession(app) {
  const r = run(app, ['secret-tool', 'lookup', 'service', 'app.orvane.desktop', 'account', 'device-session']);
  return r.status === 0 && r.stdout ? r.stdout : null;
}

const signInWindows = (app) =>
  run(app, ['xdotool', 'search', '--onlyvisible', '--name', SIGN_IN_TITLE]).stdout.split('\n').filter(Boolean);

// Starts session_sign_in in the page without waiting; `settle(name)` awaits its outcome.
const startSignIn = (app, name) =>
  app.execute((n) => {
    window[n] = __ORVANE_BRIDGE__.invoke('session_sign_in', {}).then(
      (value) => ({ ok: true, value }),
      (error) => ({ ok: false, error }),
    );
    return true;
  }, name);
const settle = (app, name) => app.executeAsync(async (n) => window[n], name);

describe('device sign-in', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('signs in through the sign-in page and keeps the session in the secret store', async () => {
    await app.standIn.set('mac.account', 'ada@example.test');
    const answer = await app.invoke('session_sign_in');
    assert.deepEqual(answer, { ok: true, value: { signedIn: true, account: 'ada@example.test' } });

    const stored = storedSession(app);
    assert.ok(stored, 'device-session is in the secret store');
    assert.deepEqual(Object.keys(JSON.parse(stored)), ['refresh_token', 'device_id', 'account']);
    assert.equal(JSON.parse(stored).account, 'ada@example.test');

    const requests = await app.standIn.requests();
    const pages = requests.filter((r) => r.path === '/mac/sign-in');
    const exchanges = requests.filter((r) => r.path === '/v1/mac/session');
    assert.equal(pages.length, 1);
    assert.equal(exchanges.length, 1);
    const { verifier } = JSON.parse(exchanges[0].body);
    assert.equal(createHash('sha256').update(verifier, 'ascii').digest('base64url'), pages[0].query.challenge);
    assert.equal(exchanges[0].headers['user-agent'], 'Orvane-Mac/1.0.8');
    assert.equal(exchanges[0].headers.cookie, undefined);
    assert.equal(signInWindows(app).length, 0, 'the sign-in window closed itself');

    assert.deepEqual(await app.invoke('session_status'), {
      ok: true,
      value: { signedIn: true, account: 'ada@example.test' },
    });
    const token = await app.invoke('session_access_token', { force: false });
    assert.ok(token.ok && token.value.startsWith('mat_'), JSON.stringify(token));
  });

  test('closing the sign-in window answers "cancelled"; each new sign-in cancels the one shown', async () => {
    await app.standIn.set('mac.holdSignIn', true);
    const before = storedSession(app);

    await startSignIn(app, 'first');
    const [firstWindow] = await waitFor(
      'the sign-in window',
      () => signInWindows(app).length === 1 && signInWindows(app),
    );
    await startSignIn(app, 'second');
    assert.deepEqual(await settle(app, 'first'), { ok: false, error: 'cancelled' });
    const [secondWindow] = await waitFor('only the second window', () => {
      const open = signInWindows(app);
      return open.length === 1 && open[0] !== firstWindow && open;
    });
    // The first session has completed by now; the process must still hold the second, so a
    // third sign-in cancels it.
    await startSignIn(app, 'third');
    assert.deepEqual(await settle(app, 'second'), { ok: false, error: 'cancelled' });
    const [thirdWindow] = await waitFor('only the third window', () => {
      const open = signInWindows(app);
      return open.length === 1 && open[0] !== secondWindow && open;
    });

    run(app, ['python3', join(ROOT, 'tests/e2e/lib/x11-close.py'), thirdWindow]);
    assert.deepEqual(await settle(app, 'third'), { ok: false, error: 'cancelled' });
    await waitFor('no sign-in window', () => signInWindows(app).length === 0);
    assert.equal(storedSession(app), before, 'a cancelled sign-in leaves the stored session alone');
    await app.standIn.set('mac.holdSignIn', false);
  });

  // WebKit reports an end of the web process it did not ask for as a crash; SIGKILL stands in for
  // one, as in the main window's check. The window's one button closes it and cancels the sign-in.
  test('a sign-in window whose page crashes says so, and its button closes it and cancels', async () => {
    const NOTICE = '^The sign-in window stopped working$';
    const webProcesses = () =>
      app
        .processes()
        .filter((p) => p.name === 'WebKitWebProces')
        .map((p) => p.pid);
    const mapsPageExtension = (pid) => {
      try {
        return readFileSync(`/proc/${pid}/maps`, 'utf8').includes('orvane_page');
      } catch {
        return true; // gone: not a process to end
      }
    };
    const notices = () =>
      run(app, ['xdotool', 'search', '--onlyvisible', '--name', NOTICE]).stdout.split('\n').filter(Boolean);
    await app.standIn.set('mac.holdSignIn', true);
    try {
      const pageProcesses = webProcesses();
      // Earlier sign-ins of this file asked for the style sheet too: only a later request counts.
      const since = await lastSeq(app);
      await startSignIn(app, 'crashed');
      await waitFor('the sign-in window', () => signInWindows(app).length === 1);
      // Its style sheet asked for: the page has committed, so its end is a crash, not a failed load.
      await waitFor('the held sign-in page', async () =>
        (await app.standIn.requests()).some((r) => r.seq > since && r.path === '/mac/sign-in.css'),
      );
      // The main page's web process has the page extension loaded; the sign-in page's has not. A
      // spare process WebKit keeps ready may be new too: it ends with the sign-in page's, which
      // leaves the main page alone.
      const fresh = await waitFor("the sign-in page's web process", () => {
        const found = webProcesses().filter((pid) => !pageProcesses.includes(pid) && !mapsPageExtension(pid));
        return found.length ? found : null;
      });
      for (const pid of fresh) process.kill(pid, 'SIGKILL');
      const [notice] = await waitFor('the notice', () => {
        const shown = notices();
        return shown.length ? shown : null;
      });
      run(app, [
        'python3',
        join(ROOT, 'tests/e2e/lib/x11-shot.py'),
        notice,
        join(outputDir('session'), 'sign-in-stopped-notice.png'),
      ]);
      run(app, ['xdotool', 'windowfocus', '--sync', notice]);
      run(app, ['xdotool', 'key', 'Return']);
      assert.deepEqual(await settle(app, 'crashed'), { ok: false, error: 'cancelled' });
      await waitFor('no notice and no sign-in window', () => notices().length === 0 && signInWindows(app).length === 0);
      assert.equal((await app.invoke('session_status')).ok, true, 'the main window still answers');
    } finally {
      await app.standIn.set('mac.holdSignIn', false);
      for (const id of [...notices(), ...signInWindows(app)])
        run(app, ['python3', join(ROOT, 'tests/e2e/lib/x11-close.py'), id]);
    }
  });

  test('a sign-in page that redirects to plain http or to a file ends the attempt with "sign-in failed"', async () => {
    // A plain-http page on loopback that would show itself in the sign-in window.
    const hits = [];
    const plain = createServer((req, res) => {
      hits.push(req.url);
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><title>Sign in</title><form><input name="password"></form>');
    });
    await new Promise((resolve) => plain.listen(0, '127.0.0.1', resolve));
    const before = storedSession(app);
    try {
      for (const target of [`http://127.0.0.1:${plain.address().port}/mac/sign-in`, 'file:///etc/hostname']) {
        await app.standIn.set('mac.signInRedirect', target);
        await startSignIn(app, 'redirected');
        // Bounded: a window left showing the page (or nothing) would never answer.
        const outcome = await app.executeAsync(
          async (n, patience) =>
            Promise.race([
              window[n],
              new Promise((r) => setTimeout(() => r({ ok: false, error: 'still waiting' }), patience)),
            ]),
          'redirected',
          scaled(15000),
        );
        assert.deepEqual(outcome, { ok: false, error: 'sign-in failed' }, target);
        await waitFor('no sign-in window', () => signInWindows(app).length === 0);
      }
      // WebKit may already have sent the redirected request when the load is stopped; what
      // matters is that the attempt ends and the page is never shown.
      assert.ok(hits.length <= 1);
      assert.equal(storedSession(app), before);
    } finally {
      await app.standIn.set('mac.signInRedirect', null);
      for (const id of signInWindows(app)) run(app, ['python3', join(ROOT, 'tests/e2e/lib/x11-close.py'), id]);
      plain.close();
    }
  });

  test('signing out revokes the session and clears it', async () => {
    const refreshToken = JSON.parse(storedSession(app)).refresh_token;
    assert.deepEqual(await app.invoke('session_sign_out'), { ok: true, value: null });
    assert.equal(storedSession(app), null, 'signed out before the service is told');
    // The service is told on a worker of its own.
    const revocations = await waitFor('the revocation', async () => {
      const found = (await app.standIn.requests()).filter((r) => r.path === '/v1/mac/sign-out');
      return found.length > 0 ? found : null;
    });
    assert.equal(revocations.length, 1);
    assert.equal(JSON.parse(revocations[0].body).refresh_token, refreshToken);
    assert.equal(storedSession(app), null);
    assert.deepEqual(await app.invoke('session_status'), { ok: true, value: { signedIn: false, account: '' } });
    assert.deepEqual(await app.invoke('session_access_token', {}), { ok: false, error: 'signed_out' });
  });
});

// `make run` starts a new stand-in each time, in the same folder and keeping its sessions.
describe('a stand-in that keeps its state, as under make run', () => {
  let app;
  let standIn;
  const dir = mkdtempSync(join(tmpdir(), 'orvane-kept-stand-in-'));
  before(async () => {
    standIn = await startStandIn({ stateDir: dir, keepState: true });
    app = await launchApp({ standIn, keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
    await standIn?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test('the device signed in on one run is still signed in on the next', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await standIn.stop();
    standIn = await startStandIn({ stateDir: dir, keepState: true, port: standIn.port });
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    const refreshed = (await standIn.requests()).filter((r) => r.path === '/v1/mac/refresh');
    assert.ok(refreshed.length > 0, 'the new run refreshed the kept session');
  });
});

// Updates in the real application, installed per user in a temporary root and fed by the
// stand-in service's signed feed: the must-update screen's install and relaunch, the install
// at quit, the menu's check and its answers, and "Later" across a lock.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  APP_BINARY,
  ROOT,
  activateMenu,
  launchApp,
  outputDir,
  waitForChatScreen,
  quietPeriod,
  framePainted,
  waitFor,
  waitForState,
} from './lib/harness.mjs';

// Installs the test build as version 1.0.8 under a fresh prefix; returns its paths.
function installCopy() {
  const prefix = mkdtempSync(join(tmpdir(), 'orvane-install-'));
  // The polkit policy and the autostart entry go beside it, not into the machine's or the
  // user's own folders, and with no session bus the background mode is not started.
  const env = { ...process.env, XDG_CONFIG_HOME: join(prefix, 'config') };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.XDG_RUNTIME_DIR;
  execFileSync(
    join(ROOT, 'tools/install-user.sh'),
    ['--root', prefix, '--binary', APP_BINARY, '--polkit-actions', join(prefix, 'polkit-actions')],
    { stdio: 'ignore', env },
  );
  const root = join(prefix, 'lib/orvane');
  // The desktop entry is valid and its icon goes through `current`.
  execFileSync('desktop-file-validate', [join(prefix, 'share/applications/app.orvane.desktop.desktop')]);
  assert.ok(existsSync(join(prefix, 'share/icons/hicolor/128x128/apps/app.orvane.desktop.png')), 'the icon');
  return { prefix, root, program: join(prefix, 'bin/orvane'), version: (v) => join(root, 'versions', v) };
}

// Processes whose program is `exe`.
function processesRunning(exe) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === exe) found.push(Number(entry));
    } catch {
      /* gone, or not ours */
    }
  }
  return found;
}

const waitForOpenState = (app, state) => waitForState(app, state, 45000);

// Signs in with a real click (the window draws for the X server after input) and passes the
// first-use gate, so the window shows the chat screen.
async function signIn(app) {
  await waitForOpenState(app, 'login');
  await app.session.click('button.login-submit');
  await waitForOpenState(app, 'open');
  await waitForChatScreen(app);
}

// The window in light and in dark, as it is now.
async function shootBoth(app, name) {
  for (const theme of ['light', 'dark']) {
    await app.execute((t) => document.documentElement.setAttribute('data-theme', t), theme);
    await framePainted(app);
    app.windowShot(join(outputDir('updates'), `${name}-${theme}.png`));
  }
}

// The line the update banner shows (its answer to a check, or the ready update), or null.
const bannerLine = (app) => app.execute(() => document.querySelector('.mac-update strong')?.textContent ?? null);
const waitForBannerLine = (app, what, text) => waitFor(what, async () => (await bannerLine(app)) === text);

// The owner check (polkit mock) allows or refuses every action of our policy.
function allowOwnerCheck(app, yes) {
  const actions = [
    ...readFileSync(join(ROOT, 'data/polkit/app.orvane.desktop.policy'), 'utf8').matchAll(/<action id="([^"]+)"/g),
  ].map((m) => `'${m[1]}'`);
  app.mockCall(
    'polkitd',
    '/org/freedesktop/PolicyKit1/Authority',
    'SetAllowed',
    yes ? `[${actions.join(', ')}]` : '@as []',
  );
}

describe('updates of an installed copy', () => {
  const copies = [];
  const relaunched = [];
  // The relaunched copy ends with its test: its window would cover the next tests' windows.
  const endRelaunched = () => {
    for (const pid of relaunched.splice(0)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
  };
  after(() => {
    endRelaunched();
    for (const copy of copies) rmSync(copy.prefix, { recursive: true, force: true });
  });

  test('the must-update screen shows its error with nothing offered, then installs and relaunches into 1.0.9', async () => {
    const copy = installCopy();
    copies.push(copy);
    const app = await launchApp({ standIn: true, keyring: true, binary: copy.program });
    try {
      await app.waitForPage();
      await waitForOpenState(app, 'login');
      await app.execute(() => document.querySelector('button.login-submit').click());
      await waitForOpenState(app, 'open');
      // The installed program found its web-process extension beside itself.
      assert.equal(await app.execute(() => typeof window.__ORVANE_BYTES__), 'function');

      await app.standIn.set('session.macMinVersion', '1.0.9');
      await app.execute(() => location.reload());
      await app.waitForPage();
      await waitForOpenState(app, 'update');
      const press = () => app.execute(() => document.querySelector('.mac-update-card button.login-submit').click());
      await press();
      await waitFor(
        'the check-failed text',
        async () =>
          (await app.execute(() => document.querySelector('.mac-update-card [role="alert"]')?.textContent)) ===
          'Couldn’t check for updates. Try again later.',
      );
      app.windowShot(join(outputDir('updates'), 'must-update.png'));

      await app.standIn.set('updates', { version: '1.0.9', binary: APP_BINARY });
      await press();
      const next = join(copy.version('1.0.9'), 'bin/orvane');
      await waitFor('a process running 1.0.9', async () => processesRunning(next).length > 0, { timeoutMs: 60000 });
      relaunched.push(...processesRunning(next));
      assert.equal(readlinkSync(join(copy.root, 'current')), 'versions/1.0.9');
      assert.ok(existsSync(join(copy.version('1.0.8'), 'bin/orvane')), '1.0.8 is kept');
      // The web-process extension came with the program, in the folder the program looks in.
      for (const v of ['1.0.8', '1.0.9'])
        assert.ok(existsSync(join(copy.version(v), 'bin/web-extensions/liborvane_page.so')), `${v} has its extension`);

      assert.deepEqual(processesRunning(join(copy.version('1.0.8'), 'bin/orvane')), [], 'the old version ended');
    } finally {
      await app.close().catch(() => {});
      endRelaunched();
    }
  });

  test('with installOnQuit the update goes in at quit, without a relaunch', async () => {
    const copy = installCopy();
    copies.push(copy);
    const app = await launchApp({ standIn: true, keyring: true, binary: copy.program });
    let closed = false;
    try {
      await app.waitForPage();
      await app.standIn.set('updates', { version: '1.0.9', binary: APP_BINARY });
      const set = await app.invoke('app_set_settings', { patch: { installOnQuit: true } });
      assert.ok(set.ok, JSON.stringify(set));
      const check = await app.invoke('update_check');
      assert.deepEqual(check.value, { state: 'ready', version: '1.0.9', canInstall: true });
      await app.close();
      closed = true;
      assert.equal(readlinkSync(join(copy.root, 'current')), 'versions/1.0.9');
      await quietPeriod(1500); // a relaunch would be running by now
      assert.deepEqual(processesRunning(join(copy.version('1.0.9'), 'bin/orvane')), [], 'nothing relaunched');
    } finally {
      if (!closed) await app.close().catch(() => {});
    }
  });

  test('an offer the feed withdrew after its download is not installed, and the banner says it is gone', async () => {
    const copy = installCopy();
    copies.push(copy);
    const app = await launchApp({ standIn: true, keyring: true, binary: copy.program });
    try {
      await app.waitForPage();
      await app.standIn.set('updates', { version: '1.0.9', binary: APP_BINARY });
      const check = await app.invoke('update_check');
      assert.deepEqual(check.value, { state: 'ready', version: '1.0.9', canInstall: true });
      await waitForOpenState(app, 'login');
      await app.session.click('button.login-submit');
      await waitForOpenState(app, 'open');
      await waitFor('the update banner', () =>
        app.execute(() => document.querySelector('.mac-update-go')?.textContent),
      );
      await app.standIn.set('updates', { version: null });
      await app.session.click('.mac-update-go');
      await waitFor(
        'the withdrawn text',
        async () =>
          (await app.execute(() => document.querySelector('.mac-update-problem')?.textContent)) ===
          'This update is no longer offered, so it wasn’t installed. Orvane will show the next one when it’s ready.',
      );
      await framePainted(app);
      app.windowShot(join(outputDir('updates'), 'update-withdrawn.png'));
      assert.equal(readlinkSync(join(copy.root, 'current')), 'versions/1.0.8');
      assert.equal((await app.invoke('update_status')).value.state, 'none');
    } finally {
      await app.close();
    }
  });

  test("a copy that cannot replace itself offers its channel's package in the banner", async () => {
    // The build tree's program has no install root; a new install follows the beta channel.
    const app = await launchApp({ standIn: true, keyring: true });
    try {
      await app.waitForPage();
      await app.standIn.set('updates', { version: '1.0.9' });
      const check = await app.invoke('update_check');
      assert.deepEqual(check.value, { state: 'ready', version: '1.0.9', canInstall: false });
      await waitForOpenState(app, 'login');
      await app.session.click('button.login-submit'); // a real click: the window then draws
      await waitForOpenState(app, 'open');
      await waitFor('the update banner', () =>
        app.execute(() => document.querySelector('.mac-update-go')?.textContent),
      );
      assert.equal(await app.execute(() => document.querySelector('.mac-update-go').textContent), 'Download update');
      await framePainted(app);
      app.windowShot(join(outputDir('updates'), 'update-banner.png'));
      app.recorder.clear();
      // The first-use gate is still up: the banner stays above it and takes a real click.
      assert.equal(await app.execute(() => document.querySelector('.disclaimer-gate') !== null), true);
      await app.session.click('.mac-update-go');
      assert.deepEqual(await app.recorder.settle(1), [`${app.standIn.baseUrl}/mac/beta/orvane-linux-x86_64.tar.gz`]);
      const status = await app.invoke('update_status');
      assert.equal(status.value.state, 'ready', 'nothing was installed');
    } finally {
      await app.close();
    }
  });

  test("the menu's check answers when nothing is new or it failed, and takes a withdrawn offer away", async () => {
    const app = await launchApp({ standIn: true, keyring: true });
    try {
      await app.waitForPage();
      await signIn(app);
      const dir = outputDir('updates');
      const upToDate = 'Orvane is up to date.';

      activateMenu(app.env, 'check-updates');
      await waitForBannerLine(app, 'the up-to-date answer', upToDate);
      await shootBoth(app, 'menu-check-up-to-date');
      await app.session.click('.mac-update-later'); // Close
      await waitFor('the answer closed', async () => (await bannerLine(app)) === null);

      await app.standIn.set('updates', { version: '1.0.9' });
      activateMenu(app.env, 'check-updates');
      await waitForBannerLine(app, 'the offer', 'Orvane 1.0.9 is ready.');
      // The feed takes the offer back: the next check takes it away here too.
      await app.standIn.set('updates', { version: null });
      activateMenu(app.env, 'check-updates');
      await waitForBannerLine(app, 'the withdrawn offer gone', upToDate);
      assert.equal((await app.invoke('update_status')).value.state, 'none', 'the host forgot it');
      await framePainted(app);
      app.windowShot(join(dir, 'menu-check-withdrawn.png'));

      await app.standIn.set('updates', { version: '1.0.9', mode: 'notjson' });
      activateMenu(app.env, 'check-updates');
      await waitForBannerLine(app, 'the failed answer', 'Couldn’t check for updates. Try again later.');
      assert.equal(await app.execute(() => document.querySelector('.mac-update').className), 'mac-update is-error');
      await shootBoth(app, 'menu-check-failed');
    } finally {
      await app.close();
    }
  });

  test('"Later" keeps the banner away across a lock and unlock, until the user checks', async () => {
    const app = await launchApp({ standIn: true, keyring: true, mocks: ['polkitd', 'logind'] });
    try {
      await app.waitForPage();
      allowOwnerCheck(app, true);
      await app.standIn.set('updates', { version: '1.0.9' });
      assert.equal((await app.invoke('update_check')).value.state, 'ready');
      const lock = await app.invoke('vault_set_lock', { on: true, reason: 'r' });
      assert.equal(lock.ok, true, JSON.stringify(lock));
      await signIn(app);
      await waitForBannerLine(app, 'the update banner', 'Orvane 1.0.9 is ready.');
      await app.session.click('.mac-update-later');
      await waitFor('the banner put off', async () => (await bannerLine(app)) === null);

      await app.execute(() => {
        window.__beforeLock = true;
        // The lock reloads the page, which may cut the reply off.
        globalThis.__ORVANE_BRIDGE__.invoke('vault_lock', {}).catch(() => {});
      });
      await waitFor('the page to reload', () => app.execute(() => window.__beforeLock === undefined), {
        timeoutMs: 15000,
      });
      await app.waitForPage();
      // The lock screen asks the owner check at once, which allows it.
      await waitForOpenState(app, 'open');
      const status = await app.executeAsync(
        async () => (await globalThis.__ORVANE_BRIDGE__.invoke('update_status', {})).state,
      );
      assert.equal(status, 'ready', 'the update still waits');
      await framePainted(app);
      assert.equal(await bannerLine(app), null, 'the banner stays away');
      app.windowShot(join(outputDir('updates'), 'later-after-unlock.png'));

      // Asking again is an answer the user wants to see.
      activateMenu(app.env, 'check-updates');
      await waitForBannerLine(app, 'the banner after a check', 'Orvane 1.0.9 is ready.');
    } finally {
      await app.close();
    }
  });
});

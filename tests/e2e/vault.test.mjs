// The vault from the real page: sealing and opening through the bridge against the Secret
// Service on the application's private bus, the status record as the page receives it, and the
// lock with the owner check and the sleep signal served by polkit and logind mocks.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  actionCount,
  activateMenu,
  framePainted,
  launchApp,
  outputDir,
  waitFor,
  signInToChatScreen,
  waitForState,
  quietPeriod,
  ROOT,
} from './lib/harness.mjs';

describe('vault from the page', () => {
  let app;
  before(async () => {
    app = await launchApp({ keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('vault_status answers its five members in order', async () => {
    // Keys are read inside the page: the WebDriver reply does not keep member order.
    const keys = await app.executeAsync(async () =>
      Object.keys(await globalThis.__ORVANE_BRIDGE__.invoke('vault_status', {})),
    );
    assert.deepEqual(keys, ['lockEnabled', 'locked', 'secureEnclave', 'biometrics', 'lockAfterMinutes']);
    const status = await app.invoke('vault_status');
    assert.equal(status.ok, true, status.error);
    assert.deepEqual(status.value, {
      lockEnabled: false,
      locked: false,
      secureEnclave: false,
      biometrics: false,
      lockAfterMinutes: 15,
    });
  });

  test('seal and open round-trip, and a blob opens only under its label', async () => {
    const plain = 'héllo ✓ — a personal record';
    const sealed = await app.invoke('vault_seal', { plain, label: 'orvane.custom-terms.v1' });
    assert.equal(sealed.ok, true, sealed.error);
    assert.match(sealed.value, /^qxs1\.[A-Za-z0-9+/]{16}\.[A-Za-z0-9+/]+={0,2}$/);

    const opened = await app.invoke('vault_open', { blob: sealed.value, label: 'orvane.custom-terms.v1' });
    assert.deepEqual(opened, { ok: true, value: plain });
    const wrong = await app.invoke('vault_open', { blob: sealed.value, label: 'orvane.projects.v1' });
    assert.deepEqual(wrong, { ok: false, error: 'open failed' });
    const malformed = await app.invoke('vault_open', { blob: 'qxs1.abc', label: 'x' });
    assert.deepEqual(malformed, { ok: false, error: 'malformed sealed blob' });
  });

  test("seal and open take the byte road over the page's socket, and its blobs are the message road's", async () => {
    const before = actionCount(app.env, 'test-byte-calls');
    const overSocket = actionCount(app.env, 'test-socket-byte-calls');
    const round = await app.executeAsync(async () => {
      const bridge = globalThis.__ORVANE_BRIDGE__;
      // A call whose arguments go through toJSON can only take the message road.
      const viaMessage = (args) => ({ ...args, toJSON: () => ({ ...args }) });
      // Up to 4 KiB a text goes in the message itself, past that in a memory file: 3,500 bytes
      // of plain text go inline while their blob goes as a file, and back.
      const texts = ['', 'a\u0000b', 'héllo ✓ 😀', 'ü'.repeat(1750), 'é✓'.repeat(1 << 20)];
      const out = [];
      for (const plain of texts) {
        const label = 'orvane.chats.v2:\u0000é/1';
        const blob = await bridge.invoke('vault_seal', { plain, label });
        const back = await bridge.invoke('vault_open', { blob, label });
        const crossed = await bridge.invoke('vault_open', viaMessage({ blob, label }));
        const other = await bridge.invoke('vault_seal', viaMessage({ plain, label }));
        out.push(
          back === plain && crossed === plain && (await bridge.invoke('vault_open', { blob: other, label })) === plain,
        );
      }
      return out;
    });
    assert.deepEqual(round, [true, true, true, true, true]);
    // Two byte calls of each text (its seal and open), and one more open of the other blob.
    assert.equal(actionCount(app.env, 'test-byte-calls'), before + 15);
    assert.equal(actionCount(app.env, 'test-socket-byte-calls'), overSocket + 15, 'all of them over the socket');
  });

  test('a text cut inside a surrogate pair seals and opens as well-formed text', async () => {
    // Built in the page: WebDriver's JSON would not carry a lone half.
    const round = await app.executeAsync(async () => {
      const bridge = globalThis.__ORVANE_BRIDGE__;
      const out = [];
      for (const [plain, label] of [
        ['cut \uD83D', 'orvane.chat.1'],
        ['\uDE00 tail', 'orvane.chat.\uD800'],
      ]) {
        try {
          const blob = await bridge.invoke('vault_seal', { plain, label });
          out.push({
            opened: await bridge.invoke('vault_open', { blob, label }),
            mended: await bridge.invoke('vault_open', { blob, label: label.toWellFormed() }),
          });
        } catch (error) {
          out.push({ error });
        }
      }
      return out;
    });
    assert.deepEqual(round, [
      { opened: 'cut \uFFFD', mended: 'cut \uFFFD' },
      { opened: '\uFFFD tail', mended: '\uFFFD tail' },
    ]);
  });

  test('with the lock off, vault_lock changes nothing', async () => {
    assert.deepEqual(await app.invoke('vault_lock'), { ok: true, value: null });
    const status = await app.invoke('vault_status');
    assert.equal(status.value.locked, false);
  });
});

// The actions our policy file declares (unlock, lock on, lock off): the ones the application
// asks polkit about.
const OWNER_ACTIONS = [
  ...readFileSync(join(ROOT, 'data/polkit/app.orvane.desktop.policy'), 'utf8').matchAll(/<action id="([^"]+)"/g),
].map((m) => m[1]);
const POLKIT_PATH = '/org/freedesktop/PolicyKit1/Authority';
const LOGIN_PATH = '/org/freedesktop/login1';
// How long a signal that must change nothing is given to show an effect.
const QUIET_MS = 1500;

// The reply as the page receives it, as JSON text so that member order shows.
const invokeText = (app, cmd, args = {}) =>
  app.executeAsync(
    async (c, a) => {
      try {
        return JSON.stringify(await globalThis.__ORVANE_BRIDGE__.invoke(c, a));
      } catch (e) {
        return { error: e };
      }
    },
    cmd,
    args,
  );

const status = (lockEnabled, locked) =>
  JSON.stringify({ lockEnabled, locked, secureEnclave: false, biometrics: false, lockAfterMinutes: 15 });

function allowOwnerCheck(app, yes) {
  const allowed = OWNER_ACTIONS.map((id) => `'${id}'`).join(', ');
  app.mockCall('polkitd', POLKIT_PATH, 'SetAllowed', yes ? `[${allowed}]` : '@as []');
}

function emitPrepareForSleep(app, starting) {
  app.mockCall(
    'logind',
    LOGIN_PATH,
    'EmitSignal',
    'org.freedesktop.login1.Manager',
    'PrepareForSleep',
    'b',
    `[<${starting}>]`,
  );
}

// A marker on window that a reload takes away.
const markPage = (app) =>
  app.execute(() => {
    window.__beforeReload = true;
  });
const pageWasReloaded = (app) => app.execute(() => window.__beforeReload === undefined);

async function waitForReload(app) {
  await waitFor('the page to reload', () => pageWasReloaded(app), { timeoutMs: 15000 });
  await app.waitForPage();
}

describe('vault from the page without its socket', () => {
  let app;
  before(async () => {
    app = await launchApp({ keyring: true, env: { ORVANE_TEST_NO_BYTE_SOCKET: '1' } });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('seal and open take the user message instead, inline and in a memory file', async () => {
    const before = actionCount(app.env, 'test-byte-calls');
    const round = await app.executeAsync(async () => {
      const bridge = globalThis.__ORVANE_BRIDGE__;
      const out = [];
      for (const plain of ['héllo ✓', 'é✓'.repeat(1 << 12)]) {
        const label = 'orvane.chats.v2:a';
        out.push(
          (await bridge.invoke('vault_open', { blob: await bridge.invoke('vault_seal', { plain, label }), label })) ===
            plain,
        );
      }
      return out;
    });
    assert.deepEqual(round, [true, true]);
    assert.equal(actionCount(app.env, 'test-byte-calls'), before + 4);
    assert.equal(actionCount(app.env, 'test-socket-byte-calls'), 0);
  });
});

describe('vault lock with the owner check and the sleep signal', () => {
  let app;
  before(async () => {
    app = await launchApp({ keyring: true, mocks: ['polkitd', 'logind'] });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('lock on, lock now, then unlock refused and allowed', async () => {
    allowOwnerCheck(app, true);
    const sealed = await app.invoke('vault_seal', { plain: 'kept behind the lock', label: 'l' });
    assert.equal(sealed.ok, true, sealed.error);
    assert.equal(
      await invokeText(app, 'vault_set_lock', { on: true, reason: 'Turn on the lock' }),
      status(true, false),
    );

    await markPage(app);
    // The reload may cut the reply off, so the call is not awaited.
    await app.execute(() => {
      globalThis.__ORVANE_BRIDGE__.invoke('vault_lock', {}).catch(() => {});
    });
    await waitForReload(app);
    assert.equal(await invokeText(app, 'vault_status'), status(true, true));
    assert.deepEqual(await app.invoke('vault_open', { blob: sealed.value, label: 'l' }), {
      ok: false,
      error: 'locked',
    });

    allowOwnerCheck(app, false);
    assert.deepEqual(await app.invoke('vault_unlock', { reason: 'Unlock' }), { ok: false, error: 'denied' });
    assert.equal(await invokeText(app, 'vault_status'), status(true, true));

    allowOwnerCheck(app, true);
    assert.deepEqual(await app.invoke('vault_unlock', { reason: 'Unlock' }), { ok: true, value: null });
    assert.equal(await invokeText(app, 'vault_status'), status(true, false));
    assert.deepEqual(await app.invoke('vault_open', { blob: sealed.value, label: 'l' }), {
      ok: true,
      value: 'kept behind the lock',
    });
  });

  // The file is the user's to edit: while the lock is on, no form of it, read on every use and
  // at the next start, opens the vault without the owner check.
  test('no form of settings.json turns the lock off, now or after a restart', async () => {
    allowOwnerCheck(app, true);
    const sealed = await app.invoke('vault_seal', { plain: 'kept behind the lock', label: 'l' });
    assert.equal(sealed.ok, true, sealed.error);
    assert.equal(await invokeText(app, 'vault_set_lock', { on: true, reason: 'r' }), status(true, false));
    await markPage(app);
    await app.execute(() => {
      globalThis.__ORVANE_BRIDGE__.invoke('vault_lock', {}).catch(() => {});
    });
    await waitForReload(app);
    allowOwnerCheck(app, false);
    const file = join(app.dataDir, 'settings.json');
    const write = (text) => {
      rmSync(file, { recursive: true, force: true });
      writeFileSync(file, text);
    };
    const stillLocked = async (form) => {
      assert.equal(await invokeText(app, 'vault_status'), status(true, true), form);
      assert.deepEqual(await app.invoke('vault_open', { blob: sealed.value, label: 'l' }), {
        ok: false,
        error: 'locked',
      });
    };
    for (const [form, damage] of [
      ['unfinished', () => write('{')],
      ['lock false', () => write('{"lock": false}')],
      ['deep nesting', () => write('['.repeat(100000))],
      ['removed', () => rmSync(file, { force: true })],
      ['a folder', () => mkdirSync(file)],
    ]) {
      damage();
      await stillLocked(form);
    }
    rmSync(file, { recursive: true, force: true });
    write('{"lock": false}');
    await app.restart();
    await app.waitForPage();
    await stillLocked('after a restart');

    allowOwnerCheck(app, true);
    assert.deepEqual(await app.invoke('vault_unlock', { reason: 'r' }), { ok: true, value: null });
    assert.equal(await invokeText(app, 'vault_set_lock', { on: false, reason: 'r' }), status(false, false));
  });

  test('going to sleep locks the vault and reloads the page; waking up does not', async () => {
    allowOwnerCheck(app, true);
    assert.equal(await invokeText(app, 'vault_set_lock', { on: true, reason: 'r' }), status(true, false));
    assert.deepEqual(await app.invoke('vault_unlock', { reason: 'r' }), { ok: true, value: null });

    await markPage(app);
    emitPrepareForSleep(app, false);
    await quietPeriod(QUIET_MS);
    assert.equal(await pageWasReloaded(app), false);
    assert.equal(await invokeText(app, 'vault_status'), status(true, false));

    emitPrepareForSleep(app, true);
    await waitForReload(app);
    assert.equal(await invokeText(app, 'vault_status'), status(true, true));
  });

  // After the test above, so the signal is known to reach the application.
  test('with the lock off, going to sleep changes nothing', async () => {
    allowOwnerCheck(app, true);
    assert.deepEqual(await app.invoke('vault_unlock', { reason: 'r' }), { ok: true, value: null });
    assert.equal(
      await invokeText(app, 'vault_set_lock', { on: false, reason: 'Turn off the lock' }),
      status(false, false),
    );

    await markPage(app);
    emitPrepareForSleep(app, true);
    await quietPeriod(QUIET_MS);
    assert.equal(await pageWasReloaded(app), false);
    assert.equal(await invokeText(app, 'vault_status'), status(false, false));
  });
});

const macText = (key) => JSON.parse(readFileSync(join(ROOT, 'web/i18n/mac/en.json'), 'utf8'))[key];
const catalogText = (key) => JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'))[key];

// Holds every owner check unanswered until released, as a person at the dialog does.
function holdOwnerChecks(app, yes) {
  app.mockCall('polkitd', POLKIT_PATH, 'SimulateHang', yes ? 'true' : 'false');
}
const ownerCheckWaiting = (app) => /true/.test(app.mockCall('polkitd', POLKIT_PATH, 'HaveHangingCalls'));
const ownerChecksAsked = (app) =>
  app.mockCall('polkitd', POLKIT_PATH, 'GetCalls').split("'CheckAuthorization'").length - 1;
const releaseOwnerChecks = (app) => app.mockCall('polkitd', POLKIT_PATH, 'ReleaseHangingCalls');

// Pictures of the window in light and dark, left in the output folder.
async function shotInBothThemes(app, name) {
  const chosen = await app.execute(() => document.documentElement.getAttribute('data-theme'));
  for (const theme of ['light', 'dark']) {
    await app.execute((t) => document.documentElement.setAttribute('data-theme', t), theme);
    await framePainted(app);
    app.windowShot(join(outputDir('vault'), `${name}-${theme}.png`));
  }
  await app.execute((t) => {
    if (t === null) document.documentElement.removeAttribute('data-theme');
    else document.documentElement.setAttribute('data-theme', t);
  }, chosen);
}

const UNLOCK_BUTTON = '[data-start-state="locked"] button.login-submit';
const lockScreenError = (app) =>
  app.execute(() => document.querySelector('[data-start-state="locked"] .error')?.textContent ?? null);

describe('the lock from the screens', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true, mocks: ['polkitd'] });
    await signInToChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('a refused owner check while turning the lock on is told by the switch, which stays off', async () => {
    allowOwnerCheck(app, false);
    activateMenu(app.env, 'settings');
    await waitFor('the settings sheet', () =>
      app.execute(() => document.querySelectorAll('.settings-nav-item').length > 0),
    );
    await app.execute((title) => {
      [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === title).click();
    }, catalogText('settings.about'));
    await waitFor('the lock switch', () => app.execute(() => document.querySelector('#mac-lock-switch') !== null));
    await app.session.click('#mac-lock-switch');
    const byTheSwitch = () =>
      app.execute(
        () =>
          document.querySelector('#mac-lock-switch').closest('.set-row').querySelector('[role="alert"]')?.textContent ??
          null,
      );
    await waitFor('the refusal by the switch', async () => (await byTheSwitch()) === macText('lockOnFailed'));
    assert.deepEqual(
      await app.execute(() => ({
        on: document.querySelector('#mac-lock-switch').checked,
        updatesLine: document.querySelector('.mac-settings [role="status"]').textContent,
      })),
      { on: false, updatesLine: '' },
    );
    assert.equal(await invokeText(app, 'vault_status'), status(false, false));
    await app.execute(() => document.querySelector('#mac-lock-switch').scrollIntoView({ block: 'center' }));
    await shotInBothThemes(app, 'lock-switch-refused');

    allowOwnerCheck(app, true);
    await app.session.click('#mac-lock-switch');
    await waitFor('the lock on', () => app.execute(() => document.querySelector('#mac-lock-switch').checked));
    assert.equal(await byTheSwitch(), null);
    assert.equal(await invokeText(app, 'vault_status'), status(true, false));
  });

  test('a fresh lock screen whose first check is refused shows no error; a refused Unlock does, the next one clears it', async () => {
    allowOwnerCheck(app, true);
    assert.equal(await invokeText(app, 'vault_set_lock', { on: true, reason: 'r' }), status(true, false));
    allowOwnerCheck(app, false);
    const checksBefore = ownerChecksAsked(app);
    await markPage(app);
    activateMenu(app.env, 'lock');
    await waitForReload(app);
    await waitForState(app, 'locked');
    // The check at mount has been answered once it was asked and the button takes a press again.
    await waitFor('the first check to be asked', () => ownerChecksAsked(app) > checksBefore);
    await waitFor('the first check to be refused', () =>
      app.execute((css) => !document.querySelector(css).disabled, UNLOCK_BUTTON),
    );
    await framePainted(app);
    assert.equal(await lockScreenError(app), null);
    await shotInBothThemes(app, 'lock-screen-fresh');

    await app.session.click(UNLOCK_BUTTON);
    await waitFor(
      'the refusal on the lock screen',
      async () => (await lockScreenError(app)) === macText('unlockFailed'),
    );
    await shotInBothThemes(app, 'lock-screen-refused');

    // The mock fixes a held check's answer when the check comes in.
    allowOwnerCheck(app, true);
    holdOwnerChecks(app, true);
    try {
      await app.session.click(UNLOCK_BUTTON);
      await waitFor('the next check to wait', () => ownerCheckWaiting(app));
      assert.equal(await lockScreenError(app), null);
    } finally {
      holdOwnerChecks(app, false);
      releaseOwnerChecks(app);
    }
    await waitForState(app, 'open');
  });
});

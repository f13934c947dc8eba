// The menu bar in the real application: its accelerators arrive as menu messages before the
// web view sees the key, the Edit keys still edit the focused field, and the desktop's colour
// scheme (GSettings, no portal on the test bus) turns the "system" theme live.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import {
  activateAction,
  activateMenu,
  clickButton,
  launchApp,
  launchPlain,
  outputDir,
  quietPeriod,
  removeProfile,
  ROOT,
  startStandIn,
  waitFor,
  scaled,
  signInToChatScreen,
} from './lib/harness.mjs';

describe('menu bar and desktop appearance', () => {
  let app;
  const x = (...args) => {
    const r = spawnSync(args[0], args.slice(1), { env: app.env, encoding: 'utf8', timeout: scaled(10000) });
    assert.equal(r.status, 0, `${args.join(' ')}: ${r.stderr}`);
    return r.stdout;
  };
  // WebDriver's keys go to the page directly; accelerators need a real X key press.
  const press = (keys) => x('xdotool', 'key', '--clearmodifiers', keys);

  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    const [window] = x('xdotool', 'search', '--onlyvisible', '--name', '^Orvane$').split('\n').filter(Boolean);
    x('xdotool', 'windowfocus', '--sync', window);
    await app.execute(() => {
      globalThis.__menuSeen = [];
      globalThis.addEventListener('orvane-mac', (event) => globalThis.__menuSeen.push(event.detail));
    });
  });
  after(async () => {
    await app?.close();
  });

  test('Ctrl+N, Ctrl+Shift+S and Ctrl+2 arrive as menu messages; Ctrl+S does nothing', async () => {
    for (const keys of ['ctrl+n', 'ctrl+s', 'ctrl+shift+s', 'ctrl+2']) press(keys);
    await waitFor('three menu messages', async () => (await app.execute(() => globalThis.__menuSeen.length)) >= 3);
    await quietPeriod(300); // a fourth message (from Ctrl+S) would arrive by now
    const seen = await app.execute(() => globalThis.__menuSeen);
    assert.deepEqual(seen, [
      { id: 'new-chat', type: 'menu' },
      { id: 'toggle-sidebar', type: 'menu' },
      { id: 'mode-kloak', type: 'menu' },
    ]);
  });

  test('Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+Z edit the focused field', async () => {
    await app.execute(() => {
      for (const id of ['menu-from', 'menu-to']) {
        const input = document.createElement('input');
        input.id = id;
        document.body.append(input);
      }
      const from = document.getElementById('menu-from');
      from.value = 'copied through the menu';
      from.focus();
    });
    press('ctrl+a');
    press('ctrl+c');
    await app.execute(() => document.getElementById('menu-to').focus());
    press('ctrl+v');
    await waitFor(
      'the pasted text',
      async () => (await app.execute(() => document.getElementById('menu-to').value)) === 'copied through the menu',
    );
    const selected = await app.execute(() => {
      const from = document.getElementById('menu-from');
      return [from.selectionStart, from.selectionEnd];
    });
    assert.deepEqual(selected, [0, 'copied through the menu'.length]);
    press('ctrl+z');
    await waitFor(
      'the paste undone',
      async () => (await app.execute(() => document.getElementById('menu-to').value)) === '',
    );
  });

  test('on "system", the desktop turning dark or light changes the page without a reload', async () => {
    await app.execute(() => {
      document.documentElement.setAttribute('data-theme', 'system');
      globalThis.__sameDocument = true;
    });
    const background = () => app.execute(() => getComputedStyle(document.body).backgroundColor);
    for (const [scheme, expected] of [
      ['prefer-dark', 'rgb(7, 9, 15)'],
      ['prefer-light', 'rgb(255, 255, 255)'],
      ['prefer-dark', 'rgb(7, 9, 15)'],
    ]) {
      x('gsettings', 'set', 'org.gnome.desktop.interface', 'color-scheme', scheme);
      await waitFor(`the ${scheme} background`, async () => (await background()) === expected, { timeoutMs: 10000 });
    }
    assert.equal(await app.execute(() => globalThis.__sameDocument), true);
  });
});

// Help › Privacy Policy, the Settings help links and Contact support on a computer where nothing
// opens https or mail links: the page says so where the link was chosen, with the address to copy.
describe('links nothing opens', () => {
  const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true, linkHandler: false });
    for (const scheme of ['https', 'mailto']) {
      const handler = spawnSync('gio', ['mime', `x-scheme-handler/${scheme}`], { env: app.env, encoding: 'utf8' });
      assert.match(handler.stdout, /No default application/, `this computer opens ${scheme} links: ${handler.stdout}`);
    }
    await signInToChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  const notice = () =>
    app.execute(() => {
      const box = document.querySelector('[role="alertdialog"]');
      return box
        ? {
            title: box.querySelector('h2')?.textContent,
            body: box.querySelector('.or-body')?.textContent,
            address: box.querySelector('.link-failed-address')?.textContent,
            focused: document.activeElement?.textContent,
          }
        : null;
    });

  // The notice's Copy puts the address on the desktop's clipboard; Escape closes it.
  async function copyAndClose(address, shot) {
    app.windowShot(join(outputDir('menu'), shot));
    await clickButton(app, EN['chrome.link.copy'], '[role="alertdialog"]');
    await waitFor('the address on the clipboard', () => app.clipboard() === address);
    assert.equal((await notice()).focused, EN['chrome.link.copied']);
    await app.session.type('[role="alertdialog"] button', '\uE00C');
    await waitFor('the notice to close', async () => (await notice()) === null);
  }

  test('Help › Privacy Policy shows the page’s address to copy', async () => {
    activateMenu(app.env, 'privacy');
    // Focus moves to Copy once the notice is drawn.
    const shown = await waitFor('the notice with Copy focused', async () => {
      const now = await notice();
      return now?.focused === EN['chrome.link.copy'] ? now : null;
    });
    assert.match(shown.address, /^https:\/\/[^/]+\/privacy$/);
    assert.deepEqual(shown, {
      title: EN['chrome.link.title'],
      body: EN['chrome.link.body'],
      address: shown.address,
      focused: EN['chrome.link.copy'],
    });
    const theme = await app.execute(() => document.documentElement.getAttribute('data-theme'));
    await app.execute(() => document.documentElement.setAttribute('data-theme', 'dark'));
    const card = () =>
      app.execute(() => getComputedStyle(document.querySelector('[role="alertdialog"]')).backgroundColor);
    await waitFor('the dark notice', async () => (await card()) === 'rgb(16, 19, 28)');
    app.windowShot(join(outputDir('menu'), 'link-failed-privacy-dark.png'));
    await app.execute((before) => document.documentElement.setAttribute('data-theme', before ?? 'system'), theme);
    await copyAndClose(shown.address, 'link-failed-privacy.png');
  });

  test('a Settings help link and Contact support show theirs over the sheet', async () => {
    activateMenu(app.env, 'settings');
    await waitFor('the settings pages', () =>
      app.execute(() => document.querySelectorAll('.settings-nav-item').length > 0),
    );
    await app.execute((help) => {
      [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === help).click();
    }, EN['settings.support']);
    await waitFor('the help page', () =>
      app.execute(
        (guides) => [...document.querySelectorAll('a.set-link')].some((a) => a.textContent === guides),
        EN['settings.guides'],
      ),
    );
    await app.execute((guides) => {
      [...document.querySelectorAll('a.set-link')]
        .find((a) => a.textContent === guides)
        .setAttribute('data-e2e-link', '');
    }, EN['settings.guides']);
    await app.session.click('[data-e2e-link]');
    const guides = await waitFor('the notice', () => notice());
    assert.equal(guides.title, EN['chrome.link.title']);
    assert.equal(guides.address, `${app.standIn.baseUrl}/help`);
    await copyAndClose(guides.address, 'link-failed-settings-help.png');
    assert.equal(await app.execute(() => document.querySelector('.settings') !== null), true);

    await clickButton(app, EN['settings.contact'], '.settings');
    const mail = await waitFor('the mail notice', () => notice());
    assert.equal(mail.title, EN['chrome.link.mailTitle']);
    assert.equal(mail.body, EN['chrome.link.mailBody']);
    assert.match(mail.address, /^[^@\s?:]+@[^@\s?]+$/);
    await copyAndClose(mail.address, 'link-failed-contact-support.png');
  });
});

describe('Quit', () => {
  test('Ctrl+Q ends the process that closing the window leaves running', async () => {
    const plain = await launchPlain({ standIn: true });
    try {
      const [window] = await plain.waitForWindows(1);
      assert.equal(plain.xdotool('windowfocus', '--sync', window).status, 0);
      assert.equal(plain.xdotool('key', '--clearmodifiers', 'ctrl+q').status, 0);
      await waitFor('the process to end', () => !plain.alive(), { timeoutMs: 15000 });
      assert.equal(plain.child.exitCode, 0);
    } finally {
      await plain.stop();
    }
  });
});

describe('About Orvane', () => {
  test('shows the application icon from the build tree too, not a missing image', async () => {
    const plain = await launchPlain();
    try {
      await plain.waitForWindows(1);
      activateAction(plain.env, 'about');
      const file = join(outputDir('menu'), 'about.png');
      // The icon's violet frame and dark face, once drawn.
      const logoPixels = () => {
        const id = plain.xdotool('search', '--onlyvisible', '--name', '^About Orvane$').stdout.split('\n')[0];
        if (!id) return null;
        const shot = spawnSync('python3', [join(ROOT, 'tests/e2e/lib/x11-shot.py'), id, file], { env: plain.env });
        if (shot.status !== 0) return null;
        const { data } = PNG.sync.read(readFileSync(file));
        let frame = 0;
        let face = 0;
        for (let i = 0; i < data.length; i += 4) {
          const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
          if (r >= 100 && r < 140 && g >= 40 && g < 80 && b >= 210) frame += 1;
          if (r < 20 && g < 20 && b < 32) face += 1;
        }
        return frame > 500 && face > 3000 ? { frame, face } : null;
      };
      assert.ok(await waitFor('the About window with the icon', logoPixels, { timeoutMs: 15000, intervalMs: 300 }));
    } finally {
      await plain.stop();
    }
  });
});

// The file chooser is the toolkit's own, which an automated launch never shows: the launch that
// opens it is a plain one, signed in beforehand by an automated one on the same profile.
describe('File › Attach… (Ctrl+O)', () => {
  let standIn;
  let profile;
  let plain;
  before(async () => {
    standIn = await startStandIn();
    profile = mkdtempSync(join(tmpdir(), 'orvane-chooser-'));
    const app = await launchApp({ standIn, keyring: true, profile });
    try {
      await signInToChatScreen(app);
    } finally {
      await app.close();
    }
    plain = await launchPlain({ standIn, keyring: true, profile });
  });
  after(async () => {
    await plain?.stop();
    await standIn?.stop();
    if (profile) await removeProfile(profile);
  });

  const windowNames = () =>
    plain
      .xdotool('search', '--onlyvisible', '--name', '.')
      .stdout.split('\n')
      .filter(Boolean)
      .map((id) => ({ id, name: plain.xdotool('getwindowname', id).stdout.trim() }));

  // Ctrl+O again now and then: the page takes it only once its chat screen is up.
  async function openChooser() {
    const [main] = await plain.waitForWindows(1, 45000);
    let presses = 0;
    return waitFor(
      'the file chooser',
      () => {
        const chooser = windowNames().find((w) => w.name && w.name !== 'Orvane');
        if (chooser) return chooser;
        if (presses++ % 30 === 0) {
          plain.xdotool('windowfocus', '--sync', main);
          plain.xdotool('key', 'ctrl+o');
        }
        return null;
      },
      { timeoutMs: 60000 },
    );
  }

  for (const [how, close] of [
    ['Escape', (chooser) => plain.xdotool('windowfocus', '--sync', chooser.id) && plain.xdotool('key', 'Escape')],
    ["the title bar's close button", (chooser) => plain.closeWindow(chooser.id)],
  ]) {
    test(`closed with ${how}, it leaves no Gtk-CRITICAL on stderr`, async () => {
      const chooser = await openChooser();
      assert.equal(chooser.name, 'Select File');
      const before = plain.output().length;
      close(chooser);
      await waitFor('the chooser closed', () => !windowNames().some((w) => w.id === chooser.id));
      await quietPeriod(1000); // what the close prints comes right after it
      assert.ok(plain.alive(), 'the application quit');
      assert.doesNotMatch(plain.output().slice(before), /Gtk-CRITICAL|Gtk-WARNING|GLib-GObject-CRITICAL/);
    });
  }
});

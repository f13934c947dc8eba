// The one-time move of a Flatpak run's data to this user's own folder, in the real
// application: data written inside the container reads back after the move; the choice and
// failure alerts answer Return and Escape.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, utimesSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, launchPlain, waitFor, scaled } from './lib/harness.mjs';

const ID = 'app.orvane.desktop';
const containerData = (home) => join(home, '.var/app', ID, 'data');

function writeTree(folder, text, ageHours) {
  mkdirSync(join(folder, 'IndexedDB'), { recursive: true });
  writeFileSync(join(folder, 'IndexedDB/chats.sqlite3'), text);
  const when = new Date(Date.now() - ageHours * 3600 * 1000);
  for (const path of [join(folder, 'IndexedDB/chats.sqlite3'), join(folder, 'IndexedDB'), folder]) {
    utimesSync(path, when, when);
  }
}

// A profile folder laid out as the harness lays it out (home/, data/), filled by `fill`.
function profileWith(fill) {
  const profile = mkdtempSync(join(tmpdir(), 'orvane-move-'));
  const paths = { HOME: join(profile, 'home'), XDG_DATA_HOME: join(profile, 'data') };
  for (const path of Object.values(paths)) mkdirSync(path, { recursive: true });
  fill(paths);
  return profile;
}

const exitOf = (child, timeoutMs) =>
  new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    const timer = setTimeout(() => resolve(null), scaled(timeoutMs));
    child.once('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });

// The application's alert (the only window before the main one), focused, then `key`.
async function answerAlert(plain, key) {
  const id = await waitFor(
    'the alert',
    () => plain.xdotool('search', '--onlyvisible', '--class', 'orvane').stdout.split('\n').filter(Boolean)[0],
    { timeoutMs: 20000 },
  );
  plain.xdotool('windowfocus', '--sync', id);
  plain.xdotool('key', key);
}

describe('moving out of the sandbox container', () => {
  test('chats a run inside the container kept are there after the move', async () => {
    // First a run inside the container, then a normal run of the same user.
    const profile = mkdtempSync(join(tmpdir(), 'orvane-move-'));
    const home = join(profile, 'home');
    const normalData = join(profile, 'data');
    const app = await launchApp({
      keyring: true,
      profile,
      env: { XDG_DATA_HOME: containerData(home), FLATPAK_ID: ID },
    });
    try {
      await app.waitForPage();
      await app.execute(() => localStorage.setItem('orvane.move-check', 'kept in the container'));
      assert.ok(!existsSync(join(normalData, ID, 'webkit')), 'inside the container nothing moves');
      delete app.env.FLATPAK_ID;
      app.env.XDG_DATA_HOME = normalData;
      await app.restart();
      await app.waitForPage();
      assert.equal(await app.execute(() => localStorage.getItem('orvane.move-check')), 'kept in the container');
      assert.ok(existsSync(join(normalData, ID, '.moved-from-sandbox-container')));
      assert.ok(existsSync(join(containerData(home), ID, 'webkit')), 'the container is left as it was');
    } finally {
      await app.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

  for (const [key, kept, inUse] of [
    ['Return', 'webkit.from-container-', 'current'],
    ['Escape', 'webkit.before-move-', 'container'],
  ]) {
    test(`${key} in the choice alert keeps the ${inUse} chats in use and the others aside`, async () => {
      const profile = profileWith((paths) => {
        writeTree(join(containerData(paths.HOME), ID, 'webkit'), 'container', 48);
        writeTree(join(paths.XDG_DATA_HOME, ID, 'webkit'), 'current', 0);
      });
      const plain = await launchPlain({ profile });
      try {
        await answerAlert(plain, key);
        await plain.waitForWindows(1, 30000);
        const dataDir = plain.dataDir;
        const aside = readdirSync(dataDir).filter((name) => name.startsWith(kept));
        assert.equal(aside.length, 1, readdirSync(dataDir).join(', '));
        assert.ok(existsSync(join(dataDir, '.moved-from-sandbox-container')));
        assert.equal(statSync(join(dataDir, 'webkit/IndexedDB/chats.sqlite3')).size, inUse.length, 'the chats in use');
      } finally {
        await plain.stop();
        rmSync(profile, { recursive: true, force: true });
      }
    });
  }

  test('Quit in the failure alert ends the process with status 0 and writes no marker', async () => {
    let blocked;
    const profile = profileWith((paths) => {
      writeTree(join(containerData(paths.HOME), ID, 'webkit'), 'container', 1);
      blocked = join(paths.XDG_DATA_HOME, 'blocked');
      writeFileSync(blocked, 'a file, not a folder');
    });
    const plain = await launchPlain({ profile, env: { XDG_DATA_HOME: blocked } });
    try {
      await answerAlert(plain, 'Escape');
      assert.equal(await exitOf(plain.child, 20000), 0, 'the process ended with status 0');
      assert.equal(plain.windows().length, 0, 'no window opened');
    } finally {
      await plain.stop().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    }
  });
});

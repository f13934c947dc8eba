// The interface language in the real application: the desktop's locale environment reaches the
// web view's preferred languages, which pick the catalogue for the start screen; a stored
// language setting wins over the system's.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { launchApp, waitFor, scaled } from './lib/harness.mjs';

// The host's sign-in window with this exact title, as xdotool finds it on the app's display.
const windowsTitled = (app, title) =>
  spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], {
    env: app.env,
    encoding: 'utf8',
    timeout: scaled(10000),
  })
    .stdout.split('\n')
    .filter(Boolean);

const signInScreen = (app) =>
  app.execute(() => ({
    languages: [...navigator.languages],
    title: document.querySelector('.login-card h1')?.textContent ?? null,
    button: document.querySelector('button.login-submit')?.textContent ?? null,
  }));

async function waitForSignIn(app) {
  return waitFor(
    'the sign-in screen',
    async () => {
      const shown = await signInScreen(app);
      return shown.title ? shown : null;
    },
    { timeoutMs: 30000 },
  );
}

// LC_ALL and LC_MESSAGES are cleared so that the host's own locale cannot decide.
const LOCALE = { LC_ALL: '', LC_MESSAGES: '', LANG: 'C.UTF-8' };

describe('interface language of the start screen', () => {
  const cases = [
    {
      name: 'LANGUAGE=de',
      env: { ...LOCALE, LANGUAGE: 'de' },
      language: 'de',
      title: 'Bei Orvane anmelden',
      button: 'Anmelden',
      loading: 'Orvane wird geladen…',
    },
    {
      name: 'LANG=nb_NO.UTF-8',
      env: { ...LOCALE, LANGUAGE: '', LANG: 'nb_NO.UTF-8' },
      language: 'nb-no',
      title: 'Logg inn på Orvane',
      button: 'Logg inn',
      loading: 'Laster inn Orvane…',
    },
  ];
  for (const c of cases) {
    test(`${c.name} shows the sign-in screen in its language`, async () => {
      const app = await launchApp({ standIn: true, env: c.env });
      try {
        await app.waitForPage();
        const shown = await waitForSignIn(app);
        assert.equal(shown.languages[0]?.toLowerCase(), c.language);
        assert.equal(shown.title, c.title);
        assert.equal(shown.button, c.button);
        // The first paint's line and the host's own sign-in window speak the same language.
        assert.equal(await app.execute(() => window.orvaneLoadingText), c.loading);
        await app.standIn.set('mac.holdSignIn', true);
        await app.execute(() => {
          window.__ORVANE_BRIDGE__.invoke('session_sign_in', {}).catch(() => undefined);
          return true;
        });
        await waitFor(
          'the sign-in window titled in the language',
          async () => windowsTitled(app, c.title).length === 1,
          {
            timeoutMs: 30000,
          },
        );
      } finally {
        await app.close();
      }
    });
  }

  test('a stored language setting wins over the system language', async () => {
    const app = await launchApp({ standIn: true, env: { ...LOCALE, LANGUAGE: 'de' } });
    try {
      await app.waitForPage();
      await waitForSignIn(app);
      await app.execute(() => {
        localStorage.setItem('orvane.language.v1', 'pl');
        location.reload();
      });
      await app.waitForPage();
      await waitFor(
        'the Polish sign-in screen',
        async () => (await signInScreen(app)).title === 'Zaloguj się do Orvane',
        { timeoutMs: 30000 },
      );
      assert.equal((await signInScreen(app)).button, 'Zaloguj się');
    } finally {
      await app.close();
    }
  });
});

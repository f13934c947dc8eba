// The interface language in the real application: the desktop's locale environment reaches the
// web view's preferred languages, which pick the catalogue for the start screen; a stored
// language setting wins over the system's.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor } from './lib/harness.mjs';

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
    },
    {
      name: 'LANG=nb_NO.UTF-8',
      env: { ...LOCALE, LANGUAGE: '', LANG: 'nb_NO.UTF-8' },
      language: 'nb-no',
      title: 'Logg inn på Orvane',
      button: 'Logg inn',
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

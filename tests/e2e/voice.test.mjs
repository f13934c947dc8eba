// Dictation in the real application: speech played into the launch's own null sink reaches the
// composer through the recogniser, the button follows the session, and nothing keeps recording
// once the page goes, which a launch of its own checks. A launch in German shows the unavailable text.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, waitFor, outputDir, waitForState, ROOT, passGates, activateMenu, scaled } from './lib/harness.mjs';

const MIC = '.composer-tools .pill-btn';
const macText = (language, key) => JSON.parse(readFileSync(join(ROOT, `web/i18n/mac/${language}.json`), 'utf8'))[key];
const catalogText = (key) => JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'))[key];

// A spoken WAV at the recogniser's rate, made with espeak-ng.
function spokenWav(dir, name, words) {
  const raw = join(dir, `${name}-raw.wav`);
  const wav = join(dir, `${name}.wav`);
  for (const [cmd, args] of [
    ['espeak-ng', ['-v', 'en-us', '-s', '150', '-w', raw, words]],
    ['sox', [raw, '-r', '16000', '-c', '1', wav]],
  ]) {
    const r = spawnSync(cmd, args, { encoding: 'utf8', timeout: scaled(30000) });
    assert.equal(r.status, 0, `${cmd}: ${r.stderr}`);
  }
  return wav;
}

async function openChatScreen(app) {
  await waitForState(app, 'login');
  await app.session.click('button.login-submit');
  await waitForState(app, 'open', 45000);
  await waitFor('the chat screen to be ready', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  await passGates(app);
}

// Every dictation message the page receives from now on.
const recordDictation = (app) =>
  app.execute(() => {
    globalThis.__dictationSeen = [];
    globalThis.addEventListener('orvane-mac', (event) => {
      if (event.detail?.type === 'dictation') globalThis.__dictationSeen.push(event.detail);
    });
  });
const dictationSeen = (app) => app.execute(() => globalThis.__dictationSeen);

const mic = (app) =>
  app.execute((selector) => {
    const button = document.querySelector(selector);
    return button && { label: button.getAttribute('aria-label'), pressed: button.getAttribute('aria-pressed') };
  }, MIC);
const composer = (app) => app.execute(() => document.querySelector('textarea.composer-field').value);

async function setDraft(app, text) {
  await app.session.click('textarea.composer-field');
  await app.execute(() => {
    const field = document.querySelector('textarea.composer-field');
    field.select();
  });
  await app.session.type('textarea.composer-field', '\uE003'.repeat(60));
  if (text) await app.session.type('textarea.composer-field', text);
}

async function waitForEnded(app) {
  return waitFor(
    'the session to end',
    async () => {
      const seen = await dictationSeen(app);
      return seen.some((m) => m.kind !== 'partial' && m.kind !== 'final') ? seen : null;
    },
    { timeoutMs: 20000 },
  );
}

// Waits until `count` replies are finished, each with its actions.
const waitForReplies = (app, count) =>
  waitFor(
    `${count} finished replies`,
    () =>
      app.execute(
        (n) =>
          document.querySelector('.composer-send.stop') === null &&
          document.querySelectorAll('.thread-assistant .reply-action[aria-pressed]').length === n,
        count,
      ),
    { timeoutMs: 30000 },
  );

describe('dictation end to end', () => {
  let app;
  let dir;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'orvane-voice-'));
    app = await launchApp({ standIn: true, keyring: true, audio: true, env: { LANGUAGE: 'en' } });
    await app.waitForPage();
    await openChatScreen(app);
  });
  after(async () => {
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('speech fills the composer after the kept draft: partials, one final, then ended', async () => {
    const wav = spokenWav(dir, 'speech', 'please call me tomorrow morning about the new house');
    const idle = await mic(app);
    await setDraft(app, 'Kept draft');
    await recordDictation(app);
    await app.session.click(MIC);
    await waitFor('the record stream', () => app.audio.sourceOutputs() === 1, { timeoutMs: 15000 });
    const listening = await mic(app);
    assert.equal(listening.pressed, 'true');
    assert.notEqual(listening.label, idle.label);
    app.audio.play(wav);
    await waitFor('a partial text', async () => (await dictationSeen(app)).some((m) => m.kind === 'partial'), {
      timeoutMs: 15000,
    });
    app.windowShot(join(outputDir('voice'), 'dictating.png'));
    await app.session.click(MIC);
    const seen = await waitForEnded(app);
    const kinds = seen.map((m) => m.kind);
    assert.match(kinds.join(' '), /^(partial )+final ended$/);
    const final = seen.at(-2).text;
    assert.ok(final.length > 0);
    assert.equal(await composer(app), `Kept draft ${final}`);
    assert.deepEqual(await mic(app), idle);
    await waitFor('no record stream', () => app.audio.sourceOutputs() === 0, { timeoutMs: 5000 });
  });

  test('dictated digit words reach the composer as a number', async () => {
    await setDraft(app, 'Call me at');
    await recordDictation(app);
    await app.session.click(MIC);
    await waitFor('the record stream', () => app.audio.sourceOutputs() === 1, { timeoutMs: 15000 });
    await app.execute(() =>
      globalThis.dispatchEvent(
        new CustomEvent('orvane-mac', {
          detail: { type: 'dictation', kind: 'partial', text: 'zero six one two three four five six seven eight' },
        }),
      ),
    );
    await waitFor('the number', async () => (await composer(app)) === 'Call me at 0612345678', { timeoutMs: 5000 });
    await app.session.click(MIC);
    await waitForEnded(app);
  });

  test('a reply is read with "link" for its address, inline code as text and no fenced block, out loud', async () => {
    await app.standIn.set('chat', {
      reply:
        'Open https://example.com/docs?page=2 then run `make build` here.\n\n```sh\nrm -rf /tmp/unseen\n```\n\nThat is all.',
    });
    await setDraft(app, 'How do I build it?');
    await app.session.type('textarea.composer-field', '\uE007');
    await waitForReplies(app, 1);
    // Every utterance the page hands to the web view's speech synthesis.
    await app.execute(() => {
      globalThis.__spoken = [];
      const speak = speechSynthesis.speak.bind(speechSynthesis);
      speechSynthesis.speak = (utterance) => {
        globalThis.__spoken.push({ text: utterance.text, voice: utterance.voice?.name ?? null });
        speak(utterance);
      };
    });
    // The monitor is recorded from before the click until the reading ends, however late the
    // synthesiser starts on a busy machine.
    const recording = join(dir, 'monitor.wav');
    const recorder = app.audio.startRecording(recording);
    let spoken;
    try {
      await app.session.click('.thread-assistant .reply-action[aria-pressed]');
      // On a busy machine the voices can take a while to list.
      spoken = await waitFor(
        'something spoken',
        async () => {
          const list = await app.execute(() => globalThis.__spoken);
          return list.length > 0 ? list : null;
        },
        {
          timeoutMs: 20000,
          seen: () =>
            app.execute(() => ({
              notice: document.querySelector('[data-role="voice-notice"]')?.textContent ?? '',
              reading: [...document.querySelectorAll('.thread-assistant .reply-action[aria-pressed]')].map((b) =>
                b.getAttribute('aria-pressed'),
              ),
              voices: speechSynthesis.getVoices().length,
            })),
        },
      );
      await waitFor(
        'the reading to end',
        () =>
          app.execute(
            () =>
              document.querySelector('.thread-assistant .reply-action[aria-pressed]')?.getAttribute('aria-pressed') ===
              'false',
          ),
        { timeoutMs: 30000 },
      );
    } finally {
      await recorder.stop();
    }
    const heard = spoken.map((u) => u.text).join(' ');
    assert.match(heard, /\blink\b/);
    assert.match(heard, /make build/);
    assert.doesNotMatch(heard, /https?:|`|unseen/);
    assert.ok(spoken.every((u) => u.text.length <= 240 && u.voice));
    const stat = spawnSync('sox', [recording, '-n', 'stat'], { encoding: 'utf8' });
    const peak = Number(/Maximum amplitude:\s+([\d.]+)/.exec(stat.stderr)?.[1] ?? 0);
    assert.ok(peak > 0.01, `speech on the monitor (peak ${peak})`);
  });

  test('a Dutch reply without a Dutch voice shows the missing-voice text', async () => {
    await app.standIn.set('chat', { reply: 'Dit is een antwoord in het Nederlands, en het is niet zo lang.' });
    await setDraft(app, 'Zeg iets');
    await app.session.type('textarea.composer-field', '\uE007');
    await waitForReplies(app, 2);
    await app.execute(() => {
      const buttons = document.querySelectorAll('.thread-assistant .reply-action[aria-pressed]');
      buttons[buttons.length - 1].setAttribute('data-e2e-speak', '');
    });
    await app.session.click('[data-e2e-speak]');
    await waitFor('the notice', () =>
      app.execute(() => (document.querySelector('[data-role="voice-notice"]')?.textContent ?? '') !== ''),
    );
    assert.equal(
      await app.execute(() => document.querySelector('[data-e2e-speak]').getAttribute('aria-pressed')),
      'false',
    );
  });

  test('a writing sample is stored sealed, and Remove all clears it', async () => {
    const SAMPLE =
      'Marigold mornings are my favourite. I write short, plain sentences and I like to get to the point quickly. ' +
      'When I thank someone I say so warmly and I keep it to a line or two. I rarely use exclamation marks.';
    const stored = () => app.execute(() => localStorage.getItem('orvane.voice-samples.v1'));
    const samplesShown = () => app.execute(() => document.querySelectorAll('.voice-sample').length);
    activateMenu(app.env, 'settings');
    await waitFor('the settings sheet', () =>
      app.execute(() => document.querySelectorAll('.settings-nav-item').length > 0),
    );
    await app.execute((title) => {
      [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === title).click();
    }, catalogText('settings.replies'));
    await waitFor('the replies page', () =>
      app.execute(() => Boolean(document.querySelector('.settings-body[data-page="replies"] .voice-samples-toggle'))),
    );
    if ((await app.execute(() => document.querySelector('.voice-samples-panel'))) === null)
      await app.session.click('.voice-samples-toggle');
    await app.session.type('.voice-samples-panel textarea', SAMPLE);
    await app.session.click('.voice-samples-panel .or-actions button.primary');
    await waitFor('the saved sample', async () => (await samplesShown()) === 1, { timeoutMs: 10000 });
    const sealed = await stored();
    assert.ok(sealed.startsWith('qxs1.'), 'the stored value is a sealed blob');
    assert.doesNotMatch(sealed, /Marigold|sentences/);
    await app.execute(() => document.querySelector('.voice-sample').scrollIntoView({ block: 'center' }));
    app.windowShot(join(outputDir('voice'), 'writing-samples.png'));

    await app.session.click('.voice-samples-panel button.danger');
    await app.session.click('.voice-confirm button.danger-solid');
    await waitFor('no sample', async () => (await samplesShown()) === 0 && (await stored()) === null, {
      timeoutMs: 10000,
    });
    await app.session.click('.settings-close');
  });

  test("every country's voices can be chosen, and the UK male one reads with the US male voice", async () => {
    activateMenu(app.env, 'settings');
    await waitFor('the settings sheet', () =>
      app.execute(() => document.querySelectorAll('.settings-nav-item').length > 0),
    );
    await app.execute((title) => {
      [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === title).click();
    }, catalogText('settings.voice'));
    // The chips follow the voices the web view lists, which may come late.
    await waitFor(
      'six chips, none disabled',
      () =>
        app.execute(() => {
          const chips = [...document.querySelectorAll('.settings-body[data-page="voice"] .voice-chip')];
          return chips.length === 6 && chips.every((chip) => !chip.disabled);
        }),
      { timeoutMs: 20000 },
    );
    await app.execute(() => {
      globalThis.__spoken = [];
      const speak = speechSynthesis.speak.bind(speechSynthesis);
      speechSynthesis.speak = (utterance) => {
        globalThis.__spoken.push({ text: utterance.text, voice: utterance.voice?.name ?? null });
        speak(utterance);
      };
    });
    const ukMale = `.set-row[aria-label="${catalogText('settings.readAloud.uk')}"] .voice-chip:nth-child(2)`;
    await app.session.click(ukMale);
    const [sample] = await waitFor('the sample spoken', async () => {
      const list = await app.execute(() => globalThis.__spoken);
      return list.length > 0 ? list : null;
    });
    assert.deepEqual(sample, { text: 'This is how Orvane will read replies.', voice: 'rms' });
    assert.equal(await app.execute((css) => document.querySelector(css).getAttribute('aria-pressed'), ukMale), 'true');
    app.windowShot(join(outputDir('voice'), 'read-aloud-voices.png'));
    await app.session.click('.settings-close');
  });
});

// Its own launch: a fresh page, so nothing else in it decides how soon the reload starts.
describe('dictation and the page reload', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true, audio: true, env: { LANGUAGE: 'en' } });
    await app.waitForPage();
    await openChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('a reload while dictating closes the record stream', async (t) => {
    // A first session loads the recogniser, which the worker finishes before it sees a stop.
    await recordDictation(app);
    await app.session.click(MIC);
    await waitFor('the record stream', () => app.audio.sourceOutputs() === 1, { timeoutMs: 15000 });
    await app.session.click(MIC);
    await waitForEnded(app);
    await app.session.click(MIC);
    await waitFor('the record stream', () => app.audio.sourceOutputs() === 1, { timeoutMs: 15000 });
    const watch = app.audio.sourceOutputRemoved();
    try {
      // The watcher is subscribed once the server has answered one more request.
      await waitFor('the watcher', () => app.audio.sourceOutputs() === 1);
      const reloaded = await app.execute(() => {
        setTimeout(() => location.reload(), 0);
        return Date.now();
      });
      const closed = await Promise.race([
        watch.removed,
        new Promise((res) => setTimeout(() => res(null), scaled(15000))),
      ]);
      assert.ok(closed !== null, 'the record stream closed');
      // How soon is a figure, not a check: a loaded machine stretches it.
      t.diagnostic(`closed ${closed - reloaded} ms after the reload`);
    } finally {
      watch.stop();
    }
  });
});

describe('dictation in a language without a recogniser', () => {
  test('LANGUAGE=de shows the German unavailable text and records nothing', async () => {
    const app = await launchApp({
      standIn: true,
      keyring: true,
      audio: true,
      env: { LC_ALL: '', LC_MESSAGES: '', LANG: 'C.UTF-8', LANGUAGE: 'de' },
    });
    try {
      await app.waitForPage();
      await openChatScreen(app);
      await app.session.click(MIC);
      const expected = macText('de', 'dictationUnavailable');
      await waitFor('the unavailable text', () =>
        app.execute((text) => document.querySelector('[data-role="voice-notice"]')?.textContent === text, expected),
      );
      assert.equal((await mic(app)).pressed, 'false');
      assert.equal(app.audio.sourceOutputs(), 0);
    } finally {
      await app.close();
    }
  });
});

// No sound server at all: PULSE_SERVER names a socket that is not there, so the client library
// neither finds one nor starts one of its own.
describe('dictation without a sound server', () => {
  test('says there is no microphone, and the notice stays with its chat', async () => {
    const app = await launchApp({
      standIn: true,
      keyring: true,
      env: { LANGUAGE: 'en', PULSE_SERVER: 'unix:/nonexistent/orvane-no-sound' },
    });
    try {
      await app.waitForPage();
      await openChatScreen(app);
      const notice = () => app.execute(() => document.querySelector('[data-role="voice-notice"]')?.textContent ?? null);
      const expected = macText('en', 'dictationNoMicrophone');
      const dictateAndSee = async () => {
        await app.session.click(MIC);
        await waitFor('the no-microphone text', async () => (await notice()) === expected);
        assert.equal((await mic(app)).pressed, 'false');
      };

      // A kept chat to go back to, then a new one beside it.
      activateMenu(app.env, 'mode-direct');
      await setDraft(app, 'Where do herons nest');
      await app.session.type('textarea.composer-field', '\uE007');
      await waitForReplies(app, 1);
      const keptChat = '.rail-list button.rail-link[data-chat]';
      await waitFor('the chat in the rail', () => app.execute((css) => document.querySelector(css) !== null, keptChat));
      activateMenu(app.env, 'new-chat');
      await waitFor('the new chat', () => app.execute(() => document.querySelectorAll('.thread-msg').length === 0));

      await dictateAndSee();
      app.windowShot(join(outputDir('voice'), 'dictation-no-microphone.png'));
      await app.session.click(keptChat);
      await waitFor('the kept chat', () => app.execute(() => document.querySelectorAll('.thread-msg').length > 0));
      assert.equal(await notice(), null);

      await dictateAndSee();
      activateMenu(app.env, 'new-chat');
      await waitFor('the notice gone with its chat', async () => (await notice()) === null);
      app.windowShot(join(outputDir('voice'), 'dictation-notice-gone.png'));
    } finally {
      await app.close();
    }
  });
});

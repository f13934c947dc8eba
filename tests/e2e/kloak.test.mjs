// Kloak Chat in the real application against the stand-in service: review before sending,
// protected terms kept sealed, the chat's privacy report, and photos read on the device.
// One signed-in launch serves the checks in order; a restart shows what was kept.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import {
  launchApp,
  waitFor,
  outputDir,
  waitForState,
  ROOT,
  waitForChatScreen,
  lastSeq,
  chatCallsSince,
  clickButton,
  typeAndEnter,
  newKloakChat,
  scaled,
  pageSummary,
  activateMenu,
} from './lib/harness.mjs';

const NAME = 'Tamsin Quellby';
const IBAN = 'NL91 ABNA 0417 1643 00';
const CARD = '4111 1111 1111 1111';
const TERM = 'Brackenfold';
const TERMS_KEY = 'orvane.custom-terms.v1';
const OCR_LINES = ['Meet at the harbour', 'Bring seven lanterns'];

const lastUserContent = (call) =>
  JSON.parse(call.body)
    .messages.filter((m) => m.role === 'user')
    .at(-1)?.content;

const assistantCount = (app) =>
  app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);

// The review dialog's pills as drawn: accessible name, pressed and disabled.
const reviewPills = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('[role="dialog"] .chip.kloak')].map((b) => ({
      label: b.getAttribute('aria-label'),
      pressed: b.getAttribute('aria-pressed'),
      disabled: b.disabled,
    })),
  );

const waitForReview = (app) =>
  waitFor('the review before sending', async () => ((await reviewPills(app)).length > 0 ? true : null), {
    timeoutMs: 20000,
    seen: () => pageSummary(app),
  });

const reviewNote = (app) =>
  app.execute(() => document.querySelector('[role="dialog"] .or-note[role="status"]')?.textContent ?? null);

// Sends the composer's text in Kloak Chat, through the review when one is asked for, and
// returns the one chat call it made.
async function sendKloak(app, text, { review } = {}) {
  const mark = await lastSeq(app);
  const answered = await assistantCount(app);
  await typeAndEnter(app, text);
  if (review) {
    await waitForReview(app);
    await review();
    await clickButton(app, 'Send protected', '[role="dialog"]');
  } else {
    // The review comes only when there is something to look at.
    await waitFor('the send to go or the review', async () =>
      (await chatCallsSince(app, mark)).length > 0 || (await reviewPills(app)).length > 0 ? true : null,
    );
    if ((await reviewPills(app)).length > 0) await clickButton(app, 'Send protected', '[role="dialog"]');
  }
  await waitFor('the answer', async () => (await assistantCount(app)) === answered + 1, { timeoutMs: 30000 });
  const calls = await chatCallsSince(app, mark);
  assert.equal(calls.length, 1);
  return calls[0];
}

const termsAtRest = (app) => app.execute((key) => localStorage.getItem(key), TERMS_KEY);

describe('Kloak Chat end to end', () => {
  let app;
  const shots = outputDir('kloak');
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    await app.standIn.set('chat', { requestId: 'ABCDEF0123456789' });
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('the on-device name model runs in the web view', async () => {
    assert.equal(await app.execute(() => document.querySelector('.header-title-text')?.textContent), 'Kloak');
    assert.equal(await app.executeAsync(() => globalThis.__ORVANE_NAME_FINDER_READY__()), true);
  });

  test('review: the IBAN is locked; the name sent as written says so and leaves as written', async () => {
    const call = await sendKloak(app, `Pay ${IBAN} for ${NAME} today`, {
      review: async () => {
        const pills = await reviewPills(app);
        assert.deepEqual(
          pills.find((p) => p.label.startsWith(IBAN)),
          { label: `${IBAN}, required protection`, pressed: 'true', disabled: true },
        );
        assert.deepEqual(
          pills.find((p) => p.label.startsWith(NAME)),
          { label: `${NAME}, protected`, pressed: 'true', disabled: false },
        );
        assert.equal(await reviewNote(app), null);
        await clickButton(app, `${NAME}, protected`, '[role="dialog"]');
        await waitFor(
          'the consequence line',
          async () => (await reviewNote(app)) === `${NAME} will be sent as written.`,
        );
        assert.deepEqual(
          (await reviewPills(app)).find((p) => p.label.startsWith(NAME)),
          { label: `${NAME}, will be sent as written`, pressed: 'false', disabled: false },
        );
        app.windowShot(join(shots, 'review-as-written.png'));
      },
    });
    const content = lastUserContent(call);
    assert.equal(content, `Pay [TOKEN_1] for ${NAME} today`);
    for (const digits of ['0417', '1643', '041716430', 'NL91']) assert.equal(call.body.includes(digits), false, digits);
  });

  test('the chat report shows what a Kloak send with a card left', async () => {
    await newKloakChat(app);
    const call = await sendKloak(app, `Charge ${CARD} for the ferry`);
    assert.equal(lastUserContent(call), 'Charge [TOKEN_1] for the ferry');
    assert.equal(call.body.includes('1111'), false);

    await clickButton(app, 'Chat options', '.header');
    await clickButton(app, 'What left this device', '.header [role="menu"]');
    await waitFor('the report', () => app.execute(() => document.querySelector('.report-card') !== null));
    const report = await app.execute(() => ({
      title: document.querySelector('.report-card .or-title')?.textContent,
      mode: document.querySelector('.report-card .report-mode')?.textContent,
      sections: [...document.querySelectorAll('.report-card .report-section')].map((s) => ({
        title: s.querySelector('.report-section-title').textContent,
        lines: [...s.querySelectorAll('.report-line')].map((l) => l.textContent),
      })),
    }));
    app.windowShot(join(shots, 'chat-report.png'));
    assert.deepEqual(report, {
      title: 'What left this device',
      mode: 'Kloak Chat',
      sections: [
        {
          title: 'Kloak Chat',
          lines: [
            '1 message sent with Kloaks',
            '1 Kloak in themCard 1',
            'Card, bank, IBAN, passport and SSN numbers always stay Kloaked, even in replies.',
          ],
        },
        { title: 'Searches and lookups', lines: ['No web search or lookup.'] },
      ],
    });
    await clickButton(app, 'Close', '.report-card');
    await waitFor('the report closed', () => app.execute(() => document.querySelector('.report-card') === null));
  });

  test('read_text returns the lines of PNG, JPEG and HEIC pictures', async () => {
    const dir = join(shots, 'pictures');
    mkdirSync(dir, { recursive: true });
    const made = spawnSync('/usr/bin/python3', [join(ROOT, 'tests/e2e/lib/text-images.py'), dir, ...OCR_LINES], {
      encoding: 'utf8',
      timeout: scaled(30000),
    });
    assert.equal(made.status, 0, made.stderr);
    const pictures = made.stdout
      .trim()
      .split('\n')
      .map((line) => line.split(' '));
    assert.deepEqual(
      pictures.map(([format]) => format),
      ['png', 'jpeg', 'heic'],
    );
    for (const [format, file] of pictures) {
      assert.notEqual(file, '-', `no ${format} encoder`);
      const read = await app.invoke('read_text', { imageBase64: readFileSync(file).toString('base64') });
      assert.deepEqual(read, { ok: true, value: OCR_LINES.join('\n') }, format);
    }
  });

  test('bytes that are no picture are refused in words', async () => {
    const cases = [
      ['not Base64', '@@@', 'bad image'],
      ['text, not a picture', Buffer.from('just some words').toString('base64'), 'failed'],
    ];
    for (const [what, imageBase64, error] of cases) {
      const read = await app.invoke('read_text', { imageBase64 });
      assert.equal(read.ok, false, what);
      assert.match(JSON.stringify(read.error), new RegExp(error), what);
    }
  });

  test('a phrase protected for this message in the review leaves as a placeholder, whatever follows it', async () => {
    await newKloakChat(app);
    const call = await sendKloak(app, `Ask ${NAME} whether bluebird Phase two is still on`, {
      review: async () => {
        await clickButton(app, '+ Add something', '[role="dialog"]');
        await app.session.type('[role="dialog"] input:not([type="checkbox"])', 'bluebird');
        await clickButton(app, 'Add', '[role="dialog"]');
        await waitFor(
          'the phrase added',
          async () => (await reviewNote(app)) === '“bluebird” is protected for this message.',
        );
      },
    });
    assert.match(lastUserContent(call), /^Ask \[TOKEN_\d+\] whether \[TOKEN_\d+\] Phase two is still on$/);
    assert.equal(call.body.toLowerCase().includes('bluebird'), false);
  });

  test('with automatic detection off an IBAN still leaves as a placeholder', async () => {
    // Each send reads the switch as stored, as the settings page stores it.
    const setDetection = (value) => app.execute((v) => localStorage.setItem('orvane.automatic-detection.v1', v), value);
    await setDetection('0');
    try {
      await newKloakChat(app);
      const call = await sendKloak(app, `Pay ${IBAN} for ${NAME} today`, {
        review: async () => {
          const pills = await reviewPills(app);
          assert.deepEqual(pills, [{ label: `${IBAN}, required protection`, pressed: 'true', disabled: true }]);
          app.windowShot(join(shots, 'review-detection-off.png'));
        },
      });
      assert.equal(lastUserContent(call), `Pay [TOKEN_1] for ${NAME} today`);
      for (const digits of ['0417', '1643', 'NL91']) assert.equal(call.body.includes(digits), false, digits);
    } finally {
      await setDetection('1');
    }
  });

  test('a term saved from the review is kept sealed, also after a restart', async () => {
    await newKloakChat(app);
    const call = await sendKloak(app, `Ask ${NAME} about ${TERM} farm`, {
      review: async () => {
        await clickButton(app, '+ Add something', '[role="dialog"]');
        await app.session.type('[role="dialog"] input:not([type="checkbox"])', TERM);
        await app.execute(() => document.querySelector('[role="dialog"] input[type="checkbox"]').click());
        await clickButton(app, 'Add', '[role="dialog"]');
        await waitFor('the term added', async () => (await reviewNote(app)) === `“${TERM}” is protected and saved.`);
      },
    });
    assert.equal(lastUserContent(call).includes(TERM), false);
    await waitFor('the terms stored', async () => (await termsAtRest(app)) !== null);
    const stored = await termsAtRest(app);
    assert.ok(stored.startsWith('qxs1.'), stored.slice(0, 12));
    assert.equal(stored.includes(TERM), false);

    await app.restart();
    await app.waitForPage();
    const kept = await termsAtRest(app);
    assert.ok(kept?.startsWith('qxs1.'), String(kept).slice(0, 12));
    assert.equal(kept.includes(TERM), false);
  });

  test('the first send after a start shows its message at once, before the answer', async () => {
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    // The answer is held back, so what the screen shows meanwhile can be read.
    await app.standIn.fault({ path: '/v1/chat', delayMs: 3000, times: 1 });
    const mark = await lastSeq(app);
    const text = 'Plan a quiet weekend by the sea';
    // The page notes how many answers there were when the message first showed.
    await app.execute((t) => {
      const watch = new MutationObserver(() => {
        const users = [...document.querySelectorAll('.thread-msg[data-role="user"]')];
        if (!users.some((m) => m.textContent.includes(t))) return;
        globalThis.__answersWhenShown = document.querySelectorAll('.thread-msg[data-role="assistant"]').length;
        watch.disconnect();
      });
      watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    }, text);
    await typeAndEnter(app, text);
    await waitFor('the message shown', () => app.execute(() => globalThis.__answersWhenShown !== undefined));
    app.windowShot(join(shots, 'first-send-after-start.png'));
    assert.equal(await app.execute(() => globalThis.__answersWhenShown), 0);
    await waitFor('the answer', async () => (await assistantCount(app)) === 1, { timeoutMs: 30000 });
    assert.equal((await chatCallsSince(app, mark)).length, 1);
  });

  test('a start in Direct Chat, a switch to Kloak Chat and a send at once: the model has looked at the text', async () => {
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '1'));
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    assert.equal(await app.execute(() => document.querySelector('.header-reveal') === null), true);
    activateMenu(app.env, 'mode-kloak');
    await waitFor('Kloak Chat', () => app.execute(() => document.querySelector('.header-reveal') !== null), {
      timeoutMs: 20000,
    });
    const mark = await lastSeq(app);
    // Pasted in one piece and sent at once; only the model finds this name (no cue for the rules).
    await app.execute((value) => {
      const field = document.querySelector('textarea.composer-field');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, value);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.focus();
    }, `Please book a table for ${NAME} tonight`);
    await app.session.type('textarea.composer-field', '\uE007');
    await waitForReview(app);
    assert.deepEqual(
      (await reviewPills(app)).find((p) => p.label.startsWith(NAME)),
      { label: `${NAME}, protected`, pressed: 'true', disabled: false },
    );
    assert.equal((await chatCallsSince(app, mark)).length, 0);
    await clickButton(app, 'Send protected', '[role="dialog"]');
    await waitFor('the chat call', async () => ((await chatCallsSince(app, mark)).length === 1 ? true : null));
    const [call] = await chatCallsSince(app, mark);
    assert.equal(lastUserContent(call).includes('Quellby'), false);
  });
});

// The model chooser ("AI Model") in the real application against the stand-in service: the
// chooser in each mode, the Direct consent with and without a photo, a Direct request to GPT,
// the Kloak consent (declined: nothing sent; accepted: the masked text to Gemini), a comparison
// with another model, and a /health that offers no outside model. Screenshots in light and dark
// land in the e2e output folder ("models"). One signed-in launch serves the checks in order.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  chatCallsSince,
  clickButton,
  lastSeq,
  launchApp,
  outputDir,
  pageSummary,
  ROOT,
  signInToChatScreen,
  typeAndEnter,
  waitFor,
  waitForChatScreen,
  waitForState,
  setTheme,
} from './lib/harness.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
const shots = () => outputDir('models');
const CARD = '4111 1111 1111 1111';
// The chooser with everything offered and Orvane chosen.
const ALL_FOUR = ['orvane_default (current)', 'gpt_default', 'gemini_default', 'grok_default'];
// A 2 by 2 PNG without words: Direct Chat offers to send it as a picture.
const PNG_B64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';

async function shootBoth(app, name) {
  for (const theme of ['light', 'dark']) {
    await setTheme(app, theme);
    await app.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    app.windowShot(join(shots(), `${name}-${theme}.png`));
  }
}

const body = (call) => JSON.parse(call.body);
const lastUserContent = (call) =>
  body(call)
    .messages.filter((m) => m.role === 'user')
    .at(-1)?.content;
const answers = (app) => app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);
const dialogTitle = (app) =>
  app.execute(() => document.querySelector('[role="dialog"] h2, [role="alertdialog"] h2')?.textContent ?? null);
const waitForDialog = (app, title) =>
  waitFor(`the dialog "${title}"`, async () => (await dialogTitle(app)) === title, { seen: () => dialogTitle(app) });
const chosenModel = (app) => app.execute(() => document.querySelector('.composer .model-chip')?.textContent ?? null);
// The chooser's models as drawn: id and whether it is the current one.
const chooserModels = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.model-option')].map(
      (o) => `${o.getAttribute('data-model')}${o.getAttribute('aria-checked') === 'true' ? ' (current)' : ''}`,
    ),
  );

async function openChooser(app) {
  await app.session.click('.composer .model-chip');
  await waitForDialog(app, EN['chooser.title']);
}

// A key pressed on the focused element, as the driver types it.
async function pressKey(app, key) {
  const actions = [
    { type: 'keyDown', value: key },
    { type: 'keyUp', value: key },
  ];
  await app.session.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await app.session.cmd('DELETE', '/actions');
}

const focusedModel = (app) => app.execute(() => document.activeElement?.getAttribute('data-model'));

// The model is chosen in the open chooser with the keyboard: Tab to it, Enter.
async function chooseByKeyboard(app, id) {
  for (let i = 0; i < 6 && (await focusedModel(app)) !== id; i += 1) await pressKey(app, '\uE004');
  assert.equal(await focusedModel(app), id);
  await pressKey(app, '\uE007');
}

// The photo without words, chosen in the composer's file picker.
async function pickPhoto(app) {
  const photo = join(mkdtempSync(join(tmpdir(), 'orvane-photo-')), 'squares.png');
  writeFileSync(photo, Buffer.from(PNG_B64, 'base64'));
  const picker = await app.session.find('input[type="file"]');
  await app.session.cmd('POST', `/element/${picker}/value`, { text: photo });
}

// Waits until the thread holds `count` answers, sending a Kloak review that comes up as
// protected, and until the turn has ended.
async function answered(app, count) {
  const reviewSent = () =>
    app.execute(() =>
      [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === 'Send protected')?.click(),
    );
  const shown = async () => (await reviewSent(), (await answers(app)) === count);
  await waitFor('the answer', shown, { timeoutMs: 30000, seen: () => pageSummary(app) });
  await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
}

// Sends the text, waits for its answer and gives the chat calls it made.
async function sendAndWait(app, text) {
  const count = (await answers(app)) + 1;
  const mark = await lastSeq(app);
  await typeAndEnter(app, text);
  await answered(app, count);
  return chatCallsSince(app, mark);
}

// The mode chooser's option of that title.
async function chooseMode(app, title) {
  await app.session.click('#mode-pill');
  await waitForDialog(app, EN['chrome.mode.title']);
  const found = await app.execute((t) => {
    const option = [...document.querySelectorAll('[role="dialog"] [role="radio"]')].find(
      (o) => o.querySelector('.or-option-title')?.textContent === t,
    );
    option?.setAttribute('data-e2e-mode', '');
    return Boolean(option);
  }, title);
  assert.ok(found, title);
  await app.session.click('[data-e2e-mode]');
}

const reloadScreen = async (app) => {
  await app.execute(() => location.reload());
  await app.waitForPage();
  await waitForState(app, 'open');
  await waitForChatScreen(app);
};

describe('the model chooser end to end', () => {
  let app;
  before(async () => {
    const profile = mkdtempSync(join(tmpdir(), 'orvane-models-'));
    app = await launchApp({ standIn: true, keyring: true, profile });
    await signInToChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('Direct Chat: the chooser, its consent, and a request that reaches the stand-in as GPT', async () => {
    assert.equal(await chosenModel(app), 'Orvane');
    await openChooser(app);
    assert.deepEqual(await chooserModels(app), ALL_FOUR);
    const listed = await app.execute(() => document.querySelector('.model-list').textContent);
    for (const text of [EN['chooser.orvane.badge'], 'EXTERNAL', 'OpenAI · Provider policies apply.', 'Provided by xAI'])
      assert.ok(listed.includes(text), text);
    await shootBoth(app, 'chooser-direct');

    await chooseByKeyboard(app, 'gpt_default');
    await waitForDialog(app, 'Use GPT for this Direct Chat request?');
    const shown = await app.execute(() => document.querySelector('[role="dialog"] .or-body').textContent);
    assert.equal(shown, EN['research.consent.body'].replace('{vendor}', 'OpenAI'));
    await shootBoth(app, 'direct-consent');
    await clickButton(app, 'Use GPT', '[role="dialog"]');
    await waitFor('GPT on the chip', async () => (await chosenModel(app)) === 'GPT');
    assert.equal(
      await app.execute(() => document.querySelector('[data-role="model-line"]')?.textContent ?? null),
      'GPT may keep or use what you send.',
    );

    const calls = await sendAndWait(app, 'Plan the lantern walk for Saturday');
    assert.equal(calls.length, 1);
    assert.equal(body(calls[0]).research_provider, 'gpt_default');
    assert.equal(body(calls[0]).privacy_mode, 'open_research');
    const answer = await app.execute(() => document.querySelector('.thread-assistant').textContent);
    assert.ok(answer.includes('From gpt_default: You said: Plan the lantern walk for Saturday'), answer);
    assert.ok(answer.includes('Answered by GPT'), answer);

    // "What left this device" counts the message that went to another model.
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    await clickButton(app, EN['chat.menu.privacyReport'], '[role="menu"]');
    const line = EN['privacyReport.other.external'].one.replace('{count}', '1');
    await waitFor('the report line', () =>
      app.execute((text) => document.querySelector('[role="dialog"]')?.textContent.includes(text) ?? false, line),
    );
    await pressKey(app, '\uE00C');
    await waitFor('the report to close', async () => (await dialogTitle(app)) === null);
  });

  test('a comparison with another model shows its answer beside the first one', async () => {
    await clickButton(app, EN['chooser.compare'], '.thread-assistant');
    const items = await app.execute(() =>
      [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((i) => i.textContent),
    );
    assert.deepEqual(items, ['Orvane', 'Gemini', 'Grok']);
    const mark = await lastSeq(app);
    await clickButton(app, 'Gemini', '[role="menu"]');
    await waitForDialog(app, 'Use Gemini for this Direct Chat request?');
    await clickButton(app, 'Use Gemini', '[role="dialog"]');
    const alternative = await waitFor('the alternative answer', () =>
      app.execute(
        () =>
          document.querySelector('.thread-alt[data-model="gemini_default"][data-status="done"]')?.textContent ?? null,
      ),
    );
    assert.ok(alternative.includes('Answer from Gemini'), alternative);
    assert.ok(alternative.includes('From gemini_default: You said: Plan the lantern walk for Saturday'), alternative);
    const [call] = await chatCallsSince(app, mark);
    assert.equal(body(call).research_provider, 'gemini_default');
    assert.equal(await chosenModel(app), 'GPT');
    await app.execute(() => document.querySelector('.thread-alt').scrollIntoView({ block: 'center' }));
    await shootBoth(app, 'comparison');
  });

  test('the Direct consent names the photo when one is attached', async () => {
    await pickPhoto(app);
    // In Direct Chat a photo is attached as an image once it is packed on the device.
    await waitFor(
      'the photo in the composer',
      () => app.execute(() => document.querySelector('.dock .file-card:not(.reading)') !== null),
      { timeoutMs: 90000, seen: () => pageSummary(app) },
    );
    // With GPT chosen the own model's note on photos is not drawn.
    const notes = await app.execute(() => [...document.querySelectorAll('.dock .notice')].map((n) => n.textContent));
    assert.equal(notes.includes(EN['attach.sentNotKept']), false, notes.join(' | '));
    await openChooser(app);
    await app.session.click('.model-option[data-model="grok_default"]');
    await waitForDialog(app, 'Use Grok for this Direct Chat request?');
    const shown = await app.execute(() => document.querySelector('[role="dialog"] .or-body').textContent);
    assert.equal(shown, EN['research.consent.bodyImage'].replace('{vendor}', 'xAI'));
    await shootBoth(app, 'direct-consent-photo');
    await clickButton(app, EN['common.cancel'], '[role="dialog"]');
    assert.equal(await chosenModel(app), 'GPT');
    await app.session.click('.dock .file-card .file-remove');
    await waitFor('the photo to go', () => app.execute(() => document.querySelector('.dock .file-card') === null));
  });

  test('Kloak Chat: "Use Orvane instead" sends nothing; "Continue with Gemini" sends only placeholders to it', async () => {
    await chooseMode(app, EN['chrome.mode.kloak']);
    await waitFor(
      'Kloak Chat with Orvane',
      async () =>
        (await app.execute(() => document.querySelector('.composer .chip.kloak') !== null)) &&
        (await chosenModel(app)) === 'Orvane',
    );
    await openChooser(app);
    assert.deepEqual(await chooserModels(app), ALL_FOUR);
    await shootBoth(app, 'chooser-kloak');
    await app.session.click('.model-option[data-model="gemini_default"]');
    await waitFor('Gemini on the chip', async () => (await chosenModel(app)) === 'Gemini');

    // A photo without words cannot go to an outside model from Kloak Chat: it is not attached.
    await pickPhoto(app);
    await waitFor(
      'the little-text notice',
      () =>
        app.execute(
          (text) => [...document.querySelectorAll('.dock .notice')].some((n) => n.textContent === text),
          EN['attach.photoLittleText'],
        ),
      { timeoutMs: 90000, seen: () => pageSummary(app) },
    );
    assert.equal(await app.execute(() => document.querySelector('#photo-dialog-title, .dock .file-card')), null);

    const mark = await lastSeq(app);
    await typeAndEnter(app, `Charge ${CARD} for the ferry`);
    await waitForDialog(app, 'Use Gemini with Kloak protection?');
    await shootBoth(app, 'kloak-consent');
    await clickButton(app, 'Use Orvane instead', '[role="dialog"]');
    await waitFor('Orvane on the chip', async () => (await chosenModel(app)) === 'Orvane');
    assert.deepEqual(await chatCallsSince(app, mark), []);
    assert.equal(await answers(app), 0);

    await openChooser(app);
    await app.session.click('.model-option[data-model="gemini_default"]');
    await waitFor('Gemini on the chip', async () => (await chosenModel(app)) === 'Gemini');
    // The draft came back when nothing was sent; it is sent as it stands.
    await app.execute(() => {
      const field = document.querySelector('textarea.composer-field');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const before = await lastSeq(app);
    await typeAndEnter(app, `Charge ${CARD} for the ferry`);
    await waitForDialog(app, 'Use Gemini with Kloak protection?');
    await clickButton(app, 'Continue with Gemini', '[role="dialog"]');
    await answered(app, 1);
    const calls = await chatCallsSince(app, before);
    assert.equal(calls.length, 1);
    assert.equal(body(calls[0]).research_provider, 'gemini_default');
    assert.equal(body(calls[0]).privacy_mode, 'protected');
    assert.equal(lastUserContent(calls[0]), 'Charge [TOKEN_1] for the ferry');
    assert.equal(calls[0].body.includes('1111'), false);
    assert.equal(
      await app.execute(() => localStorage.getItem('orvane.protected-external.consent.v1')),
      '{"gemini_default":"3"}',
    );
  });

  test('a /health with outside models off offers only Orvane, in both modes', async () => {
    await app.standIn.set('health', {
      body: { ok: true, protected_external: 'off', research_providers: ['orvane_default'] },
    });
    await reloadScreen(app);
    for (const mode of ['direct', 'kloak']) {
      const chip = mode === 'kloak' ? '.composer .chip.kloak' : '.composer .chip.direct';
      if (!(await app.execute((c) => document.querySelector(c) !== null, chip))) {
        await chooseMode(app, EN[mode === 'kloak' ? 'chrome.mode.kloak' : 'chrome.mode.direct']);
        await waitFor(`${mode} chat`, () => app.execute((c) => document.querySelector(c) !== null, chip));
      }
      await openChooser(app);
      assert.deepEqual(await chooserModels(app), ['orvane_default (current)'], mode);
      await shootBoth(app, `chooser-orvane-only-${mode}`);
      await app.session.click('.or-modal .or-actions .ghost');
      await waitFor('the chooser to close', async () => (await dialogTitle(app)) === null);
    }
    await app.standIn.set('health', {});
  });
});

// The chat screen as a new user meets it, in the real application against the stand-in
// service: the empty thread in both modes, the sends that are refused with a dialog (an exact
// lookup in Kloak Chat, a scan-like PDF), a long chat whose thread brings the new message near
// its top while the reply streams, and the reply's export menu near the window's bottom.
// Screenshots of each land in the e2e output folder ("chat-thread"), in light and dark. One
// signed-in launch serves the checks in order.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  activateMenu,
  clickButton,
  chatCallsSince,
  lastSeq,
  launchApp,
  outputDir,
  ROOT,
  signInToChatScreen,
  waitFor,
  setTheme,
} from './lib/harness.mjs';
import { handOver, pdfOfPages } from './lib/documents.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
const shots = () => outputDir('chat-thread');

// The window in light and in dark, as it is now.
async function shootBoth(app, name) {
  for (const theme of ['light', 'dark']) {
    await setTheme(app, theme);
    await app.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    app.windowShot(join(shots(), `${name}-${theme}.png`));
  }
}

const answers = (app) => app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);
const dialog = (app) =>
  app.execute(() => {
    const card = document.querySelector('[role="alertdialog"]');
    return card && { title: card.querySelector('h2')?.textContent, text: card.textContent };
  });
const draft = (app) => app.execute(() => document.querySelector('textarea.composer-field').value);

async function typeAndEnter(app, text) {
  await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

async function clearDraft(app) {
  await app.execute(() => {
    const field = document.querySelector('textarea.composer-field');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, '');
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

// A key pressed on the focused element, as the driver types it.
async function pressKey(app, key) {
  await app.session.cmd('POST', '/actions', {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value: key },
          { type: 'keyUp', value: key },
        ],
      },
    ],
  });
  await app.session.cmd('DELETE', '/actions');
}

async function sendAndWait(app, text) {
  const before = await answers(app);
  await typeAndEnter(app, text);
  await waitFor('the answer', async () => (await answers(app)) === before + 1, { timeoutMs: 30000 });
  await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
}

// Where the last user message and the reply stand in the thread's visible area, in pixels.
const threadPlaces = (app) =>
  app.execute(() => {
    const thread = document.querySelector('.thread');
    const box = thread.getBoundingClientRect();
    const users = thread.querySelectorAll('.thread-user');
    const user = users[users.length - 1].getBoundingClientRect();
    const reply =
      thread.querySelector('[data-role="streaming"]') ?? [...thread.querySelectorAll('.thread-assistant')].at(-1);
    const replyBox = reply?.getBoundingClientRect();
    return {
      userTop: user.top - box.top,
      userBottom: user.bottom - box.top,
      replyTop: replyBox ? replyBox.top - box.top : null,
      height: box.height,
      scrollTop: thread.scrollTop,
      streamed: thread.querySelector('[data-role="streaming"]')?.textContent.length ?? 0,
      latest: thread.querySelector('.thread-latest') !== null,
    };
  });

const REPLY = [
  'Here is a plan for the week.',
  '',
  '| Day | Walk |',
  '| --- | --- |',
  '| Monday | River path |',
  '| Tuesday | Old town |',
  '',
  'Each walk takes about an hour, with a stop for coffee halfway along the route.',
  '',
  'Bring a light coat: the wind by the river is cold in the morning and the old town is shaded.',
].join('\n');

describe('the chat screen as a new user meets it', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await signInToChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('the empty thread says what each mode does and what the model keeps; <html lang> names the language', async () => {
    const lines = () =>
      app.execute(() =>
        [
          ...document.querySelectorAll(
            '.empty-state .empty-title, .empty-state .empty-line, .empty-state .empty-switch',
          ),
        ].map((e) => e.textContent),
      );
    assert.deepEqual(await lines(), [
      EN['chrome.mode.direct'],
      EN['chrome.empty.directLine'],
      EN['chrome.empty.ownModel'],
      EN['chrome.empty.switchKloak'],
    ]);
    assert.equal(await app.execute(() => document.documentElement.lang), 'en-US');
    await shootBoth(app, 'empty-direct');
    await clickButton(app, EN['chrome.empty.switchKloak'], '.empty-state');
    await waitFor('the Kloak empty thread', async () => (await lines())[0] === EN['chats.mode.kloak']);
    assert.deepEqual(await lines(), [
      EN['chats.mode.kloak'],
      EN['chrome.empty.kloakLine'],
      EN['chrome.empty.ownModel'],
    ]);
    assert.ok(await app.execute(() => document.querySelector('.empty-state .empty-mark svg') !== null));
    await shootBoth(app, 'empty-kloak');
  });

  test('an exact lookup in Kloak Chat sends nothing and says "This value is currently protected"', async () => {
    const since = await lastSeq(app);
    const ask = 'Please do a reverse lookup of this number';
    await typeAndEnter(app, ask);
    const shown = await waitFor('the exact-lookup dialog', () => dialog(app));
    assert.equal(shown.title, EN['research.exact.title']);
    assert.ok(shown.text.includes(EN['research.exact.body']));
    // Nothing thinks behind it, and the ask waits in the composer.
    assert.equal(await app.execute(() => document.querySelector('[data-role="progress"]')), null);
    assert.equal(await draft(app), ask);
    await shootBoth(app, 'exact-lookup');
    await clickButton(app, EN['research.exact.keep'], '[role="alertdialog"]');
    await waitFor('the dialog to close', async () => (await dialog(app)) === null);
    assert.deepEqual(await chatCallsSince(app, since), []);
    await clearDraft(app);
  });

  test('a scan-like PDF is refused with "Not enough readable text" and its OK', async () => {
    const since = await lastSeq(app);
    const pages = Array.from({ length: 12 }, (_, i) => `Scanned page ${i + 1}`);
    await handOver(app, 'drop', [{ name: 'scan.pdf', type: 'application/pdf', bytes: pdfOfPages(pages) }]);
    await waitFor(
      'the PDF card',
      () => app.execute(() => document.querySelector('.file-card:not(.reading) .file-name') !== null),
      { timeoutMs: 30000 },
    );
    await typeAndEnter(app, 'What does it say?');
    const shown = await waitFor('the not-enough-text dialog', () => dialog(app));
    assert.equal(shown.title, EN['deepReview.scanned.title']);
    assert.ok(shown.text.includes(EN['deepReview.scanned.body'].other.replace('{pages}', '12')), shown.text);
    assert.ok(shown.text.includes(EN['deepReview.scanned.hint']));
    await shootBoth(app, 'scanned');
    await clickButton(app, EN['deepReview.scanned.ok'], '[role="alertdialog"]');
    await waitFor('the dialog to close', async () => (await dialog(app)) === null);
    assert.deepEqual(await chatCallsSince(app, since), []);
    await app.session.click('.file-card [aria-label="Remove scan.pdf"]');
    await clearDraft(app);
  });

  test('in a chat of ten turns a send brings the message near the top with the reply in view; a wheel stops that', async () => {
    activateMenu(app.env, 'mode-direct');
    await waitFor('Direct Chat', () =>
      app.execute(() => document.querySelector('.empty-state .empty-title')?.textContent === 'Direct Chat'),
    );
    await app.standIn.set('chat', { reply: REPLY });
    for (let turn = 1; turn <= 9; turn += 1) await sendAndWait(app, `Plan walk number ${turn}`);

    // The tenth reply streams slowly and runs longer than the window.
    const long = `${REPLY}\n\n${Array.from({ length: 14 }, (_, i) => `Step ${i + 1}: keep to the path along the water and turn at the bridge.`).join('\n\n')}`;
    await app.standIn.set('chat', { reply: long, pieces: 16, pieceDelayMs: 700 });
    await typeAndEnter(app, 'Plan walk number 10');
    const first = await waitFor('the reply to begin', async () => {
      const at = await threadPlaces(app);
      return at.streamed > 0 && at;
    });
    assert.ok(first.userTop >= 0 && first.userTop <= 48, `the message near the top: ${JSON.stringify(first)}`);
    assert.ok(
      first.replyTop !== null && first.replyTop < first.height - 40,
      `the reply in view: ${JSON.stringify(first)}`,
    );
    await shootBoth(app, 'thread-after-send');

    // The user scrolls up: the thread stays there while the reply goes on, and offers "Latest".
    await app.execute(() => {
      const thread = document.querySelector('.thread');
      thread.dispatchEvent(new WheelEvent('wheel', { deltaY: -400, bubbles: true }));
      thread.scrollTop = 0;
    });
    const more = first.streamed;
    await waitFor('more of the reply', async () => (await threadPlaces(app)).streamed > more + 20, {
      timeoutMs: 20000,
    });
    const after = await threadPlaces(app);
    assert.equal(after.scrollTop, 0);
    assert.ok(after.latest, 'Latest shows while the end is far below');
    await clickButton(app, `${EN['thread.latest']} ↓`);
    await waitFor('the answer', async () => (await answers(app)) === 10, { timeoutMs: 40000 });
    await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
  });

  test('the reply’s export menu near the window’s bottom shows all its formats inside the window', async () => {
    await app.execute(() => {
      const thread = document.querySelector('.thread');
      thread.scrollTop = thread.scrollHeight;
    });
    await app.execute(() => {
      const more = [...document.querySelectorAll('.thread-assistant button[aria-haspopup="menu"]')].at(-1);
      document.querySelectorAll('[data-e2e]').forEach((e) => e.removeAttribute('data-e2e'));
      more.setAttribute('data-e2e', '');
    });
    await app.session.click('[data-e2e]');
    await clickButton(app, EN['reply.more.export'], '[role="menu"]');
    const fit = await waitFor('the formats', () =>
      app.execute(() => {
        const items = [...document.querySelectorAll('.export-formats [role="menuitem"]')];
        if (items.length < 4) return null;
        return items.map((item) => {
          const box = item.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return {
            text: item.textContent,
            inside: box.top >= 0 && box.bottom <= innerHeight,
            onTop: item.contains(hit),
          };
        });
      }),
    );
    assert.deepEqual(
      fit.map((f) => f.text),
      [EN['export.pdf'], EN['export.word'], EN['export.excel'], EN['export.powerpoint']],
    );
    for (const format of fit)
      assert.ok(format.inside && format.onTop, `${format.text} shows: ${JSON.stringify(format)}`);
    await shootBoth(app, 'export-menu-bottom');
    await pressKey(app, '\uE00C');
    await waitFor('the menu to close', () => app.execute(() => document.querySelector('.export-formats') === null));
  });

  test('Escape in the privacy report opened from Settings closes the report only', async () => {
    activateMenu(app.env, 'settings');
    await waitFor('the settings sheet', () => app.execute(() => document.querySelector('.settings') !== null));
    await clickButton(app, EN['settings.privacy'], '.settings');
    await clickButton(app, EN['privacyReport.month.settingsRow'], '.settings');
    await waitFor('the report', () => app.execute(() => document.querySelector('#month-report-title') !== null));
    await pressKey(app, '\uE00C');
    await waitFor('the report to close', () =>
      app.execute(() => document.querySelector('#month-report-title') === null),
    );
    assert.ok(await app.execute(() => document.querySelector('.settings') !== null), 'Settings stays open');
  });

  test('every Tab stop from the composer on shows its focus; the mode chooser in light and dark', async (t) => {
    await app.execute(() => document.querySelector('.settings-close, [aria-label="Close settings"]')?.click());
    await waitFor('the settings to close', () => app.execute(() => document.querySelector('.settings') === null));
    await app.execute(() => document.querySelector('textarea.composer-field').focus());
    // Each stop's look while it has focus, and again once Tab has moved on: the two must differ.
    const look = () =>
      app.execute(() => {
        const read = (el) => {
          const style = getComputedStyle(el.matches('textarea') ? el.closest('.composer') : el);
          return [
            style.outlineStyle,
            style.outlineWidth,
            style.outlineColor,
            style.boxShadow,
            style.borderColor,
            style.backgroundColor,
          ].join(' ');
        };
        const before = document.querySelector('[data-e2e-stop]');
        const was = before && {
          what: before.getAttribute('data-e2e-stop'),
          focused: before.getAttribute('data-e2e-look'),
          now: read(before),
        };
        before?.removeAttribute('data-e2e-stop');
        const el = document.activeElement;
        el.setAttribute(
          'data-e2e-stop',
          `${el.tagName.toLowerCase()}.${el.className}|${el.getAttribute('aria-label') ?? el.textContent.slice(0, 20)}`,
        );
        el.setAttribute('data-e2e-look', read(el));
        return was;
      });
    const stops = [];
    await look();
    for (let i = 0; i < 8; i += 1) {
      await pressKey(app, '\uE004');
      const was = await look();
      if (was) stops.push({ what: was.what, shows: was.focused !== was.now });
    }
    t.diagnostic(`stops: ${stops.map((stop) => stop.what).join(', ')}`);
    for (const stop of stops) assert.ok(stop.shows, `focus shows on ${stop.what}: ${JSON.stringify(stops)}`);
    await clickButton(app, EN['chrome.modeChip.directA11y']);
    await waitFor('the mode chooser', () => app.execute(() => document.querySelector('#mode-chooser-title') !== null));
    await shootBoth(app, 'mode-chooser');
  });
});

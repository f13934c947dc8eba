// The chat screen's own controls in the real application against the stand-in service: the
// first run, the conversation menu, the rail's selection and menus, attaching, the turn's
// progress, the window the service answers within, and the guidance and notices that the
// screen shows. Screenshots of each land in the e2e output folder ("chat-screen"), the menus
// in light and dark. One signed-in launch serves the checks in order.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import {
  activateMenu,
  chatCallsSince,
  lastSeq,
  launchApp,
  outputDir,
  ROOT,
  waitFor,
  waitForChatScreen,
  waitForState,
  setTheme,
} from './lib/harness.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
const FACES_AHEAD = JSON.parse(readFileSync(join(ROOT, 'web/ui/chat_screen_type.json'), 'utf8'));
const shots = () => outputDir('chat-screen');
// A 2 by 2 PNG, red, green, blue and white: a photo without words.
const PNG_B64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';

// A PNG of a colour gradient, large enough to be seen in a screenshot.
function gradientPng(size) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < size; y += 1) {
    const row = Buffer.alloc(1 + size * 3);
    for (let x = 0; x < size; x += 1) row.set([(x * 255) / size, (y * 255) / size, 160], 1 + x * 3);
    rows.push(row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]).toString('base64');
}

const lastUserContent = (call) =>
  JSON.parse(call.body)
    .messages.filter((m) => m.role === 'user')
    .at(-1)?.content;

const answers = (app) => app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);

async function typeAndEnter(app, text) {
  // Long texts are put in at once (the driver types a key at a time); Enter is pressed.
  if (text.length > 200)
    await app.execute((value) => {
      const field = document.querySelector('textarea.composer-field');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, value);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
  else await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

// Sends a message and waits for its answer to end; in Kloak Chat a review that comes up is
// sent as protected.
async function sendAndWait(app, text) {
  const before = await answers(app);
  await typeAndEnter(app, text);
  await waitFor(
    'the answer',
    async () => {
      await app.execute(() =>
        [...document.querySelectorAll('[role="dialog"] button')]
          .find((b) => b.textContent === 'Send protected')
          ?.click(),
      );
      return (await answers(app)) === before + 1;
    },
    { timeoutMs: 30000 },
  );
  await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
}

// Marks the element `selector` holding `text` (or named so), within `scope`, for the driver.
async function mark(app, selector, text, scope = 'body') {
  const found = await app.execute(
    (sel, label, within) => {
      const hits = [...document.querySelectorAll(`${within} ${sel}`)].filter(
        (e) =>
          label === null ||
          e.textContent.trim() === label ||
          e.getAttribute('aria-label') === label ||
          e.firstChild?.textContent?.trim() === label,
      );
      const hit = hits.at(-1);
      if (!hit) return false;
      document.querySelectorAll('[data-e2e]').forEach((e) => e.removeAttribute('data-e2e'));
      hit.setAttribute('data-e2e', '');
      return true;
    },
    selector,
    text,
    scope,
  );
  assert.ok(found, `${selector} "${text}" in ${scope}`);
  return '[data-e2e]';
}

const click = async (app, selector, text, scope) => app.session.click(await mark(app, selector, text, scope));
const clickButton = (app, text, scope) => click(app, 'button', text, scope);

// A key pressed on the focused element, as the driver types it.
const ESCAPE = '\uE00C';
const DELETE = '\uE017';
const ARROW_DOWN = '\uE015';
const TAB = '\uE004';
const ENTER = '\uE007';
const CONTROL = '\uE009';
async function pressKeys(app, ...keys) {
  await app.session.cmd('POST', '/actions', {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          ...keys.map((k) => ({ type: 'keyDown', value: k })),
          ...keys.reverse().map((k) => ({ type: 'keyUp', value: k })),
        ],
      },
    ],
  });
  await app.session.cmd('DELETE', '/actions');
}

// Text typed into whatever has focus, key by key.
async function typeKeys(app, text) {
  const keys = [...text].flatMap((c) => [
    { type: 'keyDown', value: c },
    { type: 'keyUp', value: c },
  ]);
  await app.session.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: keys }] });
  await app.session.cmd('DELETE', '/actions');
}

// A click with Control held on the element found. WebKitWebDriver does not carry a held key
// of one input source to the clicks of another, so the click is dispatched in the page.
async function controlClick(app, selector, text, scope) {
  const target = await mark(app, selector, text, scope);
  await app.execute((sel) => {
    const element = document.querySelector(sel);
    element.focus();
    element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
  }, target);
}

// The context menu of the element found, as a right click opens it. WebKitWebDriver's right
// click also sends a left click on release, so the event is dispatched in the page.
async function rightClick(app, selector, text, scope) {
  const target = await mark(app, selector, text, scope);
  await app.execute((sel) => {
    const element = document.querySelector(sel);
    const box = element.getBoundingClientRect();
    const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
    element.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, ...at }));
  }, target);
}

// The window in light and in dark, as it is now.
async function shootBoth(app, name) {
  for (const theme of ['light', 'dark']) {
    await setTheme(app, theme);
    await app.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    app.windowShot(join(shots(), `${name}-${theme}.png`));
  }
}

const menuItems = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('[role="menu"] [role="menuitem"], [role="menu"] [role="separator"]')].map((e) =>
      e.getAttribute('role') === 'separator' ? '—' : e.firstChild.textContent,
    ),
  );
const focusedText = (app) => app.execute(() => document.activeElement?.firstChild?.textContent ?? null);
const railTitles = (app) =>
  app.execute(() => [...document.querySelectorAll('.rail-list .rail-item-title')].map((t) => t.textContent));
const headerTitle = (app) => app.execute(() => document.querySelector('.header-title-text')?.textContent ?? null);
const dialogText = (app) =>
  app.execute(() => document.querySelector('[role="alertdialog"], [role="dialog"]')?.textContent ?? null);
const storageItem = (app, key) => app.execute((k) => localStorage.getItem(k), key);

// The follow-ups under the last answer, scrolled into the thread's view for a screenshot.
const showFollowUps = (app) =>
  waitFor('the follow-ups in view', () =>
    app.execute(() => {
      const thread = document.querySelector('.thread');
      const shown = document.querySelector('.follow-ups');
      shown?.scrollIntoView({ block: 'end' });
      return !!shown && shown.getBoundingClientRect().bottom <= thread.getBoundingClientRect().bottom + 1;
    }),
  );

describe('the chat screen’s controls end to end', () => {
  let app;
  let downloads;
  before(async () => {
    const profile = mkdtempSync(join(tmpdir(), 'orvane-chat-screen-'));
    app = await launchApp({ standIn: true, keyring: true, profile });
    downloads = join(profile, 'home', 'Downloads');
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('the first run ends once the gates are passed: the tour and the hints count as done', async () => {
    const stored = await waitFor('the first run to complete', async () => {
      const values = await app.execute(() =>
        [
          'orvane.tutorial.v1',
          'orvane.coach.tour.v1',
          'orvane.coach.mode-pill.v1',
          'orvane.coach.research-model.v1',
        ].map((k) => localStorage.getItem(k)),
      );
      return values[0] === null ? null : values;
    });
    assert.deepEqual(stored, ['7', 'done', '1', '1']);
    // A new install starts in Direct Chat; no tour callout is drawn.
    assert.equal(await app.execute(() => document.querySelector('.coach-layer')), null);
    assert.equal(await headerTitle(app), 'Direct');
  });

  // A face missing from the list is looked up inside the chat screen's first layout again.
  test('the chat screen as it opens sets only the faces whose fonts the start looks up ahead', async () => {
    const shown = await app.execute(() => {
      const faces = new Set();
      for (const element of document.querySelectorAll('.app-host *')) {
        const style = getComputedStyle(element);
        const text = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
        if (text && element.getClientRects().length > 0 && style.fontFamily.startsWith('system-ui'))
          faces.add(`${style.fontSize} ${style.fontWeight}`);
      }
      return { faces: [...faces], rootPx: parseFloat(getComputedStyle(document.documentElement).fontSize) };
    });
    const ahead = new Set(FACES_AHEAD.map((f) => `${parseFloat(f.size) * shown.rootPx}px ${f.weight}`));
    assert.ok(shown.faces.length > 0);
    assert.deepEqual(
      shown.faces.filter((face) => !ahead.has(face)),
      [],
    );
  });

  test('the conversation menu: Rename in the title bar, Favorite, Export PDF and the clear dialog', async () => {
    await sendAndWait(app, 'Plan the lantern walk for Saturday');
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    assert.deepEqual(await menuItems(app), [
      EN['chat.menu.rename'],
      EN['bookmark.favorite'],
      EN['chat.menu.exportPdf'],
      EN['chat.menu.privacyReport'],
      '—',
      EN['chat.clear.menu'],
    ]);
    assert.equal(await focusedText(app), EN['chat.menu.rename']);
    await pressKeys(app, ARROW_DOWN);
    assert.equal(await focusedText(app), EN['bookmark.favorite']);
    await shootBoth(app, 'conversation-menu');
    await pressKeys(app, ESCAPE);
    assert.equal(await app.execute(() => document.querySelector('[role="menu"]')), null);
    assert.equal(await app.execute(() => document.activeElement?.getAttribute('aria-label')), EN['chat.menu.a11y']);

    // Rename: the title becomes a field; Enter keeps the new title, in the bar and the rail.
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    await clickButton(app, EN['chat.menu.rename'], '[role="menu"]');
    await waitFor('the title field', () =>
      app.execute(() => document.activeElement?.className === 'header-title-input'),
    );
    app.windowShot(join(shots(), 'rename.png'));
    // The field holds the old title selected: typing replaces it.
    await typeKeys(app, 'Lantern walk\uE007');
    await waitFor('the new title', async () => (await headerTitle(app)) === 'Lantern walk');
    await waitFor('the rail to follow', async () => (await railTitles(app)).includes('Lantern walk'));

    // Favorite, from the bookmark button; the menu then offers to remove it.
    await clickButton(app, EN['bookmark.favorite'], '.header');
    await waitFor('the favourite', () =>
      app.execute(() => document.querySelector('.header-bookmark')?.getAttribute('aria-pressed') === 'true'),
    );
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    assert.ok((await menuItems(app)).includes(EN['bookmark.unfavorite']));

    // Export PDF: the whole chat lands in Downloads.
    await clickButton(app, EN['chat.menu.exportPdf'], '[role="menu"]');
    const pdf = await waitFor('the chat PDF', () =>
      existsSync(downloads) ? readdirSync(downloads).find((f) => f.endsWith('.pdf')) : null,
    );
    assert.match(readFileSync(join(downloads, pdf)).subarray(0, 5).toString('latin1'), /^%PDF-/);
  });

  test('"Clear this conversation" asks first and deletes the kept chat', async () => {
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    await clickButton(app, EN['chat.clear.menu'], '[role="menu"]');
    const text = await dialogText(app);
    assert.ok(text.includes(EN['chat.clear.keptTitle']), text);
    assert.ok(text.includes(EN['chat.clear.note']), text);
    await shootBoth(app, 'clear-dialog');
    await clickButton(app, EN['common.cancel'], '[role="alertdialog"]');
    assert.ok((await railTitles(app)).includes('Lantern walk'));
    await clickButton(app, EN['chat.menu.a11y'], '.header');
    await clickButton(app, EN['chat.clear.menu'], '[role="menu"]');
    await clickButton(app, EN['chat.clear.deleteForever'], '[role="alertdialog"]');
    await waitFor('the chat to go', async () => !(await railTitles(app)).includes('Lantern walk'));
    assert.equal(await app.execute(() => document.querySelectorAll('.thread-msg').length), 0);
  });
  test('after three Direct chats the next empty one suggests Kloak Chat once; "Not now" puts it away', async () => {
    const nudged = () => app.execute(() => document.querySelector('.coach-card')?.textContent ?? null);
    for (let i = 0; i < 4 && (await nudged()) === null; i += 1) {
      await sendAndWait(app, `Walk number ${i + 1} past the Quillmere ponds`);
      await clickButton(app, EN['chat.newChat'], '.rail-head');
    }
    const text = await waitFor('the nudge', nudged);
    assert.ok(text.includes(EN['nudge.protected.title']), text);
    assert.ok(JSON.parse(await storageItem(app, 'orvane.protected-nudge.v1')).completedOpenChats >= 3);
    // It stands over the mode pill.
    const over = await app.execute(() => {
      const hole = document.querySelector('.coach-hole')?.getBoundingClientRect();
      const pill = document.getElementById('mode-pill')?.getBoundingClientRect();
      return Boolean(hole && pill && hole.left <= pill.left && hole.right >= pill.right);
    });
    assert.equal(over, true);
    await shootBoth(app, 'kloak-nudge');
    await clickButton(app, EN['notify.notNow'], '.coach-card');
    await waitFor('the nudge to go', async () => (await nudged()) === null);
    assert.equal(JSON.parse(await storageItem(app, 'orvane.protected-nudge.v1')).shown, true);
  });

  test('the rail: Control-click selects, the context menu and Delete act on the selection, Escape steps back', async () => {
    const walks = async () => (await railTitles(app)).filter((t) => t.startsWith('Walk number'));
    while ((await walks()).length < 4) {
      await sendAndWait(app, `Walk number ${(await walks()).length + 1} past the Quillmere ponds`);
      await clickButton(app, EN['chat.newChat'], '.rail-head');
    }
    const [first, second, third] = await walks();
    const row = (title) => `.rail-list li:has(> button .rail-item-title[data-title="${title}"])`;
    await app.execute(() =>
      document.querySelectorAll('.rail-item-title').forEach((t) => t.setAttribute('data-title', t.textContent)),
    );
    await controlClick(app, 'button.rail-link', null, row(first));
    await controlClick(app, 'button.rail-link', null, row(second));
    const selected = () =>
      app.execute(() =>
        [...document.querySelectorAll('.rail-item.selected .rail-item-title')].map((t) => t.textContent),
      );
    assert.deepEqual((await selected()).sort(), [first, second].sort());

    await rightClick(app, 'button.rail-link', null, row(first));
    assert.deepEqual(await menuItems(app), [
      EN['projects.move'],
      EN['bookmark.menu.deleteMany'].replace('{count}', '2'),
    ]);
    await shootBoth(app, 'rail-context-menu');
    await pressKeys(app, ESCAPE);
    assert.equal(await app.execute(() => document.querySelector('[role="menu"]')), null);
    assert.deepEqual((await selected()).sort(), [first, second].sort());

    // Delete on a row asks about the selection; so does Edit › Delete Chat….
    await app.execute((sel) => document.querySelector(`${sel} button.rail-link`).focus(), row(first));
    await pressKeys(app, DELETE);
    let asked = await dialogText(app);
    assert.ok(asked.includes('Delete 2 chats from this'), asked);
    app.windowShot(join(shots(), 'rail-delete-two.png'));
    await clickButton(app, EN['common.cancel'], '[role="dialog"]');
    activateMenu(app.env, 'delete-chats');
    asked = await waitFor('the menu’s delete question', () => dialogText(app));
    assert.ok(asked.includes('Delete 2 chats from this'), asked);
    await clickButton(app, EN['bookmark.deleteConfirm'], '[role="dialog"]');
    await waitFor('both chats to go', async () => {
      const left = await railTitles(app);
      return !left.includes(first) && !left.includes(second);
    });
    assert.ok((await railTitles(app)).includes(third));

    // Arrows move between rows; Escape clears a selection of more than one.
    await app.execute(() =>
      document.querySelectorAll('.rail-item-title').forEach((t) => t.setAttribute('data-title', t.textContent)),
    );
    await app.execute(() => document.querySelector('.rail-list button.rail-link[data-chat]').focus());
    const focusedRow = () => app.execute(() => document.activeElement?.querySelector('.rail-item-title')?.textContent);
    const top = await focusedRow();
    await pressKeys(app, ARROW_DOWN);
    assert.notEqual(await focusedRow(), top);
    await controlClick(app, 'button.rail-link', null, row(third));
    await pressKeys(app, CONTROL, 'a');
    assert.ok((await selected()).length >= 2);
    await pressKeys(app, ESCAPE);
    assert.deepEqual(await selected(), []);
  });

  test('the profile menu at the foot of the rail: Settings, How privacy works, Contact support, Log off', async () => {
    await clickButton(app, EN['account.title'], '.rail-foot');
    assert.deepEqual(await menuItems(app), [
      EN['settings.title'],
      EN['settings.howPrivacy'],
      EN['settings.contact'],
      '—',
      EN['web.logOff.confirm'],
    ]);
    await shootBoth(app, 'profile-menu');
    await pressKeys(app, ESCAPE);
    assert.equal(await app.execute(() => document.activeElement?.classList.contains('rail-profile')), true);
    await clickButton(app, EN['account.title'], '.rail-foot');
    await clickButton(app, EN['web.logOff.confirm'], '[role="menu"]');
    const asked = await waitFor('the log-off question', () => dialogText(app));
    assert.ok(asked.includes(EN['web.logOff.title']), asked);
    await pressKeys(app, ESCAPE);
    await waitFor('the question to close', async () => (await dialogText(app)) === null);
    await clickButton(app, EN['account.title'], '.rail-foot');
    await clickButton(app, EN['settings.title'], '[role="menu"]');
    await waitFor('the settings sheet', () => app.execute(() => document.querySelector('.settings') !== null));
    await pressKeys(app, ESCAPE);
    await waitFor('the sheet to close', () => app.execute(() => document.querySelector('.settings') === null));
  });

  test('attach: the composer’s button opens the picker, "/file" is offered, and a file alone can be sent', async () => {
    await app.session.type('textarea.composer-field', '/');
    const rows = await app.execute(() =>
      [...document.querySelectorAll('.slash-item .slash-name')].map((n) => n.textContent),
    );
    assert.equal(rows.length, 12, rows.join(' '));
    assert.ok(rows.includes('/file'));
    app.windowShot(join(shots(), 'slash-commands.png'));
    await app.session.type('textarea.composer-field', '\uE003');
    await app.execute(() => {
      globalThis.__pickerOpened = 0;
      const input = document.querySelector('input[type="file"]');
      input.click = () => {
        globalThis.__pickerOpened += 1;
      };
    });
    await clickButton(app, EN['attach.button'], '.composer');
    assert.equal(await app.execute(() => globalThis.__pickerOpened), 1);

    const file = join(mkdtempSync(join(tmpdir(), 'orvane-attach-')), 'ferry-times.txt');
    writeFileSync(file, 'The ferry leaves at nine from pier four.');
    const input = await app.session.find('input[type="file"]');
    await app.session.cmd('POST', `/element/${input}/value`, { text: file });
    await waitFor('the file card', () =>
      app.execute(() => document.querySelector('.file-list .file-name')?.title === 'ferry-times.txt'),
    );
    // A long name shows shortened on its card.
    assert.deepEqual(
      await app.execute(() => [...document.querySelectorAll('.file-list .file-card > span')].map((n) => n.textContent)),
      ['TXT', 'ferry...times.txt'],
    );
    assert.equal(
      await app.execute(() => document.querySelector('textarea.composer-field').placeholder),
      EN['attach.placeholder'],
    );
    app.windowShot(join(shots(), 'attached-file.png'));
    const before = await lastSeq(app);
    await app.session.click('.composer-send');
    const [call] = await waitFor('the send', async () => {
      const calls = await chatCallsSince(app, before);
      return calls.length === 1 ? calls : null;
    });
    // Without words of its own, the file goes with the stock ask; its name leaves cleaned.
    assert.match(lastUserContent(call), /\nAttached file: [^\n]+\.txt\nThe ferry leaves at nine from pier four\.$/);
    await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
  });

  test('the turn’s progress: the phase with the service’s caption, and the picture wait with Cancel', async () => {
    await app.standIn.set('chat', {
      statuses: [{ phase: 'searching', caption: 'Looking up ferry times' }],
      pieces: 1,
      pieceDelayMs: 4000,
    });
    await typeAndEnter(app, 'When does the last ferry leave?');
    const line = await waitFor('the progress line', () =>
      app.execute(() => {
        const p = document.querySelector('[data-role="progress"]');
        return p?.querySelector('.thread-phase-label')?.textContent === 'Researching' ? p.textContent : null;
      }),
    );
    assert.ok(line.includes('Looking up ferry times'), line);
    app.windowShot(join(shots(), 'progress-line.png'));
    await waitFor('the answer', () => app.execute(() => document.querySelector('.composer-send.stop') === null), {
      timeoutMs: 30000,
    });

    await app.standIn.set('chat', { pieces: 1, pieceDelayMs: 8000, reply: 'Here it is.' });
    await typeAndEnter(app, 'Draw a picture of a lighthouse at dusk');
    const wait = await waitFor('the picture wait', () =>
      app.execute(() => document.querySelector('[data-role="picture-wait"]')?.textContent ?? null),
    );
    assert.ok(wait.includes(EN['picture.wait.make']), wait);
    assert.equal(await app.execute(() => document.querySelector('[data-role="progress"]')), null);
    app.windowShot(join(shots(), 'picture-wait.png'));
    await clickButton(app, EN['picture.wait.cancelA11y'], '[data-role="picture-wait"]');
    await waitFor('the wait to end with its announcement', () =>
      app.execute(
        (said) => document.querySelector('[data-role="announcement"]')?.textContent === said,
        EN['picture.wait.stopped'],
      ),
    );
    await app.standIn.set('chat', {});
  });

  test('"Latest" shows while a long answer streams below the screen and goes to its end', async () => {
    const reply = Array.from({ length: 160 }, (_, i) => `Line ${i + 1} of the long answer.`).join('\n\n');
    await app.standIn.set('chat', { reply });
    await clickButton(app, EN['chat.newChat'], '.rail-head');
    await sendAndWait(app, 'Tell me everything about the ponds');
    await sendAndWait(app, 'And the lanterns?');
    // Long enough that the button is still up when a loaded machine's driver gets to click it.
    await app.standIn.set('chat', { reply, pieces: 24, pieceDelayMs: 900 });
    await typeAndEnter(app, 'And the paths between them?');
    await waitFor('"Latest"', () => app.execute(() => document.querySelector('.thread-latest') !== null), {
      timeoutMs: 20000,
    });
    app.windowShot(join(shots(), 'latest-button.png'));
    await click(app, '.thread-latest', null);
    await waitFor('the end of the thread', () =>
      app.execute(() => {
        const t = document.querySelector('.thread');
        return t.scrollHeight - t.scrollTop - t.clientHeight < t.clientHeight;
      }),
    );
    await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null), {
      timeoutMs: 30000,
    });
    assert.equal(await app.execute(() => document.querySelector('.thread-latest')), null);
    await app.standIn.set('chat', {});
  });

  test('Save in the Files picture viewer puts the picture in Downloads and says under which name', async () => {
    const made = gradientPng(160);
    await app.standIn.set('chat', { reply: `Here is the square:\n\n![Photo](data:image/png;base64,${made})` });
    await clickButton(app, EN['chat.newChat'], '.rail-head');
    await sendAndWait(app, 'Draw a tiny square of four colours');
    await app.standIn.set('chat', {});
    await clickButton(app, EN['chats.filter.files'], '.rail-filter');
    await waitFor('the picture tile', () => app.execute(() => document.querySelector('.picture-tile img') !== null), {
      timeoutMs: 15000,
    });
    await click(app, '.picture-tile', null);
    await waitFor('the picture', () => app.execute(() => document.querySelector('img.picture-full') !== null));
    await clickButton(app, EN['common.save'], '[role="dialog"]');
    const said = await waitFor('the saved note', () =>
      app.execute(() => document.querySelector('[role="dialog"] .notice.ok')?.textContent ?? null),
    );
    assert.match(said, /^Saved to Downloads as orvane( \d+)?\.png\.$/);
    const name = said.replace(/^Saved to Downloads as /, '').replace(/\.$/, '');
    assert.equal(readFileSync(join(downloads, name)).toString('base64'), made);
    app.windowShot(join(shots(), 'files-viewer-saved.png'));
    await clickButton(app, EN['common.close'], '[role="dialog"]');
    await clickButton(app, EN['chats.filter.all'], '.rail-filter');
  });

  test('the fitting follows the service’s window: a Kloak turn is clipped to 2,048 tokens, not to the default', async () => {
    const long = `Sort these notes on the ponds:\n${'The lanterns line the northern path. '.repeat(80)}`;
    const sendLong = async () => {
      const before = await lastSeq(app);
      await sendAndWait(app, long);
      const [call] = await chatCallsSince(app, before);
      return lastUserContent(call);
    };
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.standIn.set('health', { body: { ok: true, context_window: 2048, reply_reserve_tokens: 1024 } });
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    assert.equal(await headerTitle(app), 'Kloak');
    const clipped = await sendLong();
    assert.ok(clipped.length < long.length / 2, `${clipped.length} of ${long.length}`);
    assert.ok(
      await app.execute(
        (note) => [...document.querySelectorAll('.dock .notice')].some((n) => n.textContent === note),
        EN['progress.fileClipped'],
      ),
    );

    await app.standIn.set('health', {});
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    assert.equal(await sendLong(), long.trim());
  });

  test('an answer that left earlier parts out brings the fresh-chat banner', async () => {
    await app.standIn.set('chat', { done: { context_clipped: true } });
    await sendAndWait(app, 'What did we say about the first pond?');
    await app.standIn.set('chat', {});
    const banner = await waitFor('the banner', () =>
      app.execute(() => document.querySelector('.dock .banner-title')?.textContent ?? null),
    );
    assert.equal(banner, EN['banner.freshTitle']);
    app.windowShot(join(shots(), 'fresh-chat-banner.png'));
    await clickButton(app, EN['notify.notNow'], '.dock .banner');
    assert.equal(await app.execute(() => document.querySelector('.dock .banner-title')), null);
  });

  test('the follow-ups: a "::fork" card chosen by keys sends the choice; "↳" suggestions send their text', async () => {
    const fork = [
      'Two good ways to spend the evening.',
      '',
      '::fork',
      'Which walk suits the lanterns best?',
      '- The short loop by the ponds',
      '- The long path through the woods',
    ].join('\n');
    await app.standIn.set('chat', { reply: fork, done: { fork_ok: true } });
    await sendAndWait(app, 'Tell me about the evening walks');
    const card = await waitFor('the fork card', () =>
      app.execute(() => {
        const form = document.querySelector('form.fork-card');
        return (
          form && {
            question: form.querySelector('legend').textContent,
            choices: [...form.querySelectorAll('.fork-choice')].map((c) => c.textContent),
            continueOff: form.querySelector('button[type="submit"]').disabled,
            thread: document.querySelector('.thread').textContent.includes('::fork'),
          }
        );
      }),
    );
    assert.deepEqual(card, {
      question: 'Which walk suits the lanterns best?',
      choices: ['The short loop by the ponds', 'The long path through the woods'],
      continueOff: true,
      thread: false,
    });
    await showFollowUps(app);
    await shootBoth(app, 'fork-card');

    // By keys: into the group, an arrow chooses the next choice, Tab reaches Continue, Enter sends.
    const ask = [
      'The woods are quiet after dark.',
      '::ask',
      '- Would you like a packing list for the walk?',
      '- Which lantern is best for windy nights?',
    ].join('\n');
    await app.standIn.set('chat', { reply: ask });
    await app.execute(() => document.querySelector('form.fork-card input[type="radio"]').focus());
    await pressKeys(app, ARROW_DOWN);
    assert.equal(
      await app.execute(() => document.querySelector('form.fork-card input:checked')?.value),
      card.choices[1],
    );
    await pressKeys(app, TAB);
    assert.equal(await app.execute(() => document.activeElement?.textContent), EN['fork.continue']);
    const before = await lastSeq(app);
    await pressKeys(app, ENTER);
    const [call] = await waitFor('the choice to be sent', async () => {
      const calls = await chatCallsSince(app, before);
      return calls.length === 1 ? calls : null;
    });
    assert.equal(lastUserContent(call), card.choices[1]);
    await waitFor('the turn to end', () =>
      app.execute(
        () => document.querySelector('.composer-send.stop') === null && !!document.querySelector('.follow-up'),
      ),
    );
    const shown = await app.execute(() => ({
      card: document.querySelector('form.fork-card') !== null,
      suggestions: [...document.querySelectorAll('button.follow-up')].map((b) => b.textContent),
      thread: document.querySelector('.thread').textContent.includes('::ask'),
    }));
    assert.deepEqual(shown, {
      card: false,
      suggestions: ['↳Give me a packing list for the walk.', '↳Which lantern is best for windy nights?'],
      thread: false,
    });
    await showFollowUps(app);
    await shootBoth(app, 'follow-up-suggestions');

    await app.standIn.set('chat', {});
    const since = await lastSeq(app);
    await clickButton(app, `${EN['followup.a11y']}: Which lantern is best for windy nights?`);
    const [asked] = await waitFor('the suggestion to be sent', async () => {
      const calls = await chatCallsSince(app, since);
      return calls.length === 1 ? calls : null;
    });
    assert.equal(lastUserContent(asked), 'Which lantern is best for windy nights?');
    await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
  });

  test('leaving a Kloak chat with messages asks with the leave dialog; Escape keeps it', async () => {
    await typeAndEnter(app, '/direct');
    const asked = await waitFor('the leave dialog', () =>
      app.execute(() => document.querySelector('.leave-kloak-modal')?.textContent ?? null),
    );
    assert.ok(asked.includes(EN['research.leave.title']), asked);
    assert.equal(await app.execute(() => document.activeElement?.textContent), EN['research.keep']);
    await shootBoth(app, 'leave-kloak');
    await pressKeys(app, ESCAPE);
    await waitFor('the dialog to close', () =>
      app.execute(() => document.querySelector('.leave-kloak-modal') === null),
    );
    assert.equal(await headerTitle(app).then((t) => t !== null), true);
    assert.equal(await app.execute(() => document.querySelector('.composer .chip.kloak') !== null), true);
  });

  test('a photo without words in Kloak Chat: the photo sheet links "How image analysis works"', async () => {
    const file = join(mkdtempSync(join(tmpdir(), 'orvane-photo-')), 'squares.png');
    writeFileSync(file, Buffer.from(PNG_B64, 'base64'));
    const input = await app.session.find('input[type="file"]');
    await app.session.cmd('POST', `/element/${input}/value`, { text: file });
    // The photo is read on the device first, which takes its time on a busy machine.
    await waitFor(
      'the Kloak photo sheet',
      () =>
        app.execute(
          (title) => document.querySelector('#photo-dialog-title')?.textContent === title,
          EN['attach.vision.kloakTitle'],
        ),
      { timeoutMs: 90000 },
    );
    await clickButton(app, EN['privacy.analyze.howTitle'], '[role="dialog"]');
    const sheet = await waitFor('the sheet', () =>
      app.execute(() => document.querySelector('[aria-labelledby="image-analysis-title"]')?.textContent ?? null),
    );
    assert.ok(sheet.includes('In Kloak Chat, the picture stays on this device.'), sheet);
    await shootBoth(app, 'image-analysis-sheet');
    await clickButton(app, EN['common.close'], '[role="dialog"]');
    await clickButton(app, EN['attach.vision.remove'], '[role="dialog"]');
    await waitFor('the sheet to close', () =>
      app.execute(() => document.querySelector('#photo-dialog-title') === null),
    );
  });

  test('a start mode the phone set is told, and one that would weaken privacy here is only suggested', async () => {
    const notice = () => app.execute(() => document.querySelector('.sync-settings-notice')?.textContent ?? null);
    const announce = (flags) =>
      app.execute((value) => {
        localStorage.setItem('orvane.sync-announce.v1', value);
        dispatchEvent(new CustomEvent('orvane:settings-synced', { detail: { keys: ['startMode.v1'] } }));
      }, JSON.stringify(flags));
    await announce({ suggestDirect: true });
    const suggested = await waitFor('the suggestion', notice);
    assert.ok(suggested.includes(EN['sync.settings.suggestDirect']), suggested);
    assert.equal(await storageItem(app, 'orvane.default-research.v1'), '0');
    app.windowShot(join(shots(), 'sync-suggestion.png'));
    await clickButton(app, EN['sync.settings.useDirect'], '.sync-settings-notice');
    await waitFor('the suggestion to go', async () => (await notice()) === null);
    assert.equal(await storageItem(app, 'orvane.default-research.v1'), '1');

    await announce({ direct: true });
    const told = await waitFor('the notice', notice);
    assert.ok(told.includes(EN['sync.settings.direct']), told);
    app.windowShot(join(shots(), 'sync-applied.png'));
    await clickButton(app, EN['common.gotIt'], '.sync-settings-notice');
    await waitFor('the notice to go', async () => (await notice()) === null);
    assert.equal(await storageItem(app, 'orvane.sync-announce.v1'), '{}');
  });
});

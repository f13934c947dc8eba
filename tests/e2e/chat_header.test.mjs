// The chat header and the interface language in the real application against the stand-in
// service: the header's controls stay on one line and answer a click at 1180 and 1440 px, in
// Direct and Kloak Chat, in English and in German; a switch to Deutsch and back with a chat open
// draws the open chat's reply actions and its sources line in the new language at once.
// Screenshots of each land in the e2e output folder ("chat-header").
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  activateMenu,
  launchApp,
  outputDir,
  ROOT,
  typeAndEnter,
  waitFor,
  waitForChatScreen,
  waitForState,
} from './lib/harness.mjs';

const catalog = (tag) => JSON.parse(readFileSync(join(ROOT, `web/i18n/catalog/${tag}.json`), 'utf8'));
const TEXTS = { en: catalog('en'), de: catalog('de') };
const shots = () => outputDir('chat-header');
const WIDTHS = [1180, 1440];

const answers = (app) => app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);

// Sends a message and waits for its answer to end; a Kloak review that comes up is sent protected.
async function sendAndWait(app, text) {
  const before = await answers(app);
  await typeAndEnter(app, text);
  await waitFor(
    'the answer',
    async () => {
      await app.execute((label) => {
        [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === label)?.click();
      }, TEXTS.en['privacy.review.send']);
      return (await answers(app)) === before + 1;
    },
    { timeoutMs: 45000 },
  );
  await waitFor('the turn to end', () => app.execute(() => document.querySelector('.composer-send.stop') === null));
}

async function setWidth(app, width) {
  await app.session.cmd('POST', '/window/rect', { width, height: 800 });
  await waitFor(`a ${width} px wide page`, async () => (await app.execute(() => innerWidth)) === width);
}

// What is wrong with the header's controls, each named: a control that wraps, is clipped, leaves
// the header or the window, overlaps its neighbour or the title, or does not take a click at
// its centre. Empty when all is well.
const headerProblems = (app) =>
  app.execute(() => {
    const problems = [];
    const header = document.querySelector('.header').getBoundingClientRect();
    const title = document.querySelector('.header-title-text')?.getBoundingClientRect();
    const controls = [...document.querySelectorAll('.header-actions button')];
    const lines = (element) => {
      const tops = new Set();
      for (const node of element.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const rect of range.getClientRects()) tops.add(Math.round(rect.top));
      }
      return tops.size;
    };
    controls.forEach((control, k) => {
      const name = control.textContent.trim() || control.getAttribute('aria-label');
      const box = control.getBoundingClientRect();
      if (lines(control) > 1) problems.push(`${name} wraps`);
      if (control.scrollWidth > control.clientWidth + 1 || control.scrollHeight > control.clientHeight + 1)
        problems.push(`${name} is clipped`);
      if (box.top < header.top || box.bottom > header.bottom) problems.push(`${name} leaves the header`);
      if (box.left < 0 || box.right > innerWidth) problems.push(`${name} is cut at the window edge`);
      if (k > 0 && controls[k - 1].getBoundingClientRect().right > box.left) problems.push(`${name} overlaps`);
      if (k === 0 && title && title.right > box.left) problems.push(`${name} overlaps the title`);
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      if (!control.contains(hit)) problems.push(`${name} does not take a click`);
    });
    return { problems, controls: controls.map((c) => c.textContent.trim() || c.getAttribute('aria-label')) };
  });

// The same for the conversation menu's items: each one line inside the window, and taking a
// click at its centre and at its foot.
const menuProblems = (app) =>
  app.execute(() => {
    const problems = [];
    const items = [...document.querySelectorAll('.anchored-menu [role="menuitem"]')];
    for (const item of items) {
      const name = item.firstChild.textContent;
      const range = document.createRange();
      range.selectNodeContents(item.firstChild);
      if (new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1) problems.push(`${name} wraps`);
      const box = item.getBoundingClientRect();
      if (box.left < 0 || box.right > innerWidth || box.bottom > innerHeight)
        problems.push(`${name} leaves the window`);
      for (const y of [box.top + box.height / 2, box.bottom - 3])
        if (!item.contains(document.elementFromPoint(box.left + box.width / 2, y)))
          problems.push(`${name} does not take a click at ${Math.round(y - box.top)} px`);
    }
    return { problems, items: items.map((i) => i.firstChild.textContent) };
  });

// The rail's filters: one line, none of their labels cut.
const railFilterProblems = (app) =>
  app.execute(() => {
    const items = [...document.querySelectorAll('.rail-filter .seg-item')];
    const tops = new Set(items.map((i) => Math.round(i.getBoundingClientRect().top)));
    const problems = tops.size > 1 ? [`the filters take ${tops.size} lines`] : [];
    for (const item of items)
      if (item.scrollWidth > item.clientWidth + 1 || item.getClientRects().length > 1)
        problems.push(`${item.textContent} is cut`);
    return problems;
  });

const menuOpen = (app) => app.execute(() => document.querySelector('.anchored-menu') !== null);

// The header at both widths, each with a screenshot, and its menu at the wider one; the menu's
// "What left this device" opens the chat's report when clicked.
async function checkHeader(app, texts, name) {
  for (const width of WIDTHS) {
    await setWidth(app, width);
    const shown = await headerProblems(app);
    app.windowShot(join(shots(), `${name}-${width}.png`));
    assert.deepEqual(shown.problems, [], `${name} at ${width} px: ${shown.controls.join(', ')}`);
    assert.deepEqual(await railFilterProblems(app), [], `${name} rail filters at ${width} px`);
    await app.session.click('.header-menu');
    await waitFor('the conversation menu', () => menuOpen(app));
    const menu = await menuProblems(app);
    if (width === 1440) app.windowShot(join(shots(), `${name}-menu-${width}.png`));
    assert.deepEqual(menu.problems, [], `${name} menu at ${width} px`);
    assert.ok(menu.items.includes(texts['chat.menu.privacyReport']), menu.items.join(', '));
    const marked = await app.execute((label) => {
      const item = [...document.querySelectorAll('.anchored-menu [role="menuitem"]')].find(
        (i) => i.firstChild.textContent === label,
      );
      item?.setAttribute('data-e2e-report', '');
      return Boolean(item);
    }, texts['chat.menu.privacyReport']);
    assert.ok(marked);
    await app.session.click('[data-e2e-report]');
    await waitFor('the chat’s privacy report', () =>
      app.execute(
        (title) => [...document.querySelectorAll('[role="dialog"]')].some((d) => d.textContent.includes(title)),
        texts['privacyReport.chat.title'],
      ),
    );
    await app.session.click('.report-card button.or-go');
    await waitFor('the report to close', () =>
      app.execute(
        (title) => ![...document.querySelectorAll('[role="dialog"]')].some((d) => d.textContent.includes(title)),
        texts['privacyReport.chat.title'],
      ),
    );
  }
}

// Settings › General › Language, chosen by its label in the language now shown.
async function chooseLanguage(app, from, to) {
  activateMenu(app.env, 'settings');
  await waitFor('the settings pages', () =>
    app.execute(() => document.querySelectorAll('.settings-nav-item').length > 0),
  );
  await app.execute((general) => {
    [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === general).click();
    return true;
  }, from['settings.general']);
  const label = from[`settings.language.${to}`];
  await waitFor(
    `the language choice ${label}`,
    () =>
      app.execute((text) => {
        const choice = [...document.querySelectorAll('.seg.tone button')].find((b) => b.textContent === text);
        choice?.click();
        return Boolean(choice);
      }, label),
    {
      seen: () =>
        app.execute(() => `the settings show ${document.querySelector('.settings-body')?.dataset.page ?? 'no page'}`),
    },
  );
  await app.session.click('.settings-close');
  await waitFor('the settings to close', () => app.execute(() => document.querySelector('.settings') === null));
}

// The texts of the open chat that were drawn before the switch.
const openChatTexts = (app) =>
  app.execute(() => ({
    actions: [...document.querySelectorAll('.thread-msg[data-role="assistant"] .reply-action')].map((b) =>
      b.textContent.trim(),
    ),
    sources: [...document.querySelectorAll('.rich-sources-toggle')].map((b) => b.textContent.trim()),
    newChat: document.querySelector('.rail-new')?.textContent.trim(),
  }));

async function expectOpenChatIn(app, texts, replies) {
  const expected = {
    copy: texts['reply.copy'],
    speak: texts['reply.speak'],
    regenerate: texts['reply.regenerate'],
    sources: texts['reply.sources'].one.replace('{count}', '1'),
  };
  const shown = await waitFor(
    'the open chat in the new language',
    async () => {
      const now = await openChatTexts(app);
      const drawn =
        now.newChat === texts['chat.newChat'] &&
        now.sources.length === replies &&
        now.sources.every((s) => s === expected.sources) &&
        now.actions.filter((a) => a === expected.copy).length === replies;
      return drawn ? now : null;
    },
    { timeoutMs: 10000 },
  ).catch(async () => openChatTexts(app));
  assert.equal(shown.newChat, texts['chat.newChat']);
  assert.deepEqual(shown.sources, Array(replies).fill(expected.sources));
  for (const label of [expected.copy, expected.speak, expected.regenerate])
    assert.equal(shown.actions.filter((a) => a === label).length, replies, `${label} in ${shown.actions.join(', ')}`);
}

describe('the chat header and a language switch end to end', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    // Every answer names one source.
    await app.standIn.set('chat', {
      done: { sources: [{ title: 'Lantern walk guide', url: 'https://example.com/lantern-walk' }] },
    });
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  test('Direct Chat: the header fits at both widths; Deutsch and back redraws the open chat', async () => {
    await sendAndWait(
      app,
      'Please plan the lantern walk for Saturday evening and tell me what the children should bring',
    );
    await checkHeader(app, TEXTS.en, 'direct-en');
    await expectOpenChatIn(app, TEXTS.en, 1);
    // The rail's search finds a word of the title that its shortened row does not show.
    await app.session.type('.rail-search-input', 'saturday');
    const found = await waitFor('the search to keep the chat', async () => {
      const titles = await app.execute(() =>
        [...document.querySelectorAll('button.rail-link[data-chat] .rail-item-title')].map((t) => t.textContent),
      );
      return titles.length > 0 ? titles : null;
    });
    assert.match(found[0], /^Please plan the lantern walk/);
    app.windowShot(join(shots(), 'direct-search.png'));
    await app.execute(() => {
      const field = document.querySelector('.rail-search-input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return true;
    });

    await chooseLanguage(app, TEXTS.en, 'de');
    await expectOpenChatIn(app, TEXTS.de, 1);
    app.windowShot(join(shots(), 'direct-switched-de.png'));
    await checkHeader(app, TEXTS.de, 'direct-de');

    await chooseLanguage(app, TEXTS.de, 'en-US');
    await expectOpenChatIn(app, TEXTS.en, 1);
    app.windowShot(join(shots(), 'direct-switched-back-en.png'));
  });

  test('Kloak Chat: the header with its reveal toggle fits at both widths, in English and German', async () => {
    activateMenu(app.env, 'mode-kloak');
    await waitFor('Kloak Chat', () => app.execute(() => document.querySelector('.header-reveal') !== null), {
      timeoutMs: 20000,
    });
    await sendAndWait(app, 'Please look over the invoice from last March and tell me if the totals add up');
    await checkHeader(app, TEXTS.en, 'kloak-en');

    await chooseLanguage(app, TEXTS.en, 'de');
    await expectOpenChatIn(app, TEXTS.de, 1);
    assert.equal(
      await app.execute(() => document.querySelector('.header-reveal').textContent),
      TEXTS.de['privacy.reveal.hidden'],
    );
    await checkHeader(app, TEXTS.de, 'kloak-de');

    await chooseLanguage(app, TEXTS.de, 'en-US');
    await expectOpenChatIn(app, TEXTS.en, 1);
  });
});

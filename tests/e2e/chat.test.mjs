// The chat screen in the real application against the stand-in service: what leaves the device,
// what is kept and how, what the screen draws, and what reaches the clipboard and the mail
// handler. One signed-in launch serves the checks in order; a restart shows what was kept.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, lstatSync } from 'node:fs';
import { join } from 'node:path';
import {
  launchApp,
  waitFor,
  quietPeriod,
  outputDir,
  waitForState,
  waitForChatScreen,
  lastSeq,
  chatCallsSince,
  pageSummary,
} from './lib/harness.mjs';

// The key of a chat record in the chat database.
const CHAT_RECORD = /^web:\/\/\/orvane-bookmarks-v1\/[^/]+\.enc$/;
// A word that appears nowhere but in this test's chats.
const MARKER = 'Quasarmeadow';
const FIRST_TEXT = `Plan a slow walk past the ${MARKER} ponds`;
const EMAIL = 'jan.devries@example.com';
// A 2 by 2 PNG, red, green, blue and white.
const PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';
const RICH_REPLY = [
  '# Route for Saturday',
  '',
  '1. Pack water',
  '2. Walk to the lake',
  '3. Rest under the trees',
  '',
  '| Stop | Minutes |',
  '| --- | --- |',
  '| Lake | 40 |',
  '| Hill | 25 |',
  '',
  'The [trail map](https://maps.example.com/trail?day=sat) has the details.',
].join('\n');

const PYTHON_LINES = [
  'def plan(stops):',
  '    for stop in stops:',
  '        if stop.open:',
  '            print(stop.name)',
];
const INDENTED_REPLY = [
  'Here is the planner:',
  '',
  '```python',
  ...PYTHON_LINES,
  '```',
  '',
  '- Pack',
  '    - water',
  '    - a map',
  '- Walk',
].join('\n');

const lastUserContent = (call) => {
  const body = JSON.parse(call.body);
  return body.messages.filter((m) => m.role === 'user').at(-1)?.content;
};

// The thread as drawn: role and text of each message.
const thread = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.thread-msg')].map((m) => ({
      role: m.getAttribute('data-role'),
      text: m.querySelector('.thread-bubble')?.innerText.trim() ?? '',
    })),
  );

async function waitForAnswers(app, count) {
  return waitFor(
    `${count} finished answer(s)`,
    async () => {
      const shown = await thread(app);
      const busy = await app.execute(() => document.querySelector('.composer-send.stop') !== null);
      return !busy && shown.filter((m) => m.role === 'assistant').length === count ? shown : null;
    },
    { timeoutMs: 30000, seen: () => pageSummary(app) },
  );
}

// Types into the composer and presses Enter, as a person does.
async function typeAndEnter(app, text) {
  await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

// Asks in a new chat, with the stand-in answering `reply`, and waits for the answer.
async function askInNewChat(app, text, reply) {
  await clickButton(app, 'New chat', '.rail');
  await app.standIn.set('chat', { reply });
  await typeAndEnter(app, text);
  await waitForAnswers(app, 1);
  await app.standIn.set('chat', {});
}

// Clicks, with the driver's pointer, the button whose text or accessible name is `name`
// (within `scope`, the last one when there are several).
async function clickButton(app, name, scope = 'body') {
  const found = await app.execute(
    (label, within) => {
      const buttons = [...document.querySelectorAll(`${within} button`)].filter(
        (b) => b.textContent.trim() === label || b.getAttribute('aria-label') === label,
      );
      const button = buttons.at(-1);
      if (!button) return false;
      document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
      button.setAttribute('data-e2e-target', '');
      return true;
    },
    name,
    scope,
  );
  assert.ok(found, `a button "${name}"`);
  await app.session.click('[data-e2e-target]');
}

// Opens a chat from the rail by its title.
async function openFromRail(app, title) {
  const found = await app.execute((wanted) => {
    const titles = [...document.querySelectorAll('.rail .rail-item-title')].filter((t) => t.textContent === wanted);
    if (titles.length !== 1) return false;
    titles[0].closest('button').setAttribute('data-e2e-rail', '');
    return true;
  }, title);
  assert.ok(found, `one chat "${title}" in the rail`);
  await app.session.click('[data-e2e-rail]');
}

const noticeText = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.dock .notice, .dock .error-line')].map((n) => n.textContent.trim()).join('\n'),
  );

// Every value of the chat database, read in the page; none when it does not exist.
const chatFiles = (app) =>
  app.executeAsync(async () => {
    const listed = await indexedDB.databases();
    if (!listed.some((d) => d.name === 'orvane-chats')) return [];
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('orvane-chats');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    try {
      const tx = db.transaction('files', 'readonly');
      const store = tx.objectStore('files');
      const [keys, values] = await Promise.all(
        [store.getAllKeys(), store.getAll()].map(
          (request) =>
            new Promise((resolve, reject) => {
              request.onsuccess = () => resolve(request.result);
              request.onerror = () => reject(request.error);
            }),
        ),
      );
      return keys.map((key, i) => ({ key, value: values[i] }));
    } finally {
      db.close();
    }
  });

const pictureRecords = (app) =>
  app.executeAsync(async () => {
    const listed = await indexedDB.databases();
    if (!listed.some((d) => d.name === 'orvane-pictures')) return [];
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('orvane-pictures');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    try {
      const request = db.transaction('pictures', 'readonly').objectStore('pictures').getAll();
      return await new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  });

// Opens a sealed value through the native vault, as the client does.
async function unseal(app, blob, label) {
  const opened = await app.invoke('vault_open', { blob, label });
  assert.equal(opened.ok, true, `vault_open ${label}: ${JSON.stringify(opened.error)}`);
  return opened.value;
}

// The chat records of the database, opened: {path, text}.
async function openedChatRecords(app) {
  const records = [];
  for (const { key, value } of await chatFiles(app)) {
    if (!CHAT_RECORD.test(key)) continue;
    records.push({ path: key, text: await unseal(app, value, `orvane.chats.v2:${key}`) });
  }
  return records;
}

const keptChatCount = async (app) => (await chatFiles(app)).filter(({ key }) => CHAT_RECORD.test(key)).length;

// Every file under dir (symbolic links and mounts left alone) that holds the needle.
function filesHolding(dir, needles) {
  const hits = [];
  const walk = (path) => {
    let stat;
    try {
      stat = lstatSync(path);
    } catch {
      return;
    }
    if (stat.isDirectory()) {
      for (const entry of readdirSync(path)) walk(join(path, entry));
      return;
    }
    if (!stat.isFile()) return;
    const bytes = readFileSync(path);
    for (const needle of needles) if (bytes.includes(needle)) hits.push(path);
  };
  walk(dir);
  return hits;
}

async function setWidth(app, width) {
  await app.session.cmd('POST', '/window/rect', { width, height: 800 });
  await waitFor(`a ${width} px wide page`, async () => (await app.execute(() => innerWidth)) === width);
}

const layout = (app) =>
  app.execute(() => {
    const rail = document.querySelector('.rail');
    return {
      background: getComputedStyle(document.body).backgroundColor,
      railPosition: getComputedStyle(rail).position,
      railShown: getComputedStyle(rail).display !== 'none',
      railWidth: rail.getBoundingClientRect().width,
      toggleShown: getComputedStyle(document.querySelector('.header-rail-toggle')).display !== 'none',
      scrim: document.querySelector('.rail-scrim') !== null,
      paneLeft: document.querySelector('.chat-pane').getBoundingClientRect().left,
      pageScrollWidth: document.scrollingElement.scrollWidth,
      threadSideways: (() => {
        const t = document.querySelector('.thread');
        return t.scrollWidth > t.clientWidth;
      })(),
      viewportWidth: innerWidth,
    };
  });

describe('chat screen end to end', () => {
  let app;
  let directTitle;
  let directThread;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    await app.standIn.set('chat', { requestId: 'ABCDEF0123456789' });
  });
  after(async () => {
    await app?.close();
  });

  test('signed in, a typed message and Enter send one Direct chat call with the text', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    const mark = await lastSeq(app);
    await typeAndEnter(app, FIRST_TEXT);
    const shown = await waitForAnswers(app, 1);
    assert.deepEqual(shown, [
      { role: 'user', text: FIRST_TEXT },
      { role: 'assistant', text: `You said: ${FIRST_TEXT}` },
    ]);
    const calls = await chatCallsSince(app, mark);
    assert.equal(calls.length, 1);
    const body = JSON.parse(calls[0].body);
    assert.equal(body.privacy_mode, 'open_research');
    assert.equal(lastUserContent(calls[0]), FIRST_TEXT);
    assert.match(calls[0].headers.authorization ?? '', /^Bearer mat_/);
  });

  test('Copy puts the answer on the clipboard', async () => {
    // Each action takes the clicks at its own middle, none lies over another.
    const covered = await app.execute(() =>
      [...document.querySelectorAll('.thread-assistant .reply-actions button')]
        .filter((button) => {
          const r = button.getBoundingClientRect();
          return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest('button') !== button;
        })
        .map((button) => button.getAttribute('aria-label')),
    );
    assert.deepEqual(covered, []);
    await clickButton(app, 'Copy reply', '.thread-assistant');
    const answer = `You said: ${FIRST_TEXT}`;
    await waitFor('the clipboard', () => app.clipboard() === answer, { timeoutMs: 5000 }).catch(() => {});
    assert.equal(app.clipboard(), answer);
  });

  test('Report opens a mail with the reply reference and nothing of the chat', async () => {
    app.recorder.clear();
    await clickButton(app, 'More actions', '.thread-assistant');
    await clickButton(app, 'Report a problem', '.thread-assistant');
    const lines = await app.recorder.settle(1);
    assert.equal(lines.length, 1, lines.join('\n'));
    const mail = new URL(lines[0]);
    assert.equal(mail.protocol, 'mailto:');
    assert.equal(mail.pathname, 'support@orvane.app');
    assert.equal(
      decodeURIComponent(/[?&]subject=([^&]*)/.exec(mail.search)?.[1] ?? ''),
      'Orvane: problem with a reply',
    );
    const body = decodeURIComponent(/[?&]body=([^&]*)/.exec(mail.search)?.[1] ?? '');
    assert.match(body, /\r\nReference: abcdef01(\r\n|$)/);
    assert.equal(lines[0].includes(MARKER), false);
    assert.equal(body.includes(MARKER), false);
    assert.equal(body.includes('You said'), false);
  });

  test('Stop adds nothing to the thread: the question stays unanswered and the dock says "Stopped"', async () => {
    await app.standIn.set('chat', {
      requestId: 'ABCDEF0123456789',
      mode: 'stall',
      reply: 'Once upon a time',
      pieces: 1,
    });
    await typeAndEnter(app, 'Tell me a long story');
    await waitFor('the first words on screen', () =>
      app.execute(() => document.querySelector('[data-role="streaming"]')?.textContent.includes('Once') === true),
    );
    await app.session.click('.composer-send.stop');
    const shown = await waitFor('the stop to end the turn', () =>
      app.execute(() => {
        const last = [...document.querySelectorAll('.thread-msg')].at(-1);
        return document.querySelector('.composer-send.stop')
          ? null
          : { last: last?.getAttribute('data-role'), notice: document.querySelector('.dock .notice')?.textContent };
      }),
    );
    assert.deepEqual(shown, { last: 'user', notice: 'Stopped' });
    app.windowShot(join(outputDir('chat'), 'chat-stopped.png'));
  });

  test('a failed reply shows as a failure notice with no Copy or Read aloud', async () => {
    await app.standIn.set('chat', { mode: 'http', status: 500 });
    const answers = (await thread(app)).filter((m) => m.role === 'assistant').length + 1;
    await typeAndEnter(app, 'Plan a picnic');
    const shown = await waitForAnswers(app, answers);
    assert.deepEqual(shown.at(-1), { role: 'assistant', text: 'Reply didn’t come through. Send again.' });
    const actions = await app.execute(() => {
      const last = [...document.querySelectorAll('.thread-msg')].at(-1);
      return {
        ending: last.getAttribute('data-ending'),
        buttons: [...last.querySelectorAll('.reply-actions button')].map((b) => b.getAttribute('aria-label')),
      };
    });
    assert.deepEqual(actions, { ending: 'failed', buttons: ['Regenerate reply', 'More actions'] });
    app.windowShot(join(outputDir('chat'), 'chat-failed-reply.png'));
    await app.standIn.set('chat', { requestId: 'ABCDEF0123456789' });
  });

  test('an inline PNG of an answer moves to the sealed picture store; the chat record holds none', async () => {
    await app.standIn.set('chat', { reply: `Here is the square:\n\n![Photo](${PNG})` });
    await typeAndEnter(app, 'Draw a tiny square');
    const answers = (await thread(app)).filter((m) => m.role === 'assistant').length + 1;
    await waitForAnswers(app, answers);
    await app.standIn.set('chat', {});
    const records = await waitFor(
      'the chat record with the picture moved out',
      async () => {
        const opened = await openedChatRecords(app);
        return opened.length === 1 && opened[0].text.includes('orvane-made:') ? opened : null;
      },
      { timeoutMs: 15000 },
    );
    assert.equal(records[0].text.includes('data:image/'), false);
    assert.ok(records[0].text.includes(MARKER), 'the record is the first chat');
    const name = /orvane-made:(orvane-made-[0-9a-f]{32}\.png)/.exec(records[0].text)?.[1];
    assert.ok(name, records[0].text.slice(0, 400));
    const pictures = await pictureRecords(app);
    const picture = pictures.find((p) => p.name === name);
    assert.ok(picture, `picture ${name} among ${pictures.map((p) => p.name)}`);
    assert.match(picture.full, /^qxs1\./);
    assert.equal(await unseal(app, picture.full, `picture:${name}`), PNG);
  });

  test('with /health at 503 Send shows the offline note and posts nothing', async () => {
    await app.standIn.set('health', { status: 503, body: { ok: false } });
    // The probes find the service gone within their interval (an older notice is not this one).
    await waitFor(
      'the offline note',
      async () => (await noticeText(app)).includes('Can’t reach Orvane. We’ll reconnect automatically.'),
      { timeoutMs: 30000, seen: () => noticeText(app) },
    );
    const mark = await lastSeq(app);
    const before = await thread(app);
    // The send note flashes for two seconds; the page keeps every notice it showed, so a
    // slow poll cannot miss it.
    await app.execute(() => {
      globalThis.__noticesShown = [];
      const note = () => {
        for (const n of document.querySelectorAll('.dock .notice, .dock .error-line')) {
          globalThis.__noticesShown.push(n.textContent.trim());
        }
      };
      globalThis.__noticeWatch = new MutationObserver(note);
      globalThis.__noticeWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await typeAndEnter(app, 'Are you there?');
    await waitFor(
      'the send note',
      () =>
        app.execute(() =>
          globalThis.__noticesShown.some((t) => t.includes('Connect to the internet to send this message.')),
        ),
      { timeoutMs: 5000, seen: () => app.execute(() => [...new Set(globalThis.__noticesShown)].join(' | ')) },
    );
    await app.execute(() => globalThis.__noticeWatch.disconnect());
    await quietPeriod(1000); // a late send would reach the service by now
    assert.deepEqual(await chatCallsSince(app, mark), []);
    assert.deepEqual(await thread(app), before);
    // The draft is given back.
    assert.equal(await app.execute(() => document.querySelector('textarea.composer-field').value), 'Are you there?');
    await app.standIn.set('health', {});
    await waitFor('the service to be back', async () => !(await noticeText(app)).includes('Connect to the internet'), {
      timeoutMs: 30000,
    });
    await app.execute(() => {
      const field = document.querySelector('textarea.composer-field');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  });

  test('after a restart the chat is under "Today" and opens the same; the web data holds it sealed only', async () => {
    directThread = await thread(app);
    directTitle = await app.execute(() => document.querySelector('.header-title-text')?.textContent);
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);

    const today = await waitFor('the kept chat in the rail', () =>
      app.execute(() => {
        const group = [...document.querySelectorAll('.rail-group')].find(
          (g) => g.querySelector('.rail-group-title')?.textContent === 'Today',
        );
        return group ? [...group.querySelectorAll('.rail-item-title')].map((t) => t.textContent) : null;
      }),
    );
    assert.deepEqual(today, [directTitle]);
    assert.ok(directTitle.includes(MARKER), directTitle);
    await openFromRail(app, directTitle);
    const reopened = await waitFor('the chat to open', async () => {
      const shown = await thread(app);
      return shown.length === directThread.length ? shown : null;
    });
    assert.deepEqual(reopened, directThread);

    // Every value of the chat database is sealed.
    const files = await chatFiles(app);
    assert.ok(files.length >= 2, files.map((f) => f.key).join(', '));
    for (const { key, value } of files) assert.match(value, /^qxs1\./, key);

    // No file of the profile holds any text of the chat, in UTF-8 or UTF-16.
    const needles = [MARKER, 'Draw a tiny square', 'Tell me a long story'].flatMap((text) => [
      Buffer.from(text, 'utf8'),
      Buffer.from(text, 'utf16le'),
    ]);
    assert.deepEqual(filesHolding(app.profile, needles), []);
  });

  test('a reopened answer draws its picture from the sealed store', async () => {
    const src = await waitFor('the stored picture', () =>
      app.execute(() => document.querySelector('.thread-assistant .rich-image img')?.getAttribute('src') ?? null),
    );
    assert.equal(src, PNG);
  });

  test('canned markdown is drawn as heading, numbered list, table and a link that leaves for the browser', async () => {
    await askInNewChat(app, 'Plan my Saturday walk', RICH_REPLY);
    const drawn = await app.execute(() => {
      const reply = document.querySelector('.thread-assistant .rich');
      return {
        heading: [...reply.querySelectorAll('[role="heading"]')].map((h) => [
          h.getAttribute('aria-level'),
          h.textContent,
        ]),
        items: [...reply.querySelectorAll('.rich-ol')].map((p) => [p.getAttribute('data-index'), p.textContent]),
        table: [...reply.querySelectorAll('table tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
        links: [...reply.querySelectorAll('a')].map((a) => [a.textContent, a.href, a.target, a.rel]),
        markup: reply.innerHTML.includes('#') || reply.textContent.includes('|'),
      };
    });
    assert.deepEqual(drawn, {
      heading: [['1', 'Route for Saturday']],
      items: [
        ['1', '1. Pack water'],
        ['2', '2. Walk to the lake'],
        ['3', '3. Rest under the trees'],
      ],
      table: [
        ['Stop', 'Minutes'],
        ['Lake', '40'],
        ['Hill', '25'],
      ],
      links: [['trail map', 'https://maps.example.com/trail?day=sat', '_blank', 'noopener noreferrer']],
      markup: false,
    });
    app.recorder.clear();
    const before = await app.url();
    await app.session.click('.thread-assistant .rich a');
    assert.deepEqual(await app.recorder.settle(1), ['https://maps.example.com/trail?day=sat']);
    assert.equal(await app.url(), before);
  });

  test('an answer with indented Python and nested bullets shows and copies its indentation', async () => {
    await askInNewChat(app, 'Write me a walk planner', INDENTED_REPLY);
    const drawn = await app.execute(() => {
      const reply = document.querySelector('.thread-assistant .rich');
      const left = (el) => Math.round(el.getBoundingClientRect().left);
      // The code as laid out (innerText follows the drawn white space) and where each item starts.
      return {
        code: reply.querySelector('pre.rich-code')?.innerText.replace(/\n$/, ''),
        items: [...reply.querySelectorAll('.rich-li')].map((li) => [li.textContent, li.dataset.depth ?? '0', left(li)]),
      };
    });
    assert.equal(drawn.code, PYTHON_LINES.join('\n'));
    assert.deepEqual(
      drawn.items.map(([text, depth]) => [text, depth]),
      [
        ['Pack', '0'],
        ['water', '1'],
        ['a map', '1'],
        ['Walk', '0'],
      ],
    );
    const [pack, water, map, walk] = drawn.items.map(([, , x]) => x);
    assert.ok(water > pack && map === water && walk === pack, `item edges ${drawn.items.map((i) => i[2])}`);
    await app.execute(() => document.querySelector('.thread-assistant pre.rich-code')?.scrollIntoView());
    app.windowShot(join(outputDir('chat'), 'reply-indentation.png'));
    await clickButton(app, 'Copy reply', '.thread-assistant');
    await waitFor('the copied reply', () => app.clipboard() === INDENTED_REPLY, { timeoutMs: 5000 }).catch(() => {});
    assert.equal(app.clipboard(), INDENTED_REPLY);
  });

  test('Kloak: an address leaves as a placeholder, shows as a pill, then as itself; kept only on "Keep Chat"', async () => {
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    assert.equal(await app.execute(() => document.querySelector('.header-title-text')?.textContent), 'Kloak');
    const keptBefore = await keptChatCount(app);
    const mark = await lastSeq(app);
    await typeAndEnter(app, `Write to ${EMAIL} about the picnic`);
    // Review before sending lists the address as protected; sending keeps it so.
    await waitFor(
      'the review before sending',
      () =>
        app.execute(() =>
          [...document.querySelectorAll('.or-card button')].some((b) => b.textContent === 'Send protected'),
        ),
      { seen: () => pageSummary(app) },
    );
    await app.execute(() =>
      [...document.querySelectorAll('.or-card button')].find((b) => b.textContent === 'Send protected').click(),
    );
    const shown = await waitForAnswers(app, 1);

    const calls = await chatCallsSince(app, mark);
    assert.equal(calls.length, 1);
    assert.equal(lastUserContent(calls[0]), 'Write to [TOKEN_1] about the picnic');
    assert.equal(calls[0].body.includes(EMAIL), false);
    assert.deepEqual(shown, [
      { role: 'user', text: 'Write to [Kloak_1] about the picnic' },
      { role: 'assistant', text: 'You said: Write to [Kloak_1] about the picnic' },
    ]);
    assert.equal(
      await app.execute(() => document.querySelector('.thread-assistant .pii-pill')?.textContent),
      '[Kloak_1]',
    );

    await clickButton(app, 'Names hidden', '.header');
    await waitFor('the names shown', async () => (await thread(app))[1]?.text.includes(EMAIL));
    assert.deepEqual(await thread(app), [
      { role: 'user', text: `Write to ${EMAIL} about the picnic` },
      { role: 'assistant', text: `You said: Write to ${EMAIL} about the picnic` },
    ]);
    assert.equal(
      await app.execute(() => document.querySelector('.header [aria-pressed]')?.textContent),
      'Names revealed',
    );

    // Nothing kept yet, however long it waits.
    await quietPeriod(1500);
    assert.equal(await keptChatCount(app), keptBefore);
    await clickButton(app, 'Keep Chat', '.header');
    await clickButton(app, 'Keep Chat', '.or-modal');
    await waitFor('the Kloak chat to be kept', async () => (await keptChatCount(app)) === keptBefore + 1, {
      timeoutMs: 15000,
    });
    const records = await openedChatRecords(app);
    const kloak = records.find((r) => r.text.includes('[TOKEN_1]'));
    assert.ok(kloak, 'the kept Kloak record');
    // Kept means sealed: the address and the words are in no file of the profile, also once
    // the writes after the keep have landed.
    await quietPeriod(1000);
    const needles = [EMAIL, 'about the picnic'].flatMap((text) => [
      Buffer.from(text, 'utf8'),
      Buffer.from(text, 'utf16le'),
    ]);
    assert.deepEqual(filesHolding(app.profile, needles), []);
    await app.execute(() => localStorage.removeItem('orvane.default-research.v1'));
  });

  test('Kloak: an IBAN in "Review before sending" is always protected and draws its lock, light and dark', async () => {
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    await clickButton(app, 'New chat', '.rail');
    await typeAndEnter(app, 'Pay DE89 3704 0044 0532 0130 00 by Friday');
    const locked = await waitFor(
      'the review with the locked IBAN row',
      () =>
        app.execute(() => {
          const row = [...document.querySelectorAll('.or-card button[aria-pressed]')].find((b) => b.disabled);
          return row ? { lock: row.querySelector('svg.lock-mark') !== null, text: row.textContent } : null;
        }),
      { seen: () => pageSummary(app) },
    );
    assert.equal(locked.lock, true);
    assert.doesNotMatch(locked.text, /\u{1F512}/u);
    for (const theme of ['light', 'dark']) {
      await app.execute((t) => document.documentElement.setAttribute('data-theme', t), theme);
      await app.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      app.windowShot(join(outputDir('chat'), `review-lock-${theme}.png`));
    }
    await app.execute(() =>
      document
        .querySelector('[role="dialog"]')
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })),
    );
    await waitFor('the review to close', () => app.execute(() => !document.querySelector('.or-card')));
    await app.execute(() => localStorage.removeItem('orvane.default-research.v1'));
  });

  test('style: dark page, the rail a column at 768 px and over the pane at 767, nothing scrolls sideways', async () => {
    await app.execute(() => localStorage.setItem('orvane.appearance.v1', 'dark'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    await openFromRail(app, directTitle);
    await waitFor('the chat to open', async () => (await thread(app)).length === directThread.length);

    await setWidth(app, 768);
    const wide = await layout(app);
    assert.equal(wide.background, 'rgb(7, 9, 15)');
    assert.equal(wide.railPosition, 'static');
    assert.equal(wide.railShown, true);
    assert.equal(wide.toggleShown, false);
    assert.equal(wide.paneLeft, wide.railWidth);
    assert.equal(wide.pageScrollWidth, wide.viewportWidth);
    assert.equal(wide.threadSideways, false);
    app.windowShot(join(outputDir('chat'), 'chat-768.png'));

    await setWidth(app, 767);
    const narrow = await layout(app);
    assert.equal(narrow.railPosition, 'fixed');
    assert.equal(narrow.railShown, false);
    assert.equal(narrow.paneLeft, 0);
    assert.equal(narrow.pageScrollWidth, narrow.viewportWidth);
    assert.equal(narrow.threadSideways, false);
    app.windowShot(join(outputDir('chat'), 'chat-767.png'));

    // The header's toggle lays the rail over the pane; choosing a chat puts it away again.
    assert.equal(narrow.toggleShown, true);
    await app.session.click('.header-rail-toggle');
    const opened = await layout(app);
    assert.equal(opened.railShown, true);
    assert.equal(opened.scrim, true);
    assert.equal(opened.paneLeft, 0);
    assert.equal(await app.execute(() => document.activeElement?.className), 'rail-new');
    app.windowShot(join(outputDir('chat'), 'chat-767-rail.png'));
    await openFromRail(app, 'Plan my Saturday walk');
    await waitFor('the other chat', async () => (await thread(app))[0]?.text === 'Plan my Saturday walk');
    const closed = await layout(app);
    assert.equal(closed.railShown, false);
    assert.equal(closed.scrim, false);
    // Escape closes it too.
    await app.session.click('.header-rail-toggle');
    await app.session.type('.rail-new', '\uE00C');
    assert.equal((await layout(app)).railShown, false);
  });
});

// The chat-history import in the real application against the stand-in service: a ZIP dropped
// on the window opens the import on its settings page, a Direct import lists its chats, the same
// export a second time finds nothing new, a Kloak import keeps placeholders, not the details,
// and a chat the user continued on the screen stays through a newer export and the removal of
// its import. The exports are synthetic, made here.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { launchApp, waitFor, outputDir, waitForState, passGates } from './lib/harness.mjs';

const EMAIL = 'odile.marchetti@example.org';

function gptConversation(id, title, ask, updateTime = 1_700_000_100) {
  return {
    id,
    title,
    create_time: 1_700_000_000,
    update_time: updateTime,
    current_node: `${id}-b`,
    mapping: {
      [`${id}-a`]: {
        id: `${id}-a`,
        children: [`${id}-b`],
        message: {
          author: { role: 'user' },
          create_time: 1_700_000_000,
          content: { content_type: 'text', parts: [ask] },
        },
      },
      [`${id}-b`]: {
        id: `${id}-b`,
        parent: `${id}-a`,
        children: [],
        message: {
          author: { role: 'assistant' },
          create_time: 1_700_000_050,
          content: { content_type: 'text', parts: [`Answer to: ${ask}`] },
        },
      },
    },
  };
}

const exportZip = (conversations) =>
  Buffer.from(
    zipSync({ 'conversations.json': strToU8(JSON.stringify(conversations)), 'user.json': strToU8('{}') }),
  ).toString('base64');

const DIRECT = exportZip([
  gptConversation('d1', 'Sourdough starter', 'How do I feed a sourdough starter?'),
  gptConversation('d2', 'Bike gears', 'Which gear for a steep hill?'),
]);
const KLOAK = exportZip([gptConversation('k1', 'Letter to the landlord', `Write to ${EMAIL} about the heating.`)]);
const GARDEN_ASK = 'What should I plant in April?';
const GARDEN = exportZip([gptConversation('g1', 'Garden plan', GARDEN_ASK)]);
// The same conversation exported again after it changed at the other service.
const GARDEN_NEWER = exportZip([gptConversation('g1', 'Garden plan', GARDEN_ASK, 1_700_500_000)]);

async function screenReady(app) {
  await waitFor('the chat screen to be ready', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  await passGates(app);
}

// Drops a file on the window as the desktop does: a drop event carrying it.
const dropZip = (app, base64, name) =>
  app.execute(
    (data, fileName) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], fileName, { type: 'application/zip' }));
      for (const type of ['dragenter', 'dragover', 'drop'])
        globalThis.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      return true;
    },
    base64,
    name,
  );

const panelText = (app) => app.execute(() => document.querySelector('.import-panel')?.innerText ?? '');

async function clickIn(app, selector, label) {
  const found = await app.execute(
    (scope, text) => {
      const button = [...document.querySelectorAll(`${scope} button`)].find((b) => b.textContent.trim() === text);
      if (!button) return false;
      document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
      button.setAttribute('data-e2e-target', '');
      button.scrollIntoView({ block: 'center' });
      return true;
    },
    selector,
    label,
  );
  assert.ok(found, `a button "${label}"`);
  await app.session.click('[data-e2e-target]');
}

const railTitles = (app) =>
  app.execute(() => [...document.querySelectorAll('.rail .rail-item-title')].map((t) => t.textContent));

// Opens the one chat of the rail with this title, with the driver's pointer.
async function openFromRail(app, title) {
  const found = await waitFor(`one chat "${title}" in the rail`, () =>
    app.execute((wanted) => {
      const titles = [...document.querySelectorAll('.rail .rail-item-title')].filter((t) => t.textContent === wanted);
      if (titles.length !== 1) return false;
      document.querySelectorAll('[data-e2e-rail]').forEach((b) => b.removeAttribute('data-e2e-rail'));
      titles[0].closest('button').setAttribute('data-e2e-rail', '');
      return true;
    }, title),
  );
  assert.ok(found);
  await app.session.click('[data-e2e-rail]');
}

// The thread's messages as drawn, once the composer is not busy.
const settledThread = (app, count) =>
  waitFor(
    `a thread of ${count} messages`,
    () =>
      app.execute((wanted) => {
        if (document.querySelector('.composer-send.stop')) return null;
        const shown = [...document.querySelectorAll('.thread-msg')].map((m) => ({
          role: m.getAttribute('data-role'),
          text: m.querySelector('.thread-bubble')?.innerText.trim() ?? '',
        }));
        return shown.length === wanted ? shown : null;
      }, count),
    { timeoutMs: 45000 },
  );

async function importDirect(app, base64, name, count, expect = []) {
  await dropZip(app, base64, name);
  const preview = await waitFor('the preview', async () => {
    const text = await panelText(app);
    return text.includes(`Found ${count} chat`) ? text : null;
  });
  for (const line of expect) assert.ok(preview.includes(line), `"${line}" in ${preview}`);
  await app.execute(() => document.querySelector('.import-panel input[value="direct"]')?.click());
  await clickIn(app, '.import-panel', `Import ${count} chat${count === 1 ? '' : 's'}`);
  await waitFor('the import to finish', async () => ((await panelText(app)).includes('imported.') ? true : null), {
    timeoutMs: 30000,
  });
}

describe('chat-history import', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('a dropped export opens research_mode, is imported as written, and a second time finds nothing new', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await screenReady(app);

    await dropZip(app, DIRECT, 'chatgpt-export.zip');
    await waitFor('the import page', () =>
      app.execute(() => Boolean(document.querySelector('.settings-body[data-page="research_mode"] .import-panel'))),
    );
    // Settings opens with the import in view, not at the top of its page.
    await waitFor('the import in view', () =>
      app.execute(() => {
        const top = document.querySelector('.import-panel').getBoundingClientRect().top;
        return top >= 0 && top < innerHeight - 80;
      }),
    );
    const found = await waitFor('the preview', async () =>
      (await panelText(app)).includes('Found 2 chats') ? true : null,
    );
    assert.ok(found);
    await clickIn(app, '.import-panel', 'Import 2 chats');
    await waitFor(
      'the import to finish',
      async () => ((await panelText(app)).includes('2 chats imported.') ? true : null),
      { timeoutMs: 30000, seen: async () => ({ panel: await panelText(app) }) },
    );
    app.windowShot(join(outputDir('import'), 'import-done.png'));
    const titles = await waitFor('the imported chats in the rail', async () => {
      const shown = await railTitles(app);
      return shown.includes('Sourdough starter') && shown.includes('Bike gears') ? shown : null;
    });
    assert.ok(titles);

    await dropZip(app, DIRECT, 'chatgpt-export.zip');
    await waitFor('nothing new', async () =>
      (await panelText(app)).includes('Nothing new to import: every chat in these files is already here.')
        ? true
        : null,
    );
    const offered = await app.execute(() =>
      [...document.querySelectorAll('.import-panel button')].some((b) => b.textContent.startsWith('Import ')),
    );
    assert.equal(offered, false);
  });

  test('a Kloak import stores placeholders in place of the details', async () => {
    await dropZip(app, KLOAK, 'chatgpt-export-2.zip');
    await waitFor('the preview', async () => ((await panelText(app)).includes('Found 1 chat') ? true : null));
    await app.execute(() => document.querySelector('.import-panel input[value="kloak"]').click());
    await clickIn(app, '.import-panel', 'Import 1 chat');
    await waitFor(
      'the import to finish',
      async () => ((await panelText(app)).includes('1 chat imported.') ? true : null),
      {
        timeoutMs: 30000,
        seen: () => panelText(app),
      },
    );
    await clickIn(app, '.import-panel', 'Open chats');
    const opened = await waitFor('the Kloak chat in the rail', () =>
      app.execute(() => {
        const item = [...document.querySelectorAll('.rail .rail-item-title')].find((t) =>
          t.textContent.includes('Letter'),
        );
        if (!item) return false;
        item.closest('button').click();
        return true;
      }),
    );
    assert.ok(opened);
    // The thread as drawn: the answer repeats the address, so it shows a placeholder pill.
    const drawn = await waitFor('the masked messages', () =>
      app.execute(() => {
        const bubbles = [...document.querySelectorAll('.thread-msg .thread-bubble')];
        if (bubbles.length < 2) return null;
        return {
          text: bubbles.map((b) => b.innerText).join('\n'),
          pills: document.querySelectorAll('.thread-msg[data-role="assistant"] .pii-pill').length,
        };
      }),
    );
    assert.equal(drawn.text.includes(EMAIL), false, drawn.text);
    assert.ok(drawn.pills >= 1, `the e-mail is drawn as a placeholder: ${drawn.text}`);
    app.windowShot(join(outputDir('import'), 'import-kloak.png'));
  });

  test('a chat continued on the screen stays through a newer export, and its import then offers no removal', async () => {
    await importDirect(app, GARDEN, 'chatgpt-garden.zip', 1);
    await clickIn(app, '.import-panel', 'Open chats');
    await openFromRail(app, 'Garden plan');
    await settledThread(app, 2);
    await app.session.type('textarea.composer-field', 'And which of them in the shade?');
    await app.session.type('textarea.composer-field', '\uE007');
    const continued = await settledThread(app, 4);
    assert.equal(continued[2].text, 'And which of them in the shade?');

    // The newer export is added beside the continued chat, which keeps the user's turn.
    await importDirect(app, GARDEN_NEWER, 'chatgpt-garden-later.zip', 1, [
      '1 chat you continued comes in again as a newer copy.',
    ]);
    const both = await waitFor('both copies in the rail', async () => {
      const titles = await railTitles(app);
      return titles.includes('Garden plan') && titles.includes('Garden plan (from ChatGPT, newer)') ? titles : null;
    });
    assert.equal(both.filter((t) => t === 'Garden plan').length, 1);
    app.windowShot(join(outputDir('import'), 'import-newer-copy.png'));

    // The import the continued chat came from has nothing left to remove: it offers no removal,
    // while the others still do.
    const runs = await waitFor('the four imports listed', () =>
      app.execute(() => {
        const rows = [...document.querySelectorAll('.import-panel .import-run')];
        return rows.length === 4
          ? rows.map((r) => ({ text: r.querySelector('span').textContent, remove: r.querySelector('button') !== null }))
          : null;
      }),
    );
    assert.match(runs[1].text, /^ChatGPT, .*: 1 chat$/);
    assert.equal(runs[1].remove, false);
    assert.ok(runs.some((r) => r.remove));
    app.windowShot(join(outputDir('import'), 'import-nothing-to-remove.png'));

    // From the store after a reload: the continued chat with its four messages, and the copy.
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await screenReady(app);
    await openFromRail(app, 'Garden plan');
    const kept = await settledThread(app, 4);
    assert.deepEqual(
      kept.map((m) => m.role),
      ['user', 'assistant', 'user', 'assistant'],
    );
    assert.equal(kept[0].text, GARDEN_ASK);
    assert.equal(kept[2].text, 'And which of them in the shade?');
    assert.ok((await railTitles(app)).includes('Garden plan (from ChatGPT, newer)'));
  });
});

// Device sync in the real application against the stand-in service: the scripted phone scans
// the pairing code from the window (a screenshot read by zbarimg), links this computer, receives
// its kept chat end to end encrypted, and deletes it, which closes it here with a notice. A second
// computer catches up on a welcome of three chats and takes the phone's settings; its keyring
// losing the vault key shows on the sync card.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  launchApp,
  waitFor,
  outputDir,
  waitForState,
  ROOT,
  passGates,
  activateMenu,
  scaled,
  pageSummary,
} from './lib/harness.mjs';
import { createPhone } from '../sync-peer/phone.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
// The English a key shows on the desktop: its desktop variant when it has one.
const shown = (key) => EN[`${key}.mac`] ?? EN[key];
const MARKER = 'Lindenpolder';
const TEXT = `Which ferry leaves for ${MARKER} first?`;

// Clicks the button whose text or accessible name is `label`, the last one when there are several.
async function clickButton(app, label) {
  const found = await app.execute((wanted) => {
    const button = [...document.querySelectorAll('button')]
      .filter((b) => b.textContent.trim() === wanted || b.getAttribute('aria-label') === wanted)
      .at(-1);
    if (!button) return false;
    document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
    button.setAttribute('data-e2e-target', '');
    return true;
  }, label);
  assert.ok(found, `a button "${label}"`);
  await app.session.click('[data-e2e-target]');
}

// The pairing text of the QR code on screen, read from a shot of the window.
async function scanPairing(app, file) {
  return waitFor(
    'a readable pairing code',
    () => {
      app.windowShot(file);
      const r = spawnSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', file], {
        encoding: 'utf8',
        timeout: scaled(10000),
      });
      const text = r.stdout.trim();
      return text.startsWith('QXS1:') ? text : null;
    },
    { timeoutMs: 20000, intervalMs: 500 },
  );
}

const rail = (app) =>
  app.execute(() => [...document.querySelectorAll('.rail .rail-item-title')].map((t) => t.textContent));

// Signs in, passes the first-use gates and opens the sync card.
async function openSyncCard(app, { signIn }) {
  if (signIn) {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
  }
  await waitForState(app, 'open', 45000);
  await waitFor('the chat screen to be ready', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  await passGates(app);
  activateMenu(app.env, 'import-chats');
  await waitFor('the sync card', () => app.execute(() => Boolean(document.querySelector('.sync-card'))));
}

// Waits until the sync card shows `key`'s text, and says what it showed when it never does.
const cardShows = (app, what, key, timeoutMs = 45000) =>
  waitFor(
    what,
    () =>
      app.execute((wanted) => document.querySelector('.sync-card')?.innerText.includes(wanted) ?? false, shown(key)),
    { timeoutMs },
  ).catch(async (error) => {
    throw new Error(`${error.message}: ${await app.execute(() => document.querySelector('.sync-card')?.innerText)}`);
  });

async function closeSettings(app) {
  await app.session.type('.settings', '\uE00C');
  await waitFor(
    'the sheet to close',
    async () => !(await app.execute(() => Boolean(document.querySelector('.settings')))),
  );
}

// Starts linking on the open card and hands the code on screen to the phone.
async function linkPhone(app, phone, file, options) {
  await cardShows(app, 'the sync card offering a link', 'sync.web.link');
  await clickButton(app, shown('sync.web.link'));
  await clickButton(app, shown('sync.web.linkConfirm'));
  await waitFor('the QR code', () => app.execute(() => Boolean(document.querySelector('.sync-qr img'))));
  return phone.link(await scanPairing(app, file), options);
}

// A chat record as the phone keeps it.
function phoneChat({ title, text, mode = 'open_research' }) {
  const id = randomUUID();
  const at = new Date().toISOString();
  const messages = [{ role: 'user', content: text }];
  return {
    version: 1,
    meta: { id, title, createdAt: at, updatedAt: at, conversationMode: mode, kind: 'chat' },
    snapshot: {
      v: 1,
      conversationId: id,
      mappings: [],
      wireHistory: messages,
      displayHistory: messages,
      viewMode: 'protected',
      extraNonRehydratable: [],
      conversationMode: mode,
      bookmarkId: id,
    },
  };
}

const run = (app, args) =>
  spawnSync(args[0], args.slice(1), { env: app.env, encoding: 'utf8', timeout: scaled(10000) });

describe('device sync end to end', () => {
  let app;
  let phone;
  let macId;
  let kloakId;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    phone = await createPhone({ baseUrl: app.standIn.baseUrl, caPath: app.standIn.caPath });
  });
  after(async () => {
    await app?.close();
  });

  test('the phone scans the code on screen and links this computer', async () => {
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    await passGates(app);

    activateMenu(app.env, 'import-chats');
    const cardText = await waitFor('the sync card offering a link', () =>
      app.execute((label) => {
        const card = document.querySelector('.sync-card');
        return card?.innerText.includes(label) ? card.innerText : null;
      }, shown('sync.web.link')),
    ).catch(async (error) => {
      const shown = await app.execute(() => document.querySelector('.sync-card')?.innerText ?? 'no card');
      throw new Error(`${error.message}: ${shown}`);
    });
    assert.ok(cardText);
    await clickButton(app, shown('sync.web.link'));
    await clickButton(app, shown('sync.web.linkConfirm'));
    await waitFor('the QR code', () => app.execute(() => Boolean(document.querySelector('.sync-qr img'))));

    const pairing = await scanPairing(app, join(outputDir('sync'), 'pairing.png'));
    assert.match(pairing, /:mac$/);
    const mac = await phone.link(pairing);
    macId = mac.id;

    // The dialog closes once the phone's welcome is applied; the card lists both devices.
    const devices = await waitFor(
      'two linked devices',
      async () => {
        const rows = await app.execute(() =>
          document.querySelector('.sync-qr')
            ? []
            : [...document.querySelectorAll('.sync-device')].map((d) => d.innerText),
        );
        return rows.length === 2 ? rows : null;
      },
      { timeoutMs: 45000 },
    );
    assert.ok(
      devices.some((d) => d.includes(shown('sync.thisDevice'))),
      devices.join(' | '),
    );
    app.windowShot(join(outputDir('sync'), 'linked.png'));
    await app.session.type('.settings', '\uE00C');
    await waitFor(
      'the sheet to close',
      async () => !(await app.execute(() => Boolean(document.querySelector('.settings')))),
    );
  });

  test('a kept chat reaches the phone sealed; deleted there, it closes here with a notice', async () => {
    await app.session.type('textarea.composer-field', TEXT);
    await app.session.type('textarea.composer-field', '\uE007');
    await waitFor('the chat in the rail', async () => (await rail(app)).length === 1, { timeoutMs: 30000 });

    const got = await waitFor(
      'the chat at the phone',
      async () => {
        const pulled = await phone.pull();
        return pulled.find((g) => g.change.t === 'chat') ?? null;
      },
      { timeoutMs: 30000, intervalMs: 1000 },
    );
    assert.equal(got.change.masked, false);
    assert.ok(JSON.stringify(got.change.rec).includes(MARKER));
    const chatId = got.change.rec.meta.id;
    // Nothing readable crosses the service: every envelope it holds is opaque bytes.
    const relayed = (await app.standIn.requests()).filter((r) => r.path === '/v1/sync/send');
    assert.ok(relayed.length > 0);
    assert.ok(relayed.every((r) => !String(r.body).includes(MARKER)));

    await phone.send(macId, { t: 'del', id: chatId, at: Date.now() });
    const notice = await waitFor(
      'the deleted-elsewhere notice',
      () => app.execute(() => document.querySelector('.notice[role="status"]')?.textContent ?? null),
      { timeoutMs: 45000 },
    );
    assert.equal(notice, shown('sync.deletedElsewhere'));
    app.windowShot(join(outputDir('sync'), 'deleted-elsewhere.png'));
    assert.deepEqual(await rail(app), []);
    assert.equal(await app.execute(() => document.querySelectorAll('.thread-msg').length), 0);
  });
  test('a kept Kloak chat reaches the phone masked; signed calls carry the bearer and no cookie', async () => {
    const EMAIL = 'maren.lindqvist@example.org';
    const CARD = '4111 1111 1111 1111';
    activateMenu(app.env, 'mode-kloak');
    await waitFor('Kloak Chat', () =>
      app.execute(() => document.querySelector('.header-title-text')?.textContent === 'Kloak'),
    );
    await app.session.type('textarea.composer-field', `Mail ${EMAIL} that card ${CARD} is blocked`);
    await app.session.type('textarea.composer-field', '\uE007');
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
    await waitFor(
      'the answer',
      () =>
        app.execute(
          () =>
            document.querySelectorAll('.thread-msg[data-role="assistant"]').length === 1 &&
            document.querySelector('.composer-send.stop') === null,
        ),
      { timeoutMs: 30000 },
    );
    await clickButton(app, shown('chats.keep.confirm'));
    await clickButton(app, shown('chats.keep.confirm'));

    const got = await waitFor(
      'the masked copy at the phone',
      async () => (await phone.pull()).find((g) => g.change.t === 'chat' && g.change.masked) ?? null,
      { timeoutMs: 30000, intervalMs: 1000 },
    );
    kloakId = got.change.rec.meta.id;
    const copy = JSON.stringify(got.change.rec);
    assert.ok(!copy.includes(EMAIL) && !copy.includes(CARD) && !copy.includes(CARD.replaceAll(' ', '')), copy);

    // Every call the stand-in could check verified, each with the bearer and without a cookie.
    const signed = (await app.standIn.requests()).filter((r) => r.sync && r.headers['x-orvane-sync']);
    assert.ok(signed.length > 0);
    for (const call of signed) {
      assert.equal(call.sync.verified, true, call.path);
      assert.match(call.headers.authorization ?? '', /^Bearer /, call.path);
      assert.equal(call.headers.cookie, undefined, call.path);
    }
  });

  test('"Delete Chat…" deletes the open chat; the phone hears "del", sent again after a forced 401', async () => {
    await app.standIn.fault({ path: '/v1/sync/send', status: 401, times: 1 });
    activateMenu(app.env, 'delete-chats');
    await waitFor(
      'the delete confirmation',
      () =>
        app.execute(
          (body) => document.querySelector('[role="dialog"]')?.textContent.includes(body) ?? false,
          EN['bookmark.deleteOpenBody.web'].replace('{device}', 'computer'),
        ),
      { seen: () => pageSummary(app) },
    );
    await clickButton(app, shown('bookmark.deleteConfirm'));
    await waitFor('the rail to be empty', async () => (await rail(app)).length === 0, { timeoutMs: 30000 });

    const got = await waitFor(
      'the deletion at the phone',
      async () => (await phone.pull()).find((g) => g.change.t === 'del') ?? null,
      { timeoutMs: 45000, intervalMs: 1000 },
    );
    assert.equal(got.change.id, kloakId);
    assert.equal(typeof got.change.at, 'number');

    // The refused send went again with a fresh token and the same signed header.
    const calls = await app.standIn.requests();
    const refused = calls.findIndex((r) => r.path === '/v1/sync/send' && !r.sync);
    assert.ok(refused >= 0, 'the forced 401');
    const later = calls.slice(refused + 1);
    const refreshed = later.findIndex((r) => r.path === '/v1/mac/refresh');
    assert.ok(refreshed >= 0, 'a token refresh after the 401');
    const retried = later
      .slice(refreshed + 1)
      .find(
        (r) => r.path === '/v1/sync/send' && r.headers['x-orvane-sync'] === calls[refused].headers['x-orvane-sync'],
      );
    assert.ok(retried, 'the same signed send after the refresh');
    assert.equal(retried.sync.verified, true);
    assert.notEqual(retried.headers.authorization, calls[refused].headers.authorization);
  });

  test('after a restart sync is unlocked without linking again, its state sealed', async () => {
    await app.restart();
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    await passGates(app);
    activateMenu(app.env, 'import-chats');
    // Linked: the device list and Unlink, never the link offer.
    await waitFor(
      'sync on, with no link offered',
      () =>
        app.execute(
          (devices, unlink, link) => {
            const text = document.querySelector('.sync-card')?.innerText ?? '';
            return text.includes(devices) && text.includes(unlink) && !text.includes(link);
          },
          shown('sync.devices'),
          shown('sync.web.unlink'),
          shown('sync.web.link'),
        ),
      { timeoutMs: 30000 },
    ).catch(async (e) => {
      throw new Error(`${e.message}: ${await app.execute(() => document.querySelector('.sync-card')?.innerText)}`);
    });
    const state = await app.executeAsync(async () => {
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('orvane-sync');
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      try {
        const request = db.transaction('kv', 'readonly').objectStore('kv').get('state');
        return await new Promise((resolve) => {
          request.onsuccess = () => resolve(request.result);
        });
      } finally {
        db.close();
      }
    });
    assert.match(String(state), /^qxh1\./);
    app.windowShot(join(outputDir('sync'), 'after-restart.png'));
  });

  test('a 403 from the service goes back to linking', async () => {
    await app.standIn.set(`sync.fault.${macId}`, { forbidNext: true });
    await cardShows(app, 'the link offer again', 'sync.web.link', 90000);
    const text = await app.execute(() => document.querySelector('.sync-card').innerText);
    assert.ok(!text.includes(shown('sync.web.unlink')), text);
  });
});

describe('device sync catching up on a second computer', () => {
  let app;
  let phone;
  const direct = phoneChat({ title: 'Harbour timetable', text: 'When does the harbour ferry run?' });
  const masked = phoneChat({ title: 'Letter to [TOKEN_1]', text: 'Draft a letter to [TOKEN_1]', mode: 'protected' });
  const big = phoneChat({ title: 'Long notes', text: 'x'.repeat(199_000) });
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    phone = await createPhone({ baseUrl: app.standIn.baseUrl, caPath: app.standIn.caPath });
  });
  after(async () => {
    await app?.close();
  });

  test('a welcome of three chats, one in reversed parts with a duplicate, catches up; the masked copy is read-only', async () => {
    await openSyncCard(app, { signIn: true });
    // Kloak is this computer's own start mode before the phone's settings come.
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    const mac = await linkPhone(app, phone, join(outputDir('sync'), 'pairing-second.png'), { chats: 3 });
    await phone.send(mac.id, { t: 'chat', rec: direct, masked: false });
    await phone.send(mac.id, { t: 'chat', rec: masked, masked: true });
    const pieces = await phone.send(
      mac.id,
      { t: 'chat', rec: big, masked: false },
      { order: (items) => [...items].reverse().concat([items[1]]) },
    );
    assert.equal(pieces, 4);
    await phone.send(mac.id, {
      t: 'set',
      s: [
        { k: 'persona.v1', v: 'coach', at: Date.now(), d: phone.id },
        { k: 'startMode.v1', v: 'direct', at: Date.now(), d: phone.id },
      ],
    });

    await cardShows(app, 'the catch-up to finish', 'sync.web.caughtUp', 90000);
    app.windowShot(join(outputDir('sync'), 'caught-up.png'));
    await closeSettings(app);
    await waitFor('the three chats in the rail', async () => (await rail(app)).length === 3, { timeoutMs: 30000 });
    assert.deepEqual((await rail(app)).sort(), [big.meta.title, direct.meta.title, masked.meta.title].sort());

    await app.execute((title) => {
      const row = [...document.querySelectorAll('.rail .rail-link')].find(
        (b) => b.querySelector('.rail-item-title')?.textContent === title,
      );
      row.click();
    }, big.meta.title);
    await waitFor('the long chat open', () =>
      app.execute(() => document.querySelector('.thread-msg')?.textContent.includes('x'.repeat(1000)) ?? false),
    );
    assert.equal(
      await app.execute(() => document.querySelector('.thread-msg').textContent.match(/x{1000,}/)[0].length),
      199_000,
    );

    await app.execute((title) => {
      const row = [...document.querySelectorAll('.rail .rail-link')].find(
        (b) => b.querySelector('.rail-item-title')?.textContent === title,
      );
      row.click();
    }, masked.meta.title);
    await waitFor('the masked copy open', () =>
      app.execute(() => document.querySelector('.thread-msg')?.textContent.includes('Draft a letter') ?? false),
    );
    await app.session.type('textarea.composer-field', 'One more line');
    await app.session.type('textarea.composer-field', '\uE007');
    await waitFor('the read-only refusal', () =>
      app.execute((text) => document.body.innerText.includes(text), shown('send.readOnly')),
    );
    assert.equal(await app.execute(() => document.querySelectorAll('.thread-msg').length), 1);
  });

  test("the phone's persona applies; its start mode Direct, where Kloak was chosen, is only suggested", async () => {
    const prefs = await app.execute(() => ({
      persona: localStorage.getItem('orvane.persona.v1'),
      start: localStorage.getItem('orvane.default-research.v1'),
      notices: JSON.parse(localStorage.getItem('orvane.sync-announce.v1') ?? '{}'),
    }));
    assert.deepEqual(prefs, { persona: 'coach', start: '0', notices: { suggestDirect: true } });
  });

  test('the keyring losing "vault-key" shows that the old link no longer opens', async () => {
    const cleared = run(app, ['secret-tool', 'clear', 'service', 'app.orvane.desktop', 'account', 'vault-key']);
    assert.equal(cleared.status, 0, cleared.stderr);
    await app.restart();
    await openSyncCard(app, { signIn: false });
    await cardShows(app, 'the lost-key note', 'sync.web.keychainLost');
    await cardShows(app, 'the link offer', 'sync.web.link');
    app.windowShot(join(outputDir('sync'), 'keychain-lost.png'));
  });
});

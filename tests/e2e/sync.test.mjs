// Device sync in the real application against the stand-in service: the scripted phone scans
// the pairing code from the window (a screenshot read by zbarimg), links this computer, receives
// its kept chat end to end encrypted, and deletes it, which closes it here with a notice.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, waitFor, outputDir, waitForState, ROOT, passGates, activateMenu } from './lib/harness.mjs';
import { createPhone } from '../sync-peer/phone.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
// The English a key shows on the desktop: its desktop variant when it has one.
const shown = (key) => EN[`${key}.mac`] ?? EN[key];
const MARKER = 'Lindenpolder';
const TEXT = `Which ferry leaves for ${MARKER} first?`;

// Clicks the button whose text is `label`, the last one when there are several.
async function clickButton(app, label) {
  const found = await app.execute((wanted) => {
    const button = [...document.querySelectorAll('button')].filter((b) => b.textContent.trim() === wanted).at(-1);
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
        timeout: 10000,
      });
      const text = r.stdout.trim();
      return text.startsWith('QXS1:') ? text : null;
    },
    { timeoutMs: 20000, intervalMs: 500 },
  );
}

const rail = (app) =>
  app.execute(() => [...document.querySelectorAll('.rail .rail-item-title')].map((t) => t.textContent));

describe('device sync end to end', () => {
  let app;
  let phone;
  let macId;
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
      app.execute(() => document.querySelector('.header-title-text')?.textContent === 'Kloak Chat'),
    );
    await app.session.type('textarea.composer-field', `Mail ${EMAIL} that card ${CARD} is blocked`);
    await app.session.type('textarea.composer-field', '\uE007');
    await waitFor('the review before sending', () =>
      app.execute(() =>
        [...document.querySelectorAll('.or-card button')].some((b) => b.textContent === 'Send protected'),
      ),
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
});

// Reading a long file in full, in the real application against the stand-in service: a file
// over the limit is refused before any job call, a long one is offered, read as a document job
// and saved as a review chat, and a question about it is answered in the thread from the review;
// in German, a file that cannot be read and a review the service gave up on say why in German.
// One signed-in launch.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, waitFor, outputDir, waitForState, passGates, ROOT } from './lib/harness.mjs';

const GERMAN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/de.json'), 'utf8'));

const PAGE_ORIGIN = 'orvane://localhost';
const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

// Picks a file through the composer's file field.
const pickFile = (app, name, text, type = 'text/plain') =>
  app.execute(
    (fileName, body, mime) => {
      const field = document.querySelector('.chat-screen input[type="file"]');
      const files = new DataTransfer();
      files.items.add(new File([body], fileName, { type: mime }));
      field.files = files.files;
      field.dispatchEvent(new Event('change', { bubbles: true }));
    },
    name,
    text,
    type,
  );

// Attaches a text file through the composer's file field, as a pick would.
async function attachText(app, name, text) {
  await pickFile(app, name, text);
  await waitFor('the file card', () =>
    app.execute(
      // The card may show the name shortened; its title holds it whole.
      (fileName) => [...document.querySelectorAll('.file-list .file-name')].some((n) => n.title === fileName),
      name,
    ),
  );
}

// A refused send gives its draft back; the same ask is then sent as it stands.
async function send(app, text) {
  const draft = await app.execute(() => document.querySelector('textarea.composer-field')?.value ?? '');
  if (draft !== text) await app.session.type('textarea.composer-field', text);
  await app.session.type('textarea.composer-field', '\uE007');
}

const dialogTitle = (app) =>
  app.execute(
    () =>
      document.querySelector('.or-modal [role="dialog"] h2, .or-modal [role="alertdialog"] h2')?.textContent ?? null,
  );

// The Kloak review before sending: how many of its pills are drawn.
const reviewPills = (app) => app.execute(() => document.querySelectorAll('[role="dialog"] .chip.kloak').length);

// The thread's turns as drawn.
const thread = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.thread-msg[data-role="user"], .thread-msg[data-role="assistant"]')].map((m) => ({
      role: m.getAttribute('data-role'),
      text: m.textContent.trim(),
    })),
  );

const jobCalls = async (app) =>
  (await app.standIn.requests()).filter(
    (r) => r.path.startsWith('/v1/document-jobs') && r.headers.origin === PAGE_ORIGIN,
  );

const clause = (i) => `Clause ${i} obliges the supplier to deliver batch ${i} within thirty days.`;
const fileOf = (chars, middle = '') => {
  const parts = [];
  for (let i = 0, n = 0; n < chars / 2; i += 1) {
    parts.push(clause(i));
    n += clause(i).length + 2;
  }
  const half = parts.join('\n\n');
  return `${half}\n\n${middle}\n\n${half}`.slice(0, chars);
};

describe('deep document review end to end', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    await passGates(app);
  });
  after(async () => {
    await app?.close();
  });

  test('the page can ask how much room it has, beyond 1 GiB, and is told it cannot persist', async () => {
    const storage = await app.execute(async () => {
      const estimate = await navigator.storage.estimate();
      return { quota: estimate.quota ?? 0, persisted: await navigator.storage.persist() };
    });
    assert.equal(storage.persisted, false);
    assert.ok(storage.quota > 1024 ** 3, `quota ${storage.quota}`);
  });

  test('60,000 characters give "Choose a shorter section" and no job call', async () => {
    await attachText(app, 'long-contract.txt', fileOf(60_000));
    await send(app, 'Review this thoroughly');
    await waitFor('the size dialog', async () => (await dialogTitle(app)) === 'Choose a shorter section');
    const body = await app.execute(() => document.querySelector('.or-modal .or-note')?.textContent ?? '');
    assert.match(body, /60k characters\. Nothing was processed or charged\./);
    app.windowShot(join(outputDir('deep_review'), 'too-large.png'));
    assert.deepEqual(await jobCalls(app), []);
    await app.execute(() => document.querySelector('.or-modal .or-go').click());
    await waitFor('the dialog to close', async () => (await dialogTitle(app)) === null);
  });

  test('a 30,000-character file is offered, read as a job uploaded once, and saved as a review chat', async () => {
    await app.execute(() => {
      const remove = document.querySelector('.file-list .file-remove');
      if (remove) remove.click();
    });
    await attachText(
      app,
      'Supply_Agreement.txt',
      fileOf(30_000, 'Card 4111 1111 1111 1111, mail ana.silva@example.com.'),
    );
    await send(app, 'Review this thoroughly');
    await waitFor('the offer', async () => (await dialogTitle(app)) === 'Read the whole file?');
    await app.execute(() =>
      [...document.querySelectorAll('.or-modal button')].find((b) => b.textContent === 'Read the whole file').click(),
    );
    // The ask enters the thread as a usual turn; in Kloak Chat the file's card number and
    // e-mail are looked at before it does.
    await waitFor(
      'the review before the ask enters the thread, or the job',
      async () => (await reviewPills(app)) > 0 || (await jobCalls(app)).length > 0,
      { timeoutMs: 30000 },
    );
    if ((await reviewPills(app)) > 0)
      await app.execute(() =>
        [...document.querySelectorAll('[role="dialog"] button')]
          .find((b) => b.textContent === 'Send protected')
          .click(),
      );
    await waitFor(
      'the review to be ready',
      () =>
        app.execute(
          () => (document.querySelector('.deep-review-status')?.textContent ?? '') === 'Your file is ready · View',
        ),
      { timeoutMs: 60000 },
    );
    const calls = await jobCalls(app);
    assert.equal(calls.filter((c) => c.path.endsWith('/payload')).length, 1);
    const upload = JSON.parse(calls.find((c) => c.path.endsWith('/payload')).body);
    assert.equal(upload.extracted_chars, 30_000);
    assert.ok(
      await app.execute(() =>
        Boolean([...document.querySelectorAll('button')].find((b) => b.textContent.includes('View results'))),
      ),
    );
    app.windowShot(join(outputDir('deep_review'), 'ready.png'));
    const names = await app.execute(async () => (await indexedDB.databases()).map((d) => d.name));
    assert.ok(names.includes('orvane-deep-job'));
  });

  test("the review's ask is in the thread, and a follow-up about the file is answered there from the review", async () => {
    // The finished review opened its report; it closes with its ×.
    await app.execute(() => document.querySelector('.deep-review-result .deep-review-close')?.click());
    await waitFor('the report to close', async () => (await dialogTitle(app)) === null);
    const asks = await thread(app);
    assert.deepEqual(
      asks.map((m) => m.role),
      ['user'],
    );
    assert.match(asks[0].text, /Review this thoroughly/);
    const before = (await app.standIn.requests()).length;
    await send(app, 'When must the supplier deliver batch 4?');
    await waitFor('the answer in the thread', async () => (await thread(app)).length === 3, { timeoutMs: 60000 });
    const turns = await thread(app);
    assert.deepEqual(
      turns.map((m) => m.role),
      ['user', 'user', 'assistant'],
    );
    assert.equal(turns[1].text, 'When must the supplier deliver batch 4?');
    assert.match(turns[2].text, /the supplier must deliver within 30 days/);
    const followUps = (await app.standIn.requests())
      .slice(before)
      .filter((r) => r.path === '/v1/chat' && r.headers.origin === PAGE_ORIGIN)
      .map((r) => JSON.parse(r.body));
    assert.deepEqual(
      followUps.map((b) => [b.document_task, b.job_id, b.job_token]),
      [['document_followup', undefined, undefined]],
    );
    app.windowShot(join(outputDir('deep_review'), 'follow-up.png'));
  });

  test('after the keyring loses "vault-key", the next file is still read in full', async () => {
    const cleared = spawnSync('secret-tool', ['clear', 'service', 'app.orvane.desktop', 'account', 'vault-key'], {
      env: app.env,
      encoding: 'utf8',
      timeout: 10000,
    });
    assert.equal(cleared.status, 0, cleared.stderr);
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    await passGates(app);
    const uploads = (await jobCalls(app)).filter((c) => c.path.endsWith('/payload')).length;
    await attachText(app, 'Second_Agreement.txt', fileOf(30_000));
    await send(app, 'Review this thoroughly');
    await waitFor('the offer', async () => (await dialogTitle(app)) === 'Read the whole file?');
    await app.execute(() =>
      [...document.querySelectorAll('.or-modal button')].find((b) => b.textContent === 'Read the whole file').click(),
    );
    await waitFor(
      'the review to be ready',
      () =>
        app.execute(
          () => (document.querySelector('.deep-review-status')?.textContent ?? '') === 'Your file is ready · View',
        ),
      { timeoutMs: 60000 },
    );
    assert.equal((await jobCalls(app)).filter((c) => c.path.endsWith('/payload')).length, uploads + 1);
    app.windowShot(join(outputDir('deep_review'), 'ready-after-keyring-reset.png'));
  });

  test('in German, a file that cannot be read and a review the service gave up on say why in German', async () => {
    await app.execute(() => {
      localStorage.setItem('orvane.language.v1', 'de');
      location.reload();
    });
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    await passGates(app);
    const shots = outputDir('deep_review');

    // A Word file that is no Word file: read on the device, it fails, and nothing is sent.
    await pickFile(app, 'Vertrag.docx', 'PK not a real document', DOCX);
    const unread = await waitFor('the notice of the unread file', () =>
      app.execute((wanted) => {
        const shown = [...document.querySelectorAll('.notice')].map((n) => n.textContent.trim());
        return shown.includes(wanted) ? shown : null;
      }, GERMAN['attach.readFailed']),
    );
    assert.ok(unread);
    app.windowShot(join(shots, 'de-unreadable-file.png'));

    // The service reads a while and then gives up on the file.
    await app.standIn.set('documentJobs', { stages: ['mapping', 'failed'], resultAfterPolls: 99 });
    await attachText(app, 'Liefervertrag.txt', fileOf(30_000));
    await send(app, 'Review this thoroughly');
    await waitFor('the offer', async () => (await dialogTitle(app)) === GERMAN['deepReview.offer.title']);
    await app.execute(
      (label) => [...document.querySelectorAll('.or-modal button')].find((b) => b.textContent === label).click(),
      GERMAN['deepReview.offer.read'],
    );
    const stopped = await waitFor(
      'the review to stop with its reason',
      () =>
        app.execute(() => {
          const notice = document.querySelector('.notice.warn[role="alert"]')?.textContent ?? '';
          const status = document.querySelector('.deep-review-status')?.textContent ?? '';
          return notice ? { notice, status } : null;
        }),
      { timeoutMs: 60000 },
    );
    assert.equal(stopped.status, GERMAN['deepReview.status.needsConnection']);
    assert.equal(stopped.notice, GERMAN['deepReview.error.failed']);
    app.windowShot(join(shots, 'de-review-stopped.png'));
  });
});

// The document review in the real application against the stand-in service: a Kloak send with
// a TXT file holding personal data opens it, the send waits for it, and what the user chooses
// on its screens is what the stand-in receives. Screenshots of each screen, dark and light.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  launchApp,
  waitFor,
  outputDir,
  waitForState,
  waitForChatScreen,
  lastSeq,
  chatCallsSince,
  clickButton,
  typeAndEnter,
  newKloakChat,
} from './lib/harness.mjs';
import { handOver } from './lib/documents.mjs';

const NAME = 'Tamsin Quellby';
const IBAN = 'NL91 ABNA 0417 1643 00';
const TERM = 'Brackenfold';
const FILE = 'lease.txt';
const LEASE = `Lease of the ${TERM} barn.\nTenant: ${NAME}\nRent goes to ${IBAN} each month.\n`;
const ESCAPE = '\uE00C';

const lastUserContent = (call) =>
  JSON.parse(call.body)
    .messages.filter((m) => m.role === 'user')
    .at(-1)?.content;

const hubTitle = (app) =>
  app.execute(() => document.querySelector('[role="dialog"].hub h2')?.textContent.trim() ?? null);

const waitForScreen = (app, title) =>
  waitFor(`the review screen "${title}"`, async () => ((await hubTitle(app)) === title ? true : null), {
    timeoutMs: 20000,
  });

const HUB = '[role="dialog"].hub';
const clickInHub = (app, name, scope = HUB) => clickButton(app, name, scope);

// Clicks the card of the hub whose title starts with `title`.
async function openCard(app, title) {
  const found = await app.execute((start) => {
    const card = [...document.querySelectorAll('.hub-card')].find((c) =>
      c.querySelector('.hub-card-title').textContent.trim().startsWith(start),
    );
    document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
    card?.setAttribute('data-e2e-target', '');
    return Boolean(card);
  }, title);
  assert.ok(found, `a card "${title}"`);
  await app.session.click('[data-e2e-target]');
}

const cardLines = (app) =>
  app.execute(() => [...document.querySelectorAll('.hub-card-line')].map((l) => l.textContent));

const rowLabels = (app) =>
  app.execute(() => [...document.querySelectorAll('.hub-finding')].map((li) => li.getAttribute('aria-label')));

async function attachLease(app) {
  await handOver(app, 'drop', [{ name: FILE, type: 'text/plain', bytes: Buffer.from(LEASE) }]);
  await waitFor('the file card', () =>
    app.execute((name) => [...document.querySelectorAll('.file-list .file-name')].some((n) => n.title === name), FILE),
  );
}

// The chat calls that came after `mark`, once there is one.
const chatCallsAfter = (app, mark) =>
  waitFor(
    'a chat call',
    async () => {
      const found = await chatCallsSince(app, mark);
      return found.length > 0 ? found : null;
    },
    { timeoutMs: 30000 },
  );

// Both themes of the screen now showing, after the page has drawn it.
async function shots(app, dir, name) {
  for (const theme of ['dark', 'light']) {
    await app.executeAsync(
      (value) =>
        new Promise((resolve) => {
          document.documentElement.setAttribute('data-theme', value);
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
        }),
      theme,
    );
    app.windowShot(join(dir, `${name}-${theme}.png`));
  }
  await app.execute(() => document.documentElement.setAttribute('data-theme', 'dark'));
}

const assistantCount = (app) =>
  app.execute(() => document.querySelectorAll('.thread-msg[data-role="assistant"]').length);

describe('the document review end to end', () => {
  let app;
  const dir = outputDir('privacy_hub');
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    await app.execute(() => location.reload());
    await app.waitForPage();
    await waitForState(app, 'open');
    await waitForChatScreen(app);
    assert.equal(await app.execute(() => document.querySelector('.header-title-text')?.textContent), 'Kloak');
  });
  after(async () => {
    await app?.close();
  });

  test('a Kloak send with a TXT file waits for the review; Cancel sends nothing and keeps the draft', async () => {
    const mark = await lastSeq(app);
    await attachLease(app);
    await typeAndEnter(app, 'Summarize the lease');
    await waitForScreen(app, 'Review privacy controls');
    assert.equal(await app.execute(() => document.querySelector('.hub-file')?.textContent), FILE);
    assert.deepEqual(await cardLines(app), ['0 matched in this document', '2 of 2 protected']);
    await shots(app, dir, 'hub');
    await clickInHub(app, 'Cancel');
    await waitFor('the review closed', async () => ((await hubTitle(app)) === null ? true : null));
    assert.deepEqual(await chatCallsSince(app, mark), []);
    assert.equal(
      await app.execute(() => document.querySelector('textarea.composer-field').value),
      'Summarize the lease',
    );
  });

  test('the name set as written on the Kloak screen leaves as written; the IBAN never', async () => {
    const mark = await lastSeq(app);
    await app.session.type('textarea.composer-field', '\uE007');
    await waitForScreen(app, 'Review privacy controls');
    await openCard(app, 'Kloak Detection');
    await waitForScreen(app, 'Kloak Detection');
    const labels = await rowLabels(app);
    assert.ok(
      labels.some((l) => new RegExp(`^${IBAN}, \\[Kloak_\\d+\\], protected$`).test(l)),
      labels.join(' | '),
    );
    assert.ok(
      labels.some((l) => l.startsWith(`${NAME}, `) && l.endsWith(', protected')),
      labels.join(' | '),
    );
    await shots(app, dir, 'kloak');

    // Switching off asks first; "Keep protection on" leaves everything as it was.
    await app.session.click('[role="dialog"].hub input[role="switch"]');
    await waitFor('the ask before turning off', () =>
      app.execute(() => document.querySelector('.hub-ask[role="alertdialog"]') !== null),
    );
    await shots(app, dir, 'kloak-turn-off');
    await clickInHub(app, 'Keep protection on', '.hub-ask');
    assert.equal(await app.execute(() => document.querySelector('.hub input[role="switch"]').checked), true);

    await app.execute((name) => {
      const row = [...document.querySelectorAll('.hub-finding')].find((li) =>
        li.getAttribute('aria-label').startsWith(`${name}, `),
      );
      row.querySelector('button').setAttribute('data-e2e-target', '');
    }, NAME);
    await app.session.click('[data-e2e-target]');
    await waitFor('the name as written', async () =>
      (await rowLabels(app)).some((l) => l.startsWith(`${NAME}, `) && l.endsWith(', will be sent as written')),
    );
    await clickInHub(app, 'Save');
    await waitForScreen(app, 'Review privacy controls');
    assert.deepEqual(await cardLines(app), ['0 matched in this document', '1 of 2 protected']);

    await clickInHub(app, 'Continue');
    await waitForScreen(app, 'Ready to submit');
    assert.deepEqual(
      await app.execute(() => [...document.querySelectorAll('.hub-summary li')].map((li) => li.textContent)),
      ['0 My Protected Terms protected', '1 Kloak finding protected', '1 Kloak finding sent as written'],
    );
    await shots(app, dir, 'confirm');
    const answered = await assistantCount(app);
    await clickInHub(app, 'Submit');
    const calls = await chatCallsAfter(app, mark);
    assert.equal(calls.length, 1);
    const content = lastUserContent(calls[0]);
    assert.ok(content.includes(`Tenant: ${NAME}`), content);
    assert.ok(content.includes(TERM), content);
    for (const digits of ['0417', '1643', 'NL91']) assert.equal(calls[0].body.includes(digits), false, digits);
    await waitFor('the answer', async () => (await assistantCount(app)) === answered + 1, { timeoutMs: 30000 });
  });

  test('a term added on the terms screen and the defaults mask the name and the term', async () => {
    await newKloakChat(app);
    const mark = await lastSeq(app);
    await attachLease(app);
    await typeAndEnter(app, 'Summarize the lease');
    await waitForScreen(app, 'Review privacy controls');
    await openCard(app, 'My Protected Terms');
    await waitForScreen(app, 'My Protected Terms');
    await app.session.type('.hub-term-form input', TERM);
    await clickInHub(app, 'Add protected term');
    await waitFor('the term added', () =>
      app.execute(
        (term) => document.querySelector('.hub [role="status"]')?.textContent === `“${term}” is now protected.`,
        TERM,
      ),
    );
    await shots(app, dir, 'terms');
    // What the review shows for the term is what leaves.
    const termRow = (await rowLabels(app)).find((l) => l.startsWith(`${TERM}, `)) ?? '';
    const shown = /\[Kloak_(\d+)\]/.exec(termRow)?.[1];
    assert.ok(shown, termRow);
    await clickInHub(app, 'Save');
    await waitForScreen(app, 'Review privacy controls');
    assert.deepEqual(await cardLines(app), ['1 matched in this document', '2 of 2 protected']);

    // Escape goes back one screen: from the confirm screen to the hub.
    await clickInHub(app, 'Continue');
    await waitForScreen(app, 'Ready to submit');
    await app.session.type('[role="dialog"].hub .or-actions button', ESCAPE);
    await waitForScreen(app, 'Review privacy controls');
    await clickInHub(app, 'Continue');
    await waitForScreen(app, 'Ready to submit');
    await clickInHub(app, 'Submit');
    const calls = await chatCallsAfter(app, mark);
    const content = lastUserContent(calls[0]);
    assert.equal(content.includes(NAME), false, content);
    assert.equal(content.includes(TERM), false, content);
    assert.match(content, /Tenant: \[TOKEN_\d+\]/);
    assert.ok(content.includes(`Lease of the [TOKEN_${shown}] barn.`), content);
    for (const digits of ['0417', '1643', 'NL91']) assert.equal(calls[0].body.includes(digits), false, digits);
  });
});

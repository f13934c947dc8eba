// Files in and out in the real application against the stand-in service: documents dropped and
// pasted are read on the device, a large photo is shrunk before it leaves, and asked-for files
// land in the desktop's Downloads folder (user-dirs.dirs) as valid PDFs under free names.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, waitFor, outputDir, waitForState, ROOT, passGates, activateMenu } from './lib/harness.mjs';
import { handOver, pdfOfPages } from './lib/documents.mjs';

const EN = JSON.parse(readFileSync(join(ROOT, 'web/i18n/catalog/en.json'), 'utf8'));
const PAGE_ORIGIN = 'orvane://localhost';

function docxOf(paragraphs, dir) {
  const file = join(dir, 'notes.docx');
  // Debian's own interpreter, which has python3-docx.
  const r = spawnSync(
    '/usr/bin/python3',
    [
      '-c',
      'import docx,sys\nd=docx.Document()\nfor p in sys.argv[2:]: d.add_paragraph(p)\nd.save(sys.argv[1])',
      file,
      ...paragraphs,
    ],
    { encoding: 'utf8' },
  );
  assert.equal(r.status, 0, r.stderr);
  return readFileSync(file);
}

// The attached files' whole names (a card shows a long one shortened); the card of a file still
// being read is not one.
const attachedNames = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('.file-list .file-card:not(.reading) .file-name')].map((n) => n.title),
  );

describe('files in and out end to end', () => {
  let app;
  let downloads;
  // What a person sees in Downloads: a file being written stands there under a hidden name
  // until it is whole, and a busy machine shows it for a while.
  const savedNames = () => readdirSync(downloads).filter((n) => !n.startsWith('.'));
  let work;
  let mark = 0;
  const chatCalls = async () =>
    (await app.standIn.requests()).filter(
      (r) => r.seq > mark && r.path === '/v1/chat' && r.method === 'POST' && r.headers.origin === PAGE_ORIGIN,
    );
  async function sendAndWait(text) {
    mark = (await app.standIn.requests()).reduce((max, r) => Math.max(max, r.seq), 0);
    await app.session.type('textarea.composer-field', text);
    await app.session.type('textarea.composer-field', '\uE007');
    const [call] = await waitFor('one chat call', async () => ((await chatCalls()).length === 1 ? chatCalls() : null), {
      timeoutMs: 30000,
    });
    await waitFor('the answer to finish', async () =>
      app.execute(() => document.querySelector('.composer-send.stop') === null),
    );
    return JSON.parse(call.body);
  }
  const lastUser = (body) => body.messages.filter((m) => m.role === 'user').at(-1).content;

  before(async () => {
    const profile = mkdtempSync(join(tmpdir(), 'orvane-files-'));
    mkdirSync(join(profile, 'config'), { recursive: true });
    writeFileSync(join(profile, 'config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
    downloads = join(profile, 'home', 'Fetched');
    work = mkdtempSync(join(tmpdir(), 'orvane-files-work-'));
    app = await launchApp({ standIn: true, keyring: true, profile });
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitFor('the chat screen to be ready', () =>
      app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
    );
    // A new install starts in Direct Chat, where photos go as images.
    await passGates(app);
  });
  after(async () => {
    await app?.close();
  });

  test('a dropped PDF and DOCX are read on the device; blank pages leave no gap', async () => {
    const pdf = pdfOfPages(['Alpha first page\nAlpha second line', '', 'Gamma third page', '', 'Epsilon fifth page']);
    const docx = docxOf(['Quarterly notes', 'Budget is fine'], work);
    await handOver(app, 'drop', [{ name: 'report.pdf', type: 'application/pdf', bytes: pdf }]);
    await waitFor('the PDF card', async () => (await attachedNames(app)).includes('report.pdf'), { timeoutMs: 30000 });
    await handOver(app, 'drop', [
      {
        name: 'notes.docx',
        type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
        bytes: docx,
      },
    ]);
    await waitFor('both cards', async () => (await attachedNames(app)).length === 2, { timeoutMs: 30000 });
    app.windowShot(join(outputDir('files'), 'attached.png'));

    const sent = lastUser(await sendAndWait('What do these say?'));
    const at = ['Alpha first page', 'Gamma third page', 'Epsilon fifth page', 'Quarterly notes', 'Budget is fine'].map(
      (line) => sent.indexOf(line),
    );
    assert.ok(
      at.every((i) => i >= 0),
      sent,
    );
    assert.deepEqual(
      [...at].sort((a, b) => a - b),
      at,
      'pages and files in order',
    );
    assert.ok(sent.includes('Alpha first page\nAlpha second line'), 'the lines of a page stay lines');
    assert.deepEqual(await attachedNames(app), []);
  });

  test('a pasted text file is attached, not pasted as text', async () => {
    await handOver(app, 'paste', [{ name: 'todo.txt', type: 'text/plain', bytes: Buffer.from('Buy lantern oil') }]);
    await waitFor('the pasted card', async () => (await attachedNames(app)).includes('todo.txt'));
    assert.equal(await app.execute(() => document.querySelector('textarea.composer-field').value), '');
    assert.match(lastUser(await sendAndWait('And this?')), /Buy lantern oil/);
  });

  test('a third file says which one it replaced; the same photo twice is refused', async () => {
    const notice = () => app.execute(() => document.querySelector('.dock .notice.warn')?.textContent ?? null);
    for (const name of ['one.txt', 'two.txt', 'three.txt']) {
      await handOver(app, 'drop', [{ name, type: 'text/plain', bytes: Buffer.from(`Text of ${name}`) }]);
      await waitFor(`the card of ${name}`, async () => (await attachedNames(app)).includes(name), { timeoutMs: 30000 });
    }
    assert.deepEqual(await attachedNames(app), ['one.txt', 'three.txt']);
    assert.equal(await notice(), EN['attach.replacedSecond'].replace('{name}', 'two.txt'));
    app.windowShot(join(outputDir('files'), 'attach-third-file.png'));
    for (const name of ['one.txt', 'three.txt']) await app.session.click(`.file-card [aria-label="Remove ${name}"]`);
    await waitFor('no cards', async () => (await attachedNames(app)).length === 0);

    const dot = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
      'base64',
    );
    await handOver(app, 'drop', [{ name: 'dot.png', type: 'image/png', bytes: dot }]);
    await waitFor('the photo card', async () => (await attachedNames(app)).length === 1, { timeoutMs: 30000 });
    const [photoName] = await attachedNames(app);
    await handOver(app, 'drop', [{ name: 'dot-copy.png', type: 'image/png', bytes: dot }]);
    await waitFor('the refusal', async () => (await notice()) === EN['attach.duplicate'].replace('{name}', photoName), {
      timeoutMs: 30000,
    });
    assert.deepEqual(await attachedNames(app), [photoName]);
    app.windowShot(join(outputDir('files'), 'attach-duplicate-photo.png'));
    await app.session.click(`.file-card [aria-label="Remove ${photoName}"]`);
    await waitFor('no cards', async () => (await attachedNames(app)).length === 0);
  });

  test('a 4000 by 3000 noise photo leaves shrunk to at most 3,500,000 bytes', async () => {
    await app.executeAsync(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 4000;
      canvas.height = 3000;
      const context = canvas.getContext('2d');
      const image = context.createImageData(4000, 3000);
      const random = new Uint32Array(image.data.buffer);
      for (let i = 0; i < random.length; i += 16384) crypto.getRandomValues(random.subarray(i, i + 16384));
      for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
      context.putImageData(image, 0, 0);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], 'noise.png', { type: 'image/png' }));
      for (const type of ['dragenter', 'dragover', 'drop'])
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await waitFor('the photo card', async () => (await attachedNames(app)).length === 1, { timeoutMs: 60000 });
    const note = await app.execute(() => document.querySelector('.dock .notice.muted')?.textContent ?? null);
    assert.equal(note, EN['attach.sentNotKept']);
    const body = await sendAndWait('What is in this picture?');
    assert.equal(body.image_mime, 'image/jpeg');
    // The thread shows the sent photo as a thumbnail in place of its file pill.
    const shown = await waitFor('the sent photo thumbnail', () =>
      app.execute(() => {
        const last = [...document.querySelectorAll('.thread-user')].at(-1);
        const img = last?.querySelector('.sent-thumb-row img.sent-thumb');
        return img?.complete && img.naturalWidth > 0
          ? {
              width: img.getAttribute('width'),
              height: img.getAttribute('height'),
              pills: last.querySelectorAll('.file-pill').length,
            }
          : null;
      }),
    );
    assert.deepEqual(shown, { width: '148', height: '111', pills: 0 });
    const bytes = Buffer.from(body.image_b64, 'base64').length;
    assert.ok(bytes > 0 && bytes <= 3_500_000, `${bytes} bytes`);
  });

  test('"Save it as a PDF please": the card saves the table without the chatter; the menu saves the chat twice', async () => {
    const CHATTER = "I can't create a PDF file directly, but here is the content you can copy into a word processor.";
    await app.standIn.set('chat', {
      reply: [
        CHATTER,
        '',
        '| Item | Cost |',
        '| --- | --- |',
        '| Tent für Jürgen, Hauptstraße 5, München | 120 |',
        '| Stove • Łódź, Søren, Åsa, Noël | 45 |',
      ].join('\n'),
    });
    await sendAndWait('Save it as a PDF please');
    const card = await waitFor('the export card', () =>
      app.execute(() => Boolean(document.querySelector('.reply-export-card'))),
    );
    assert.ok(card);
    app.windowShot(join(outputDir('files'), 'export-card.png'));
    await app.execute(() => {
      const cards = document.querySelectorAll('.reply-export-card');
      cards[cards.length - 1].setAttribute('data-e2e-target', '');
    });
    await app.session.click('[data-e2e-target]');
    const saved = await waitFor('the saved PDF', () =>
      existsSync(downloads) ? readdirSync(downloads).find((n) => n.endsWith('.pdf')) : null,
    );
    const file = join(downloads, saved);
    await waitFor('the PDF written', () => readFileSync(file).includes('%%EOF'));
    const check = spawnSync('qpdf', ['--check', file], { encoding: 'utf8' });
    assert.equal(check.status, 0, check.stdout + check.stderr);
    const text = spawnSync('pdftotext', [file, '-'], { encoding: 'utf8' }).stdout;
    // Every letter reads back and shows on the page, as the app's own fonts draw it.
    assert.match(text, /Tent für Jürgen, Hauptstraße 5, München/);
    assert.match(text, /Stove • Łódź, Søren, Åsa, Noël/);
    assert.doesNotMatch(text, /word processor/);
    spawnSync('pdftoppm', ['-png', '-r', '90', '-f', '1', '-l', '1', file, join(outputDir('files'), 'reply-pdf')]);

    // The composer's export of the latest reply, as the slash command runs it.
    const before = savedNames().length;
    await app.session.type('textarea.composer-field', '/pdf');
    await app.session.type('textarea.composer-field', '\uE007');
    await waitFor('a second PDF', () => savedNames().length === before + 1);

    for (let i = 0; i < 2; i += 1) {
      activateMenu(app.env, 'export-pdf');
      await waitFor('the chat PDF', () => savedNames().length === before + 2 + i);
    }
    const names = savedNames();
    assert.ok(names.includes('orvane-chat.pdf') && names.includes('orvane-chat 2.pdf'), names.join(', '));
    for (const name of ['orvane-chat.pdf', 'orvane-chat 2.pdf']) {
      await waitFor(`${name} written`, () => readFileSync(join(downloads, name)).includes('%%EOF'));
      assert.equal(spawnSync('qpdf', ['--check', join(downloads, name)]).status, 0, name);
    }
    // The files sent with the first question are pills, as on the screen, and every word a
    // reader places stays inside the page's right margin.
    const chatFile = join(downloads, 'orvane-chat.pdf');
    const laid = spawnSync('pdftotext', ['-bbox', chatFile, '-'], { encoding: 'utf8' }).stdout;
    const words = [...laid.matchAll(/<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</g)];
    const chatText = words.map((w) => w[2]).join(' ');
    assert.match(chatText, /PDF report\.pdf DOCX notes\.docx/);
    assert.doesNotMatch(chatText, /\[FILE:/);
    for (const [, xMax, word] of words) assert.ok(Number(xMax) <= 612 - 48 + 0.5, `${word} ends at ${xMax}`);
    spawnSync('pdftoppm', ['-png', '-r', '90', '-f', '1', '-l', '1', chatFile, join(outputDir('files'), 'chat-pdf')]);
  });
  test("File, Export Chat as PDF draws a reply's table in columns and its code with its indentation, and says where the file went", async () => {
    const reply = [
      '## Packing plan',
      '',
      'Bring **two** tents; see [the list](https://example.com/list).',
      '',
      '| Item | Qty | Where |',
      '| --- | --- | --- |',
      '| Tent | 1 | Car roof |',
      '| Stove | 2 | Boot |',
      '',
      '```python',
      'def pack(bag):',
      '    if bag:',
      '        return 1',
      '```',
    ].join('\n');
    await app.standIn.set('chat', { reply });
    await sendAndWait('Show me the packing plan');
    const before = new Set(savedNames());
    app.recorder.clear();
    activateMenu(app.env, 'export-pdf');
    const name = await waitFor('the chat PDF', () => savedNames().find((n) => !before.has(n)) ?? null);
    const file = join(downloads, name);
    await waitFor(`${name} written`, () => readFileSync(file).includes('%%EOF'));
    const check = spawnSync('qpdf', ['--check', file], { encoding: 'utf8' });
    assert.equal(check.status, 0, check.stdout + check.stderr);

    const text = spawnSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).stdout;
    for (const raw of ['## ', '**', '| ---', '```', '](']) assert.ok(!text.includes(raw), `${raw} in\n${text}`);
    const lines = text.split('\n');
    const lineWith = (pattern) => {
      const line = lines.find((l) => pattern.test(l));
      assert.ok(line, `${pattern} in\n${text}`);
      return line;
    };
    // Each cell starts in its header's column.
    const header = lineWith(/Item\s+Qty\s+Where/);
    for (const row of [lineWith(/Tent\s+1\s+Car roof/), lineWith(/Stove\s+2\s+Boot/)]) {
      const cells = row.trim().split(/\s{2,}/);
      ['Item', 'Qty', 'Where'].forEach((head, c) => assert.equal(row.indexOf(cells[c]), header.indexOf(head), row));
    }
    // The code keeps its lines and its indentation: each level sits further right.
    const column = (pattern) => lineWith(pattern).search(/\S/);
    const [def, branch, back] = [/def pack\(bag\):/, /if bag:/, /return 1/].map(column);
    assert.ok(def < branch && branch < back, `${def} ${branch} ${back}\n${text}`);
    spawnSync('pdftoppm', [
      '-png',
      '-r',
      '90',
      '-f',
      '1',
      '-l',
      '1',
      file,
      join(outputDir('files'), 'chat-pdf-markdown'),
    ]);

    // The screen names the stored file and opens the folder it is in.
    const said = await waitFor('the saved notice', () =>
      app.execute(() => document.querySelector('.dock .saved-download span')?.textContent ?? null),
    );
    assert.equal(said, `Saved to Downloads as ${name}.`);
    app.windowShot(join(outputDir('files'), 'saved-to-downloads.png'));
    await app.session.click('.dock .saved-download button');
    // GIO hands a local folder over as its path or as its file URL, as the handler asks.
    const opened = await app.recorder.settle(1);
    assert.deepEqual(
      opened.map((o) => o.replace(/^file:\/\//, '')),
      [downloads],
    );
  });

  test('with a plain file where Downloads should be, the card says the file could not be saved', async () => {
    rmSync(downloads, { recursive: true, force: true });
    writeFileSync(downloads, 'not a folder');
    await app.execute(() => {
      document.querySelectorAll('[data-e2e-target]').forEach((e) => e.removeAttribute('data-e2e-target'));
      const cards = document.querySelectorAll('.reply-export-card');
      cards[cards.length - 1].setAttribute('data-e2e-target', '');
      // Later answers may have scrolled it away.
      cards[cards.length - 1].scrollIntoView({ block: 'center' });
    });
    await app.session.click('[data-e2e-target]');
    const said = await waitFor('the failure on the card', () =>
      app.execute(() => document.querySelector('.reply-export-card [role="alert"]')?.textContent ?? null),
    );
    assert.equal(said, EN['export.failed']);
    assert.equal(readFileSync(downloads, 'utf8'), 'not a folder');
  });
});

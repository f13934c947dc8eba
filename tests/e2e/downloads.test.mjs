// save_download in the real application: through the page bridge into the desktop's Downloads
// folder (user-dirs.dirs), under free names, never over what is there.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from './lib/harness.mjs';

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

describe('saving downloads', () => {
  let app;
  let folder;
  before(async () => {
    const profile = mkdtempSync(join(tmpdir(), 'orvane-downloads-'));
    mkdirSync(join(profile, 'config'), { recursive: true });
    writeFileSync(join(profile, 'config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
    folder = join(profile, 'home', 'Fetched');
    app = await launchApp({ profile });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('files land in the desktop folder under free names, byte for byte', async () => {
    const pdf = Buffer.from('%PDF-1.4\n% not really a page\n%%EOF\n');
    const first = await app.invoke('save_download', { name: 'orvane-chat.pdf', dataBase64: b64(pdf) });
    const second = await app.invoke('save_download', { name: 'orvane-chat.pdf', dataBase64: b64(pdf) });
    assert.deepEqual(
      [first, second],
      [
        { ok: true, value: 'orvane-chat.pdf' },
        { ok: true, value: 'orvane-chat 2.pdf' },
      ],
    );
    const path = await app.invoke('save_download', { name: 'notes/old/plan.txt', dataBase64: b64('plan') });
    assert.deepEqual(path, { ok: true, value: 'plan.txt' });
    assert.deepEqual(readFileSync(join(folder, 'orvane-chat 2.pdf')), pdf);
    assert.deepEqual(readdirSync(folder).sort(), ['orvane-chat 2.pdf', 'orvane-chat.pdf', 'plan.txt']);
  });

  test('bad input gets its error text and nothing is written', async () => {
    const before = readdirSync(folder).sort();
    const cases = [
      [{ name: 'a.txt', dataBase64: '' }, 'size'],
      [{ name: 'a.txt', dataBase64: 'QUJD*A==' }, 'bad data'],
    ];
    for (const [args, error] of cases) assert.deepEqual(await app.invoke('save_download', args), { ok: false, error });
    assert.deepEqual(readdirSync(folder).sort(), before);
  });

  test('a plain file in place of the folder is no downloads folder', async () => {
    rmSync(folder, { recursive: true, force: true });
    writeFileSync(folder, 'a file');
    const result = await app.invoke('save_download', { name: 'a.txt', dataBase64: b64('x') });
    assert.deepEqual(result, { ok: false, error: 'no downloads folder' });
    assert.equal(readFileSync(folder, 'utf8'), 'a file');
  });
});

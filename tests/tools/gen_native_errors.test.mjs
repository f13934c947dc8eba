// The web client's tables of native failure texts are written from the host's one table: the
// committed tables must be what the generator writes now, and a change to the host's table
// that is not carried over must be caught.
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { TABLE_FILE, parseFailureTable, staleTables } from '../../tools/gen-native-errors.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const GENERATED = ['web/store/vault_errors.ts', 'web/shell/native_errors.ts'];
const made = [];
after(() => Promise.all(made.map((dir) => rm(dir, { recursive: true, force: true }))));

// A copy of the table and the generated files, with `change` applied to the table's text.
async function copyWith(change) {
  const root = await mkdtemp(join(tmpdir(), 'native-errors-'));
  made.push(root);
  for (const path of [TABLE_FILE, ...GENERATED]) {
    await mkdir(dirname(join(root, path)), { recursive: true });
    await cp(join(repo, path), join(root, path));
  }
  const table = join(root, TABLE_FILE);
  await writeFile(table, change(await readFile(table, 'utf8')));
  return root;
}

describe('gen-native-errors', () => {
  test('the committed tables are current', () => {
    assert.deepEqual(staleTables(repo), []);
  });

  test('a change to the host table that the web tables lack is caught', async () => {
    const cases = [
      { what: 'a shell text changed', change: (t) => t.replace('"signed_out"', '"signed out"'), stale: [GENERATED[1]] },
      {
        what: 'a vault text changed',
        change: (t) => t.replace('"open failed"', '"open failure"'),
        stale: [GENERATED[0]],
      },
      {
        what: 'a new web text',
        change: (t) => `${t}ORVANE_FAILURE(busy, "busy", shell, busy)\n`,
        stale: [GENERATED[1]],
      },
      { what: 'a new host-only text', change: (t) => `${t}ORVANE_FAILURE(busy, "busy")\n`, stale: [] },
    ];
    for (const c of cases) assert.deepEqual(staleTables(await copyWith(c.change)), c.stale, c.what);
  });

  test('reads every kind of line and refuses one it cannot read', () => {
    const entries = parseFailureTable(
      '// a comment\nORVANE_FAILURE(size, "size")\nORVANE_FAILURE(locked, "locked", shell, locked)\n',
    );
    assert.deepEqual(entries, [
      { code: 'size', text: 'size', table: undefined, webName: undefined },
      { code: 'locked', text: 'locked', table: 'shell', webName: 'locked' },
    ]);
    assert.throws(() => parseFailureTable('ORVANE_FAILURE(size, size)\n'), /cannot read/);
  });
});

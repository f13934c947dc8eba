// The unused-export check: planted trees where an export is used, used only by a test, or
// used by nothing, through the ways a module can take another's names.
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { checkExports, parseAllowList } from '../../tools/check-exports.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const checker = join(repo, 'tools', 'check-exports.mjs');
const made = [];

async function plant(files) {
  const dir = await mkdtemp(join(tmpdir(), 'check-exports-'));
  made.push(dir);
  const root = join(dir, 'web');
  for (const [path, text] of Object.entries(files)) {
    await mkdir(dirname(join(dir, path)), { recursive: true });
    await writeFile(join(dir, path), text);
  }
  return { dir, root };
}
after(() => Promise.all(made.map((dir) => rm(dir, { recursive: true, force: true }))));

const unusedOf = (root, options) => checkExports(root, options).unused.map((u) => `${u.text} ${u.byTests}`);

describe('check-exports', () => {
  const cases = [
    {
      name: 'a named import uses the export',
      files: { 'web/a/x.ts': `export const x = 1;\n`, 'web/a/y.ts': `import { x } from './x';\nexport const y = x;\n` },
      unused: ['web/a/y.ts:2 y false'],
    },
    {
      name: 'an export only a test imports is reported as such',
      files: { 'web/a/x.ts': `export function x() {}\n`, 'web/a/x.test.ts': `import { x } from './x';\nx();\n` },
      unused: ['web/a/x.ts:1 x true'],
    },
    {
      name: 'an import from a testing/ helper does not count either',
      files: {
        'web/a/x.ts': `export type X = 1;\n`,
        'web/a/testing/fake.ts': `import type { X } from '../x';\nexport const f: X = 1;\n`,
      },
      unused: ['web/a/x.ts:1 X true'],
    },
    {
      name: 'an export its own module still uses is live code',
      files: {
        'web/a/x.ts': `export const x = 1;\nexport default function main() { return x; }\n`,
        'web/a/m.ts': `import main from './x';\nmain();\n`,
      },
      unused: [],
    },
    {
      name: 'a name taken through an index, by forward and by star, reaches its module',
      files: {
        'web/k/inner.ts': `export const a = 1;\nexport const b = 2;\nexport const dead = 3;\n`,
        'web/k/more.ts': `export function c() {}\n`,
        'web/k/index.ts': `export { a, b as bee } from './inner';\nexport * from './more';\n`,
        'web/u/use.ts': `import { a, bee, c } from '../k';\nc(a, bee);\n`,
      },
      unused: ['web/k/inner.ts:3 dead false'],
    },
    {
      name: 'a namespace import, a dynamic import and an import type take the whole module',
      files: {
        'web/a/n.ts': `export const n1 = 1;\nexport const n2 = 2;\n`,
        'web/a/d.ts': `export const d1 = 1;\n`,
        'web/a/t.ts': `export interface T { v: number }\n`,
        'web/a/use.ts': `import * as N from './n';\nvoid N;\nvoid import('./d');\nlet t: import('./t').T;\nvoid t;\n`,
      },
      unused: [],
    },
    {
      name: 'a directory index and a .tsx component resolve',
      files: {
        'web/ui/Card.tsx': `export function Card() { return null; }\nexport function Spare() { return null; }\n`,
        'web/ui/index.ts': `export { Card } from './Card';\n`,
        'web/app/App.tsx': `import { Card } from '../ui';\nexport const app = Card;\n`,
        'web/app/main.tsx': `import { app } from './App';\nvoid app;\n`,
      },
      unused: ['web/ui/Card.tsx:2 Spare false'],
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { root } = await plant(c.files);
      assert.deepEqual(unusedOf(root), c.unused);
    });
  }

  test('a product file outside the tree counts, through an import type as vite.config.ts does', async () => {
    const { dir, root } = await plant({
      'web/site/pages.tsx': `export function renderPages() { return []; }\n`,
      'vite.config.ts': `type M = typeof import('./web/site/pages');\nexport default {} as M | object;\n`,
    });
    assert.deepEqual(unusedOf(root), ['web/site/pages.tsx:1 renderPages false']);
    assert.deepEqual(unusedOf(root, { also: [join(dir, 'vite.config.ts')] }), []);
  });

  test('the allow list lets names and whole modules through and tells which entries are spare', async () => {
    const { root } = await plant({
      'web/a/x.ts': `export const kept = 1;\nexport const other = 2;\nexport const used = 3;\n`,
      'web/a/w.ts': `export const w1 = 1;\nexport const w2 = 2;\n`,
      'web/a/use.ts': `import { used } from './x';\nvoid used;\n`,
    });
    const list = parseAllowList(
      [
        '# a comment',
        'web/a/x.ts kept -- wired by issue 31',
        'web/a/x.ts used -- wired by issue 31',
        'web/a/x.ts gone -- wired by issue 29',
        'web/a/w.ts * -- wired by issue 29',
        '',
      ].join('\n'),
    );
    assert.deepEqual(list.faults, []);
    const result = checkExports(root, { allowed: list.allowed });
    assert.deepEqual(
      result.unused.map((u) => u.text),
      ['web/a/x.ts:2 other'],
    );
    assert.deepEqual(result.stale, ['web/a/x.ts used (imported now)', 'web/a/x.ts gone (no such export)']);
    assert.deepEqual(parseAllowList('web/a/x.ts kept\n').faults, [
      'line 1: expected "module name -- reason", got "web/a/x.ts kept"',
    ]);
  });

  test('the command exits 1 with a line per unused export, 0 on a clean tree, 2 on a bad list', async () => {
    const { dir, root } = await plant({
      'web/a/x.ts': `export const x = 1;\n`,
      'web/a/x.test.ts': `import { x } from './x';\nvoid x;\n`,
      'allow.txt': 'web/a/x.ts x\n',
      'none.txt': '',
      'ok.txt': 'web/a/x.ts x -- wired by issue 31\n',
    });
    const run = (...args) =>
      new Promise((done) =>
        execFile(process.execPath, [checker, root, ...args], (error, stdout, stderr) =>
          done({ code: error ? error.code : 0, out: stdout + stderr }),
        ),
      );
    const failed = await run('--allow', join(dir, 'none.txt'));
    assert.equal(failed.code, 1, failed.out);
    assert.match(failed.out, /^unused export: web\/a\/x\.ts:1 x \(imported only by tests\)$/m);
    const clean = await run('--allow', join(dir, 'ok.txt'));
    assert.equal(clean.code, 0, clean.out);
    const bad = await run('--allow', join(dir, 'allow.txt'));
    assert.equal(bad.code, 2, bad.out);
  });
});

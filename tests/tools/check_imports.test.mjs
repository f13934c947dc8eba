// The import-layer check: the web tree holds, and planted faults in a small tree are caught.
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { checkImports } from '../../tools/check-imports.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const checker = join(repo, 'tools', 'check-imports.mjs');

function runChecker(root) {
  return new Promise((done) => {
    execFile(process.execPath, [checker, root], (error, stdout, stderr) => {
      done({ code: error ? error.code : 0, out: stdout + stderr });
    });
  });
}

// A tree that holds: each layer leans only on lower ones, chat reaches kloak through its index
// (by file and by directory), the app root reaches everything, tests and testing/ helpers reach
// across layers and loop among themselves.
const CLEAN = {
  'store/keys.ts': `export const KEY = 'k';\n`,
  'store/testing/fake.ts': `import { nativeThing } from '../../shell/bridge';\nimport './twin';\nexport const fake = nativeThing;\n`,
  'store/testing/twin.ts': `import './fake';\n`,
  'store/keys.test.ts': `import { send } from '../chat/send';\nimport { fake } from './testing/fake';\nvoid send; void fake;\n`,
  'i18n/index.ts': `import { KEY } from '../store/keys';\nexport const t = KEY;\n`,
  'kloak/inner.ts': `import type { t } from '../i18n';\nexport const mask = (s: string) => s;\nexport type T = typeof t;\n`,
  'kloak/index.ts': `export { mask, type T } from './inner';\n`,
  'shell/bridge.ts': `import { KEY } from '../store/keys';\nexport const nativeThing = KEY;\n`,
  'shell/config.ts': `export const base = 'https://service.test';\n`,
  'shell/start.ts': `import { gate } from '../account/gate';\nexport const start = gate;\n`,
  'account/gate.ts': `import { nativeThing } from '../shell/bridge';\nexport const gate = nativeThing;\n`,
  'chat/send.ts': `import { mask } from '../kloak/index';\nimport type { T } from '../kloak';\nexport const send = (s: T) => mask(String(s));\n`,
  'chat/texts.ts': `export type Texts = Record<string, string>;\n`,
  'widgets/trap.ts': `export const trap = 1;\n`,
  'widgets/Frame.tsx': `import { trap } from './trap';\nexport const Frame = () => trap;\n`,
  'chat/Card.tsx': `import { Frame } from '../widgets/Frame';\nexport const Card = Frame;\n`,
  'account/Dialog.tsx': `import { Frame } from '../widgets/Frame';\nexport const Dialog = Frame;\n`,
  'app/store_ports.ts': `import { send } from '../chat/send';\nexport const wire = () => send;\n`,
  'app/App.tsx': `import { wire } from './store_ports';\nexport const App = () => wire();\n`,
  'app/main.tsx': `const app = import(\`./App\`);\nconst lang = (code: string) => import(\`../i18n/\${code}\`);\nvoid app; void lang;\n`,
};

// Each case plants files over the clean tree and expects the checker's fault lines.
const PLANTED = [
  {
    name: 'an upward import',
    files: { 'store/urls.ts': `import { base } from '../shell/config';\nexport const url = base;\n` },
    faults: ['upward import: web/store/urls.ts:1 -> web/shell/config.ts (store may not import shell)'],
  },
  {
    name: 'an upward type-only import',
    files: { 'kloak/labels.ts': `import type { Texts } from '../chat/texts';\nexport type Labels = Texts;\n` },
    faults: ['upward import: web/kloak/labels.ts:1 -> web/chat/texts.ts (kloak may not import chat)'],
  },
  {
    name: 'an upward dynamic import',
    files: { 'i18n/later.ts': `export const later = () => import('../account/gate');\n` },
    faults: ['upward import: web/i18n/later.ts:1 -> web/account/gate.ts (i18n may not import account)'],
  },
  {
    name: 'a shared widget importing a feature',
    files: { 'widgets/trap.ts': `import { send } from '../chat/send';\nexport const trap = send;\n` },
    faults: ['upward import: web/widgets/trap.ts:1 -> web/chat/send.ts (widgets may not import chat)'],
  },
  {
    name: 'a cycle among the shared widgets',
    files: { 'widgets/trap.ts': `import { Frame } from './Frame';\nexport const trap = Frame;\n` },
    faults: ['cycle: web/widgets/Frame.tsx:1 -> web/widgets/trap.ts:1 -> web/widgets/Frame.tsx'],
  },
  {
    name: 'a module importing the app root',
    files: { 'shell/start.ts': `import { App } from '../app/App';\nexport const start = App;\n` },
    faults: ['upward import: web/shell/start.ts:1 -> web/app/App.tsx (shell may not import app)'],
  },
  {
    name: 'an upward require()',
    files: { 'store/late.ts': `const gate = require('../account/gate');\nexport const late = gate;\n` },
    faults: ['upward import: web/store/late.ts:1 -> web/account/gate.ts (store may not import account)'],
  },
  {
    name: 'an upward import() written as a template string',
    files: { 'i18n/later.ts': `export const later = () => import(\`../account/gate\`);\n` },
    faults: ['upward import: web/i18n/later.ts:1 -> web/account/gate.ts (i18n may not import account)'],
  },
  {
    name: 'an upward import() computed from a template string',
    files: { 'store/pick.ts': `export const pick = (name: string) => import(\`../chat/\${name}\`);\n` },
    faults: ['upward import: web/store/pick.ts:1 -> web/chat/* (store may not import chat)'],
  },
  {
    name: 'a cycle',
    files: {
      'chat/events.ts': `import type { Request } from './request';\nexport type Event = Request;\n`,
      'chat/request.ts': `import { hook } from './hooks';\nexport type Request = typeof hook;\n`,
      'chat/hooks.ts': `\nexport { type Event } from './events';\nexport const hook = 1;\n`,
    },
    faults: ['cycle: web/chat/events.ts:1 -> web/chat/request.ts:1 -> web/chat/hooks.ts:2 -> web/chat/events.ts'],
  },
  {
    name: 'a cycle across layers allowed to import each other',
    files: { 'shell/bridge.ts': `import { gate } from '../account/gate';\nexport const nativeThing = gate;\n` },
    faults: ['cycle: web/account/gate.ts:1 -> web/shell/bridge.ts:1 -> web/account/gate.ts'],
  },
  {
    name: 'a module importing itself',
    files: { 'store/keys.ts': `import './keys';\nexport const KEY = 'k';\n` },
    faults: ['cycle: web/store/keys.ts:1 -> web/store/keys.ts'],
  },
  {
    name: 'a deep import into the masking engine',
    files: { 'chat/send.ts': `import { mask } from '../kloak/inner';\nexport const send = (s: string) => mask(s);\n` },
    faults: [
      'deep import: web/chat/send.ts:1 -> web/kloak/inner.ts (kloak is reached only through web/kloak/index.ts)',
    ],
  },
  {
    name: 'product code importing a test helper',
    files: { 'shell/start.ts': `import { fake } from '../store/testing/fake';\nexport const start = fake;\n` },
    faults: ['test helper in product code: web/shell/start.ts:1 -> web/store/testing/fake.ts'],
  },
  {
    name: 'a directory missing from the layer table',
    files: { 'gadgets/panel.ts': `export const panel = 1;\n` },
    faults: ['not in the layer table: web/gadgets/panel.ts'],
  },
  {
    name: 'an import that resolves to nothing',
    files: {
      'chat/send.ts': `import { mask } from '../kloak/index';\nimport { gone } from './gone';\nexport const send = () => mask(String(gone));\n`,
    },
    faults: ["unresolved import: web/chat/send.ts:2 './gone'"],
  },
];

async function plantTree(files) {
  const base = await mkdtemp(join(tmpdir(), 'check-imports-'));
  const root = join(base, 'web');
  for (const [path, text] of Object.entries(files)) {
    await mkdir(dirname(join(root, path)), { recursive: true });
    await writeFile(join(root, path), text);
  }
  return { root, remove: () => rm(base, { recursive: true, force: true }) };
}

describe('import layers', () => {
  test('the web client holds its layers and has no import cycle', async () => {
    const { code, out } = await runChecker(join(repo, 'web'));
    assert.equal(code, 0, out);
  });
});

describe('the import check', () => {
  test('passes a clean tree', async (t) => {
    const tree = await plantTree(CLEAN);
    t.after(tree.remove);
    assert.deepEqual(checkImports(tree.root).faults, []);
  });

  for (const planted of PLANTED) {
    test(`fails on ${planted.name}`, async (t) => {
      const tree = await plantTree({ ...CLEAN, ...planted.files });
      t.after(tree.remove);
      assert.deepEqual(checkImports(tree.root).faults, planted.faults);
    });
  }
});

describe('the import check as a command', { concurrency: true }, () => {
  test('exits 0 on a clean tree', async (t) => {
    const tree = await plantTree(CLEAN);
    t.after(tree.remove);
    const { code, out } = await runChecker(tree.root);
    assert.equal(code, 0, out);
  });

  test('exits 1 on an upward import and a cycle, printing each', async (t) => {
    const upward = PLANTED.find((c) => c.name === 'an upward import');
    const cycle = PLANTED.find((c) => c.name === 'a cycle');
    const files = { ...CLEAN, ...upward.files, ...cycle.files };
    const tree = await plantTree(files);
    t.after(tree.remove);
    const { code, out } = await runChecker(tree.root);
    assert.equal(code, 1, out);
    const lines = out.split('\n').filter(Boolean);
    const summary = `check-imports: 2 fault(s) in ${Object.keys(files).length} modules`;
    assert.deepEqual(lines, [...upward.faults, ...cycle.faults, summary]);
  });

  test('exits 2 on a missing or empty tree, never 0', async (t) => {
    const empty = await plantTree({ 'README.md': 'no modules here\n' });
    t.after(empty.remove);
    for (const root of [join(tmpdir(), 'check-imports-no-such-tree'), empty.root]) {
      const { code, out } = await runChecker(root);
      assert.equal(code, 2, out);
    }
  });
});

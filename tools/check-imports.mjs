#!/usr/bin/env node
// Checks the import layers of the web client: no module imports a layer above its own, other
// areas reach the masking engine only through its index, product code never imports a test
// helper, and no product module takes part in an import cycle.
//
// Usage: node tools/check-imports.mjs [web root]   (default: the repository's web/)
// Exits 0 when the tree holds, 1 with one line per fault, 2 when there is no tree to check.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { basename, dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

// Low to high, by directory under web/. A module may import its own layer and those below it.
// Every directory under web/ that holds code must appear here, so a new one is placed on purpose.
const LAYERS = [
  ['lib'],
  ['widgets'],
  ['store'],
  ['i18n', 'kloak'],
  ['shell', 'account'],
  ['chat'],
  ['documents', 'sync', 'reminders', 'voice', 'updates', 'ui', 'site', 'ops'],
  // The composition root: it builds the stores, facades and features and hands them down, so it
  // may import anything, and nothing imports it.
  ['app'],
];

// Areas whose inside is private: every importer from another directory goes through this file.
const ENTRY_POINTS = { kloak: 'kloak/index.ts' };

const SOURCE = /\.(?:ts|tsx)$/;

// Test files and testing/ folders may reach across layers to wire fakes; they stay out of the
// cycle check, and product code may not import them.
export function isTestModule(path) {
  return /\.test\.tsx?$/.test(path) || path.split('/').includes('testing');
}

function rankOf(path) {
  const area = path.split('/')[0];
  const rank = LAYERS.findIndex((layer) => layer.includes(area));
  return rank < 0 ? undefined : rank;
}

function areaOf(path) {
  return path.split('/')[0];
}

export function listSources(root) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.name === 'node_modules' || entry.name.startsWith('.')) continue;
      const full = join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (SOURCE.test(entry.name)) found.push(relative(root, full).split(sep).join('/'));
    }
  };
  walk(root);
  return found.sort();
}

// The text of a specifier written as a string, or as a template with no substitution; a template
// with substitutions is kept up to its first one, which still names the folder it reaches into.
function specifierText(node) {
  if (ts.isStringLiteralLike(node)) return { text: node.text, whole: true };
  if (ts.isTemplateExpression(node)) return { text: node.head.text, whole: false };
  return undefined;
}

// Every module specifier of a file with its line: static imports and re-exports (type-only
// ones too, since a type ties layers as much as a value does), dynamic imports (also written as
// template strings), require() calls and import types.
function importsOf(fileName, text) {
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, kind);
  const found = [];
  const add = (node) => {
    const specifier = node && specifierText(node);
    if (!specifier) return;
    const line = source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1;
    found.push({ specifier: specifier.text, whole: specifier.whole, line });
  };
  const isRequire = (node) => ts.isIdentifier(node.expression) && node.expression.text === 'require';
  const visit = (node) => {
    if (ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) add(node.moduleSpecifier);
    else if (ts.isImportEqualsDeclaration(node) && ts.isExternalModuleReference(node.moduleReference)) {
      add(node.moduleReference.expression);
    } else if (ts.isCallExpression(node) && (node.expression.kind === ts.SyntaxKind.ImportKeyword || isRequire(node))) {
      add(node.arguments[0]);
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) add(node.argument.literal);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// Bundler resolution of a relative specifier: the file itself, then with .ts/.tsx, then the
// directory's index. A `.js` specifier may name its `.ts` source.
export function resolveSpecifier(root, from, specifier) {
  const base = resolve(root, dirname(from), specifier.replace(/[?#].*$/, ''));
  const stem = base.replace(/\.(?:js|jsx|mjs)$/, '');
  const candidates = [
    base,
    `${stem}.ts`,
    `${stem}.tsx`,
    `${base}.ts`,
    `${base}.tsx`,
    join(base, 'index.ts'),
    join(base, 'index.tsx'),
  ];
  const hit = candidates.find(isFile);
  if (!hit) return { unresolved: true };
  const path = relative(root, hit).split(sep).join('/');
  if (path.startsWith('..')) return { outside: true };
  return { path, source: SOURCE.test(path) };
}

// What the fixed head of a computed specifier reaches: `chat/*` for '../chat/' or '../chat/x-'.
function reachedFolder(root, from, head) {
  const base = resolve(root, dirname(from), head.endsWith('/') ? `${head}x` : head);
  return `${dirname(relative(root, base).split(sep).join('/'))}/*`;
}

function layerFaults(from, to, line, show) {
  const faults = [];
  const where = `${show(from)}:${line} -> ${show(to)}`;
  const fromArea = from.split('/')[0];
  const toArea = to.split('/')[0];
  const entry = ENTRY_POINTS[toArea];
  if (entry && fromArea !== toArea && to !== entry) {
    faults.push(`deep import: ${where} (${toArea} is reached only through ${show(entry)})`);
  }
  if (isTestModule(to) && !isTestModule(from)) faults.push(`test helper in product code: ${where}`);
  if (isTestModule(from)) return faults;
  const fromRank = rankOf(from);
  const toRank = rankOf(to);
  if (toRank !== undefined && fromRank !== undefined && toRank > fromRank) {
    faults.push(`upward import: ${where} (${areaOf(from)} may not import ${areaOf(to)})`);
  }
  return faults;
}

// One shortest cycle through `start` inside its strongly connected component.
function cycleThrough(start, members, edges) {
  const previous = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const node = queue.shift();
    for (const { to } of edges.get(node) ?? []) {
      if (to === start) {
        const chain = [start];
        for (let at = node; at !== start; at = previous.get(at)) chain.splice(1, 0, at);
        return [...chain, start];
      }
      if (members.has(to) && !previous.has(to)) {
        previous.set(to, node);
        queue.push(to);
      }
    }
  }
  return [start, start];
}

// Tarjan's strongly connected components; each with more than one module, or a module that
// imports itself, is a cycle.
function cycles(nodes, edges) {
  let counter = 0;
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const found = [];
  const connect = (node) => {
    index.set(node, counter);
    low.set(node, counter);
    counter += 1;
    stack.push(node);
    onStack.add(node);
    for (const { to } of edges.get(node) ?? []) {
      if (!index.has(to)) {
        connect(to);
        low.set(node, Math.min(low.get(node), low.get(to)));
      } else if (onStack.has(to)) low.set(node, Math.min(low.get(node), index.get(to)));
    }
    if (low.get(node) !== index.get(node)) return;
    const members = new Set();
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      members.add(member);
    } while (member !== node);
    const selfLoop = (edges.get(node) ?? []).some((e) => e.to === node);
    if (members.size > 1 || selfLoop) {
      const first = [...members].sort()[0];
      found.push({ chain: cycleThrough(first, members, edges), members });
    }
  };
  for (const node of nodes) if (!index.has(node)) connect(node);
  return found;
}

export function checkImports(root) {
  // Modules are shown from the web root's parent, so they read as repository paths.
  const show = (path) => `${basename(root)}/${path}`;
  const faults = [];
  const modules = listSources(root);
  const edges = new Map();
  for (const from of modules) {
    if (rankOf(from) === undefined) faults.push(`not in the layer table: ${show(from)}`);
    const product = !isTestModule(from);
    for (const { specifier, whole, line } of importsOf(from, readFileSync(join(root, from), 'utf8'))) {
      if (!specifier.startsWith('./') && !specifier.startsWith('../')) continue;
      if (!whole) {
        // A computed specifier: the folder it reaches into is all there is to check.
        faults.push(...layerFaults(from, reachedFolder(root, from, specifier), line, show));
        continue;
      }
      const target = resolveSpecifier(root, from, specifier);
      if (target.unresolved) faults.push(`unresolved import: ${show(from)}:${line} '${specifier}'`);
      if (!target.source) continue;
      faults.push(...layerFaults(from, target.path, line, show));
      if (product && !isTestModule(target.path)) {
        if (!edges.has(from)) edges.set(from, []);
        edges.get(from).push({ to: target.path, line });
      }
    }
  }
  const lineOf = (from, to) => edges.get(from).find((e) => e.to === to).line;
  for (const { chain, members } of cycles(modules, edges)) {
    const steps = chain.map((m, i) => (i + 1 < chain.length ? `${show(m)}:${lineOf(m, chain[i + 1])}` : show(m)));
    const others = [...members].filter((m) => !chain.includes(m)).sort();
    const more = others.length > 0 ? ` (tied in the same loop: ${others.map(show).join(', ')})` : '';
    faults.push(`cycle: ${steps.join(' -> ')}${more}`);
  }
  return { modules: modules.length, faults };
}

function main() {
  const here = dirname(fileURLToPath(import.meta.url));
  const root = resolve(process.argv[2] ?? join(here, '..', 'web'));
  let result;
  try {
    result = checkImports(root);
    // A tree with nothing in it would pass without having been checked.
    if (result.modules === 0) throw new Error('no modules');
  } catch (err) {
    console.error(`check-imports: cannot read ${root}: ${err.message}`);
    return 2;
  }
  for (const fault of result.faults) console.log(fault);
  if (result.faults.length > 0) {
    console.log(`check-imports: ${result.faults.length} fault(s) in ${result.modules} modules`);
    return 1;
  }
  console.log(`check-imports: ${result.modules} modules hold their layers, no cycle`);
  return 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) process.exitCode = main();

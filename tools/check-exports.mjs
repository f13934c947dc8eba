#!/usr/bin/env node
// Checks that every export of a product module of the web client is imported by another
// product module (tests and testing/ helpers do not count): an export nothing imports is code
// that only its tests keep alive, or none at all. Names on the allow list are let through.
//
// Usage: node tools/check-exports.mjs [web root] [--allow FILE] [--also FILE...]
//   web root  default: the repository's web/
//   --allow   names let through, one `module name -- reason` a line (module as web/chat/x.ts,
//             name `*` for every export of the module); default tools/unused-exports-allowed.txt
//   --also    product files outside the web root that import from it (default: vite.config.ts)
// Exits 0 when every export is used, 1 with one line per unused export, 2 when there is no
// tree to check or the allow list cannot be read.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { isTestModule, listSources, resolveSpecifier } from './check-imports.mjs';

const ALL = '*';

function parse(fileName, text) {
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  return ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, kind);
}

const hasExportKeyword = (node) =>
  (ts.canHaveModifiers(node) ? ts.getModifiers(node) : undefined)?.some(
    (m) => m.kind === ts.SyntaxKind.ExportKeyword,
  ) ?? false;
const hasDefaultKeyword = (node) =>
  (ts.canHaveModifiers(node) ? ts.getModifiers(node) : undefined)?.some(
    (m) => m.kind === ts.SyntaxKind.DefaultKeyword,
  ) ?? false;

// The identifier a function, class, interface, type or enum declaration is named by.
function nameOf(statement) {
  const name = /** @type {{ name?: import('typescript').Node }} */ (statement).name;
  return name && ts.isIdentifier(name) ? name : undefined;
}

function bindingNames(name, out) {
  if (ts.isIdentifier(name)) out.push(name.text);
  else for (const element of name.elements) if (!ts.isOmittedExpression(element)) bindingNames(element.name, out);
}

// What one module offers and what it takes from others. `declared`: its own exports, name ->
// line; `forwards`: `export { a as b } from './m'`, b -> {specifier, name: a}; `stars`: the
// specifiers of `export * from`; `uses`: specifier -> names it imports (ALL for a namespace,
// a dynamic import or an import type); `read`: the names the module's own code mentions.
export function moduleFacts(fileName, text) {
  const source = parse(fileName, text);
  const lineOf = (node) => source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1;
  const facts = { declared: new Map(), forwards: new Map(), stars: [], uses: new Map(), read: new Set() };
  const use = (specifier, name) => {
    if (!facts.uses.has(specifier)) facts.uses.set(specifier, new Set());
    facts.uses.get(specifier).add(name);
  };
  const declare = (name, node) => facts.declared.set(name, lineOf(node));

  for (const statement of source.statements) {
    if (ts.isImportDeclaration(statement) && ts.isStringLiteralLike(statement.moduleSpecifier)) {
      const specifier = statement.moduleSpecifier.text;
      const clause = statement.importClause;
      if (!clause) continue;
      if (clause.name) use(specifier, 'default');
      const bindings = clause.namedBindings;
      if (bindings && ts.isNamespaceImport(bindings)) use(specifier, ALL);
      else if (bindings && ts.isNamedImports(bindings))
        for (const e of bindings.elements) use(specifier, (e.propertyName ?? e.name).text);
    } else if (ts.isExportDeclaration(statement)) {
      const specifier =
        statement.moduleSpecifier && ts.isStringLiteralLike(statement.moduleSpecifier)
          ? statement.moduleSpecifier.text
          : undefined;
      const clause = statement.exportClause;
      if (!clause) {
        if (specifier) facts.stars.push(specifier);
      } else if (ts.isNamespaceExport(clause)) {
        if (specifier) use(specifier, ALL);
        declare(clause.name.text, statement);
      } else {
        for (const e of clause.elements) {
          const local = (e.propertyName ?? e.name).text;
          if (specifier) facts.forwards.set(e.name.text, { specifier, name: local, line: lineOf(e) });
          else declare(e.name.text, e);
        }
      }
    } else if (ts.isExportAssignment(statement)) {
      declare('default', statement);
    } else if (hasExportKeyword(statement)) {
      if (hasDefaultKeyword(statement)) declare('default', statement);
      else if (ts.isVariableStatement(statement)) {
        for (const d of statement.declarationList.declarations) {
          const names = [];
          bindingNames(d.name, names);
          for (const name of names) declare(name, d);
        }
      } else {
        const name = nameOf(statement);
        if (name) declare(name.text, statement);
      }
    }
  }

  // Names the module itself reads: every identifier but the exported declarations' own names
  // and the names in export lists.
  const ownNames = new Set();
  for (const statement of source.statements) {
    if (hasExportKeyword(statement) && ts.isVariableStatement(statement)) {
      for (const d of statement.declarationList.declarations) ownNames.add(d.name);
    } else if (hasExportKeyword(statement) && nameOf(statement)) ownNames.add(nameOf(statement));
  }
  const visit = (node) => {
    if (ts.isIdentifier(node) && !ownNames.has(node) && !ts.isExportSpecifier(node.parent)) {
      facts.read.add(node.text);
    }
    // Dynamic imports and import types anywhere in the file take the whole module.
    if (
      ts.isCallExpression(node) &&
      node.expression.kind === ts.SyntaxKind.ImportKeyword &&
      node.arguments[0] &&
      ts.isStringLiteralLike(node.arguments[0])
    ) {
      use(node.arguments[0].text, ALL);
    } else if (
      ts.isImportTypeNode(node) &&
      ts.isLiteralTypeNode(node.argument) &&
      ts.isStringLiteralLike(node.argument.literal)
    ) {
      use(node.argument.literal.text, ALL);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return facts;
}

// The allow list: `module name -- reason` a line; `#` starts a comment line.
export function parseAllowList(text) {
  const allowed = new Map();
  const faults = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) return;
    const m = /^(\S+)\s+(\S+)\s+--\s+(\S.*)$/.exec(line);
    if (!m) {
      faults.push(`line ${i + 1}: expected "module name -- reason", got "${line}"`);
      return;
    }
    if (!allowed.has(m[1])) allowed.set(m[1], new Set());
    allowed.get(m[1]).add(m[2]);
  });
  return { allowed, faults };
}

function relativeSpecifier(specifier) {
  return specifier.startsWith('./') || specifier.startsWith('../');
}

// `also`: product files outside the root (absolute paths) whose imports count too.
export function checkExports(root, { allowed: listed = new Map(), also = [] } = {}) {
  const prefix = `${root.split(sep).at(-1)}/`;
  const show = (path) => `${prefix}${path}`;
  // The list names modules as they are shown, from the web root's parent.
  const allowed = new Map([...listed].map(([m, names]) => [m.startsWith(prefix) ? m.slice(prefix.length) : m, names]));
  const modules = listSources(root).filter((m) => !m.endsWith('.d.ts'));
  const facts = new Map(modules.map((m) => [m, moduleFacts(m, readFileSync(join(root, m), 'utf8'))]));
  const target = (from, specifier) => {
    if (!relativeSpecifier(specifier)) return undefined;
    const hit = resolveSpecifier(root, from, specifier);
    return hit.source && facts.has(hit.path) ? hit.path : undefined;
  };

  // Marks `name` of `module` used by a product module or by a test, following re-exports to
  // the module that declares it.
  const usedBy = { product: new Map(), test: new Map() };
  const mark = (kind, module, name, seen = new Set()) => {
    const key = `${module}\u0000${name}`;
    if (seen.has(key)) return;
    seen.add(key);
    const f = facts.get(module);
    if (!f) return;
    const record = (n) => {
      if (!usedBy[kind].has(module)) usedBy[kind].set(module, new Set());
      usedBy[kind].get(module).add(n);
    };
    if (name === ALL) {
      for (const n of [...f.declared.keys(), ...f.forwards.keys()]) mark(kind, module, n, seen);
      for (const s of f.stars) {
        const to = target(module, s);
        if (to) mark(kind, to, ALL, seen);
      }
      return;
    }
    if (f.declared.has(name)) record(name);
    const forward = f.forwards.get(name);
    if (forward) {
      record(name);
      const to = target(module, forward.specifier);
      if (to) mark(kind, to, forward.name, seen);
    }
    if (!f.declared.has(name) && !forward) {
      for (const s of f.stars) {
        const to = target(module, s);
        if (to) mark(kind, to, name, seen);
      }
    }
  };

  const take = (kind, from, uses, resolveFrom) => {
    for (const [specifier, names] of uses) {
      const to = resolveFrom(specifier);
      if (!to || to === from) continue;
      for (const name of names) mark(kind, to, name);
    }
  };
  for (const [module, f] of facts) {
    const kind = isTestModule(module) ? 'test' : 'product';
    take(kind, module, f.uses, (s) => target(module, s));
    // A forward or a star is the re-exporting module's own use only once someone takes it.
  }
  for (const file of also) {
    const f = moduleFacts(file, readFileSync(file, 'utf8'));
    const inRoot = (specifier) => {
      if (!relativeSpecifier(specifier)) return undefined;
      const hit = resolveSpecifier(root, relative(root, file), specifier);
      return hit.source && facts.has(hit.path) ? hit.path : undefined;
    };
    take('product', file, f.uses, inRoot);
  }

  const unused = [];
  for (const [module, f] of facts) {
    if (isTestModule(module)) continue;
    // A forward (`export { a } from './m'`) is an area's listed surface; what it names is
    // checked where it is declared.
    const exported = [...f.declared].map(([name, line]) => ({ name, line }));
    for (const { name, line } of exported) {
      if (usedBy.product.get(module)?.has(name)) continue;
      // Still used where it is declared: only the word `export` is spare, and a test may
      // reach through it.
      if (f.declared.has(name) && f.read.has(name)) continue;
      const allow = allowed.get(module);
      if (allow && (allow.has(name) || allow.has(ALL))) continue;
      const byTests = usedBy.test.get(module)?.has(name) ?? false;
      unused.push({ module, name, line, byTests, text: `${show(module)}:${line} ${name}` });
    }
  }
  unused.sort((a, b) => a.text.localeCompare(b.text, 'en'));

  // Allow-list entries that no longer name an unused export: the list can shrink.
  const stale = [];
  for (const [module, names] of allowed) {
    const f = facts.get(module);
    for (const name of names) {
      if (!f) stale.push(`${show(module)} ${name} (no such module)`);
      else if (name === ALL) continue;
      else if (!f.declared.has(name) && !f.forwards.has(name)) stale.push(`${show(module)} ${name} (no such export)`);
      else if (usedBy.product.get(module)?.has(name)) stale.push(`${show(module)} ${name} (imported now)`);
    }
  }
  return { modules: modules.length, unused, stale };
}

function argsOf(argv, here) {
  const options = { root: join(here, '..', 'web'), allow: join(here, 'unused-exports-allowed.txt'), also: null };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--allow') options.allow = argv[++i];
    else if (argv[i] === '--also') {
      options.also ??= [];
      while (argv[i + 1] && !argv[i + 1].startsWith('--')) options.also.push(resolve(argv[++i]));
    } else options.root = argv[i];
  }
  options.root = resolve(options.root);
  options.also ??= [join(here, '..', 'vite.config.ts')].filter(existsSync);
  return options;
}

function main() {
  const here = dirname(fileURLToPath(import.meta.url));
  const options = argsOf(process.argv.slice(2), here);
  let allowed = new Map();
  if (existsSync(options.allow)) {
    const list = parseAllowList(readFileSync(options.allow, 'utf8'));
    if (list.faults.length > 0) {
      for (const fault of list.faults) console.error(`check-exports: ${options.allow}: ${fault}`);
      return 2;
    }
    allowed = list.allowed;
  }
  let result;
  try {
    result = checkExports(options.root, { allowed, also: options.also });
    if (result.modules === 0) throw new Error('no modules');
  } catch (err) {
    console.error(`check-exports: cannot read ${options.root}: ${err.message}`);
    return 2;
  }
  for (const entry of result.stale) console.log(`allow list entry no longer needed: ${entry}`);
  for (const u of result.unused) {
    console.log(`unused export: ${u.text}${u.byTests ? ' (imported only by tests)' : ' (imported by nothing)'}`);
  }
  if (result.unused.length > 0) {
    console.log(`check-exports: ${result.unused.length} export(s) that no product module imports`);
    return 1;
  }
  console.log(`check-exports: every export of ${result.modules} modules is imported by a product module`);
  return 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) process.exitCode = main();

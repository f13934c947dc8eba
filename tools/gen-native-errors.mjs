#!/usr/bin/env node
// Writes the web client's tables of native failure texts from the host's one table,
// src/base/failure_texts.def, so the two sides cannot drift: the vault's texts into
// web/store/vault_errors.ts (the store sits below the shell) and the others into
// web/shell/native_errors.ts. Texts the web client does not compare are left out.
//
// Usage: node tools/gen-native-errors.mjs [--check]
//   --check  writes nothing; exits 1, naming the files, when a committed table is not current
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
export const TABLE_FILE = 'src/base/failure_texts.def';

// One entry per line `ORVANE_FAILURE(code, "text"[, table, webName])`.
export function parseFailureTable(text) {
  const entries = [];
  for (const line of text.split('\n')) {
    if (!line.startsWith('ORVANE_FAILURE(')) continue;
    const m = /^ORVANE_FAILURE\((\w+), "((?:[^"\\]|\\.)*)"(?:, (\w+), (\w+))?\)$/.exec(line.trim());
    if (!m) throw new Error(`${TABLE_FILE}: cannot read ${line}`);
    entries.push({ code: m[1], text: JSON.parse(`"${m[2]}"`), table: m[3], webName: m[4] });
  }
  return entries;
}

const members = (entries, table) =>
  entries
    .filter((e) => e.table === table)
    .map((e) => `  ${e.webName}: ${quote(e.text)},\n`)
    .join('');

const quote = (text) => `'${text.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;

const HEADER = `// Written by tools/gen-native-errors.mjs from ${TABLE_FILE}; change that file, not this one.\n`;

// Path (from the repository root) to text of each generated file.
export function generatedTables(entries) {
  return {
    'web/store/vault_errors.ts':
      HEADER +
      "// The fixed texts with which the vault's seal and open reject a call.\n" +
      `export const VAULT_ERRORS = Object.freeze({\n${members(entries, 'vault')}} as const);\n`,
    'web/shell/native_errors.ts':
      HEADER +
      '// The fixed texts with which native commands reject a call. The web client compares a\n' +
      "// rejection only with these, as it names commands only through the bridge's facades. The\n" +
      "// vault's texts are declared below the shell, in the store, and are taken from there.\n" +
      "import { VAULT_ERRORS } from '../store/vault_errors';\n\n" +
      'export const NATIVE_ERRORS = Object.freeze({\n' +
      '  ...VAULT_ERRORS,\n' +
      `${members(entries, 'shell')}} as const);\n`,
  };
}

export function staleTables(root = repo) {
  const tables = generatedTables(parseFailureTable(readFileSync(join(root, TABLE_FILE), 'utf8')));
  return Object.entries(tables)
    .filter(([path, text]) => {
      try {
        return readFileSync(join(root, path), 'utf8') !== text;
      } catch {
        return true;
      }
    })
    .map(([path]) => path);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv.includes('--check')) {
    const stale = staleTables();
    for (const path of stale) console.error(`${path} is not current: run node tools/gen-native-errors.mjs`);
    process.exit(stale.length ? 1 : 0);
  }
  const tables = generatedTables(parseFailureTable(readFileSync(join(repo, TABLE_FILE), 'utf8')));
  for (const [path, text] of Object.entries(tables)) writeFileSync(join(repo, path), text);
}

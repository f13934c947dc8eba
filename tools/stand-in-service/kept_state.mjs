// What the stand-in keeps across its runs when started with --keep-state (`make run` does): the
// families' lasting state in DIR/kept.json, so the signed-in device stays signed in from one run
// to the next. The file holds test sessions only; it and its folder are the user's alone.
import { chmodSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const FILE = 'kept.json';

// The folder, made (or narrowed) to the user's alone.
export function privateDir(dir) {
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  chmodSync(dir, 0o700);
}

// Each family with a `kept` {save, restore} gets back what it saved last; a missing or
// unreadable file restores nothing.
export function restoreKept(dir, families) {
  let saved;
  try {
    saved = JSON.parse(readFileSync(join(dir, FILE), 'utf8'));
  } catch {
    return;
  }
  if (!saved || typeof saved !== 'object') return;
  for (const [name, family] of Object.entries(families)) {
    if (family.kept && saved[name] !== undefined) family.kept.restore(saved[name]);
  }
}

// Written whole and renamed in, 0600, so a run that stops midway leaves the last whole file.
export function saveKept(dir, families) {
  const out = {};
  for (const [name, family] of Object.entries(families)) if (family.kept) out[name] = family.kept.save();
  const part = join(dir, `${FILE}.part`);
  writeFileSync(part, JSON.stringify(out), { mode: 0o600 });
  chmodSync(part, 0o600);
  renameSync(part, join(dir, FILE));
}

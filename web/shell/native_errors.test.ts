import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { NATIVE_ERRORS } from './native_errors';

// Every C++ string literal of the host (its table of failure texts included), so that the table
// cannot drift from what it answers.
function nativeLiterals(): Set<string> {
  const root = join(__dirname, '..', '..', 'src');
  const literals = new Set<string>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.(cpp|h|def)$/.test(entry.name))
        for (const m of readFileSync(path, 'utf8').matchAll(/"((?:[^"\\\n]|\\.)*)"/g)) literals.add(m[1]);
    }
  };
  walk(root);
  return literals;
}

describe('native error texts', () => {
  const literals = nativeLiterals();
  it.each(Object.entries(NATIVE_ERRORS))('%s is a text the host answers with', (_name, text) => {
    expect(literals.has(text)).toBe(true);
  });

  it('holds each text once', () => {
    const texts = Object.values(NATIVE_ERRORS);
    expect(new Set(texts).size).toBe(texts.length);
  });
});

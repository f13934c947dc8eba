// The held-out names that the corpus calls unseen must be unseen: absent from every shipped list.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import * as data from './dictionary_data';

const unseen = JSON.parse(readFileSync('tools/dictionaries/unseen-names.json', 'utf8')) as {
  given: string[];
  surnames: string[];
};

function shippedWords(): Map<string, Set<string>> {
  const out = new Map<string, Set<string>>();
  const add = (list: string, words: Iterable<string>) => {
    for (const w of words) {
      if (!out.has(w)) out.set(w, new Set());
      out.get(w)!.add(list);
    }
  };
  for (const [name, value] of Object.entries(data)) {
    const texts = typeof value === 'string' ? [value] : Object.values(value as Record<string, string>);
    for (const text of texts)
      add(
        name,
        text
          .split(/[ |]/)
          .filter(Boolean)
          .flatMap((entry) => [entry, entry.replace(/:[a-z,]+$/, '')]),
      );
  }
  return out;
}

describe('the held-out names', () => {
  it('are not in any shipped list, in any form', () => {
    const shipped = shippedWords();
    const found = [...unseen.given, ...unseen.surnames]
      .filter((w) => shipped.has(w))
      .map((w) => `${w}: ${[...shipped.get(w)!].join(', ')}`);
    expect(found).toEqual([]);
  });

  it('are a real share of the names, given names and surnames alike', () => {
    expect(unseen.given.length).toBeGreaterThan(500);
    expect(unseen.surnames.length).toBeGreaterThan(300);
  });
});

// The word lists built in short pieces ahead of the first look for names answer exactly as the
// lists built at their first use, also when a lookup comes while a list is half built.
import { describe, expect, it, vi } from 'vitest';
import * as data from './dictionary_data';

type Dictionaries = typeof import('./dictionaries');

// A fresh copy of the module: no list built yet.
async function fresh(): Promise<Dictionaries> {
  vi.resetModules();
  return import('./dictionaries');
}

// Entries spread over each list (its start, middle and end), and near misses of them.
function spread(text: string, separator: string): string[] {
  const entries = text.split(separator).filter(Boolean);
  const step = Math.max(1, Math.floor(entries.length / 60));
  const picked = entries.filter((_, i) => i % step === 0 || i === entries.length - 1);
  return picked.flatMap((e) => [e, `${e}x`, e.slice(0, -1), e.split(' ')[0]]);
}

const asked = [
  ...spread(data.givenNameList, ' '),
  ...spread(data.surnameList, ' '),
  ...spread(data.ambiguousNameList, ' ').map((e) => e.replace(/:.*$/, '')),
  ...spread(data.publicEntityList, '|'),
  ...spread(data.placeList, ' '),
  ...spread(data.multiWordPlaceList, '|'),
  ...spread(data.multiWordOccupationList, '|'),
  ...Object.values(data.commonWordLists).flatMap((list) => spread(list, ' ')),
  'Małgorzatą',
  'Kowalskiego',
  'Zoë',
  'São Paulo',
  'Ciudad de México',
];

function answers(d: Dictionaries) {
  return asked.map((w) => [
    d.isGivenName(w, ['pl', 'de']),
    d.isSurname(w, ['pl', 'de']),
    d.isSecondSurname(w),
    d.ambiguousIn(w),
    d.isPublicEntityText(w),
    d.isPublicEntityText(d.withoutAccents(w)),
    d.beginsPublicEntityText(w),
    d.isPlaceText(w),
    d.isOccupation(w),
    d.isOrganizationKind(w),
    d.isCommonWord(w),
    d.isCommonWord(w, ['fr']),
  ]);
}

describe('the word lists built in pieces', () => {
  it('answer as the lists built at their first use, and the longest lists take many pieces', async () => {
    const atFirstUse = answers(await fresh());
    const d = await fresh();
    let pieces = 0;
    for (const _ of d.wordListPieces()) pieces++;
    expect(pieces).toBeGreaterThan(data.givenNameList.length / 20_000);
    expect(answers(d)).toEqual(atFirstUse);
    expect(d.institutionWordList()).toEqual([...new Set(data.institutionWordList.split(' ').filter(Boolean))]);
  });

  it('a lookup while lists are half built finishes them at once, and the pieces go on with the rest', async () => {
    const atFirstUse = answers(await fresh());
    for (const before of [3, 40, 120]) {
      const d = await fresh();
      const pieces = d.wordListPieces();
      for (let i = 0; i < before; i++) pieces.next();
      expect(answers(d), `after ${before} pieces`).toEqual(atFirstUse);
      let rest = 0;
      while (!pieces.next().done) rest++;
      expect(rest).toBeLessThan(5);
      expect(answers(d)).toEqual(atFirstUse);
    }
  });
});

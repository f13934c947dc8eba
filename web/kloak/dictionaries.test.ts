// The held-out names that the corpus calls unseen must be unseen: absent from every shipped list;
// accents are dropped the same way whether or not a text is plain ASCII.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  beginsPublicEntityText,
  isGivenName,
  isPlainAscii,
  isPublicEntityText,
  phraseKey,
  withoutAccents,
  wordKey,
} from './dictionaries';
import * as data from './dictionary_data';
import { finished } from '../lib/step_by_step';
import { wordListInPieces } from './word_list';

const wordList = (text: string, separator: string) => finished(wordListInPieces(text, separator));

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

  // paweł held out while pawel ships would count as unseen a name the lists know.
  it('share no spelling with a shipped word once accents and letters of their own are folded', () => {
    const spelling = (w: string) =>
      w
        .normalize('NFD')
        .replace(/\p{M}/gu, '')
        .replace(/ł/g, 'l')
        .replace(/ø/g, 'o')
        .replace(/[đð]/g, 'd')
        .replace(/ß/g, 'ss')
        .replace(/æ/g, 'ae')
        .replace(/œ/g, 'oe')
        .replace(/þ/g, 'th')
        .replace(/ı/g, 'i')
        .normalize('NFC');
    const shipped = new Map([...shippedWords().keys()].map((w) => [spelling(w), w]));
    const found = [...unseen.given, ...unseen.surnames]
      .filter((w) => shipped.has(spelling(w)))
      .map((w) => `${w}: ${shipped.get(spelling(w))}`);
    expect(found).toEqual([]);
  });

  it('are a real share of the names, given names and surnames alike', () => {
    expect(unseen.given.length).toBeGreaterThan(500);
    expect(unseen.surnames.length).toBeGreaterThan(300);
  });
});

describe('withoutAccents', () => {
  it.each([
    ['Chateau Margaux', 'Chateau Margaux'],
    ['Château Margaux', 'Chateau Margaux'],
    ['Ångström', 'Angstrom'],
    ['e\u0301', 'e'],
    ['\u007f~', '\u007f~'],
    ['\u0080a\u0300', '\u0080a'],
    ['Łódź', 'Łodz'],
    ['', ''],
  ])('%j without its accents is %j', (text, want) => {
    expect(withoutAccents(text)).toBe(want);
  });
});

// Plain ASCII skips the normalising and the expressions: its keys must be those of the long way.
describe('the keys of words and names', () => {
  const slowWordKey = (w: string) =>
    w
      .normalize('NFC')
      .toLowerCase()
      .replace(/['’]s$/u, '');
  const slowPhraseKey = (t: string) => t.normalize('NFC').toLowerCase().replace(/\s+/g, ' ').trim();
  it.each([
    'anna',
    'ANNA',
    "Anna's",
    "ANNA'S",
    'Anna’s',
    "'s",
    "O'Brien",
    'Jean-Luc',
    'Zoë',
    'Zoe\u0308',
    'ZOE\u0308’S',
    'İstanbul',
    'New York',
    ' New  York ',
    ' New York',
    'New York ',
    'New\tYork\n',
    'new\u00a0york',
    'a\u2003b',
    'x\u000bY',
    'Château  Margaux',
    '',
    ' ',
  ])('%j', (text) => {
    expect(wordKey(text)).toBe(slowWordKey(text));
    expect(phraseKey(text)).toBe(slowPhraseKey(text));
  });
});

// The endings a given name takes in Polish, and the German genitive, lead to its base form.
describe('inflected given names', () => {
  it.each([
    ['Markiem', [], true],
    ['Tomkiem', [], true],
    ['Markowi', [], true],
    ['Tomku', [], true],
    ['Janem', [], true],
    ['Kasi', [], true],
    ['Annę', [], true],
    ['Anną', [], true],
    ['Ewie', [], true],
    ['Anny', [], true],
    ['Marka', ['pl'], true],
    ['Marka', ['en'], false],
    ['Łukasza', ['pl'], true],
    ['Łukasza', ['en'], false],
    ['Annas', ['de'], true],
    ['Jean-Luc', [], true],
    ['Anna’s', [], true],
    ['ANNA', [], true],
    ['Jan', [], true],
  ])('%s in %j', (word, languages, given) => {
    expect(isGivenName(word, languages)).toBe(given);
    expect(isGivenName(word.normalize('NFD'), languages)).toBe(given);
  });
});

// A key of plain ASCII is asked of the list without accents alone: the answers must be those of
// asking both lists, for the shipped entries and their near misses.
describe('public entities asked by plain ASCII', () => {
  const entries = data.publicEntityList.split('|').filter(Boolean);
  const withAccents = wordList(data.publicEntityList, '|');
  const plain = wordList(withoutAccents(data.publicEntityList), '|');
  const bothHave = (text: string) => {
    const key = phraseKey(text);
    return withAccents.has(key) || plain.has(withoutAccents(key));
  };
  const bothBegin = (word: string) => {
    const first = word.normalize('NFC').toLowerCase();
    return withAccents.beginsEntry(first) || plain.beginsEntry(withoutAccents(first));
  };
  const accented = entries.filter((e) => !isPlainAscii(e));
  const samples = [...entries.filter((_, i) => i % 7 === 0), ...accented, ...accented.map(withoutAccents)];
  const texts = samples.flatMap((e) => [e, e.toUpperCase(), e.normalize('NFD'), `${e}x`, e.split(' ')[0]]);

  it('are found as in both lists', () => {
    expect(accented.length).toBeGreaterThan(0);
    expect(texts.filter((t) => isPublicEntityText(t) !== bothHave(t))).toEqual([]);
  });

  it('open entries as in both lists', () => {
    expect(texts.filter((t) => !t.includes(' ') && beginsPublicEntityText(t) !== bothBegin(t))).toEqual([]);
  });
});

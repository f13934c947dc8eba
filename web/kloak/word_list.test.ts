import { describe, expect, it } from 'vitest';
import { withoutAccents } from './dictionaries';
import * as data from './dictionary_data';
import { finished } from '../lib/step_by_step';
import { wordListInPieces } from './word_list';

const wordList = (text: string, separator: string) => finished(wordListInPieces(text, separator));

describe('wordList', () => {
  it.each([
    ['sorted', 'ab abc abd b', ' ', ['ab', 'abc', 'abd', 'b'], ['a', 'abcd', 'aa', 'c', '', 'ab ']],
    ['unsorted', 'zed ab b abc', ' ', ['zed', 'ab', 'b', 'abc'], ['a', 'z', 'abcd']],
    ['empty entries and edges', '  ab  |x ', ' ', ['ab', '|x'], ['', ' ', 'x']],
    [
      'bars, spaces inside',
      'new york|saint-étienne|são paulo',
      '|',
      ['new york', 'saint-étienne', 'são paulo'],
      ['new', 'sao paulo'],
    ],
    ['one entry', 'łódź', ' ', ['łódź'], ['lodz', 'łód']],
    ['nothing', '', ' ', [], ['', 'a']],
  ])('%s', (_, text, separator, inside, outside) => {
    const list = wordList(text, separator);
    for (const w of inside) expect(list.has(w), w).toBe(true);
    for (const w of outside) expect(list.has(w), w).toBe(false);
  });

  it.each([
    ['the start of a longer entry', 'new york|newark|paris', 'new ', true],
    ['a whole entry', 'new york|newark|paris', 'paris', true],
    ['the last entry', 'a|b|zed', 'ze', true],
    ['before every entry', 'b|c', 'a', false],
    ['after every entry', 'b|c', 'd', false],
    ['between two entries', 'new york|newark', 'new y ', false],
    ['longer than the entry it sorts at', 'new|paris', 'new york', false],
    ['an unsorted list', 'zed|new york|ab', 'new ', true],
    ['nothing', '', 'a', false],
  ])('begins an entry: %s', (_, text, prefix, begins) => {
    expect(wordList(text, '|').hasPrefix(prefix)).toBe(begins);
  });

  it.each([
    ['the first word of an entry', 'new york|newark|paris', 'new', true],
    ['a whole entry of one word', 'new york|newark|paris', 'newark', false],
    ['the start of a first word', 'new york|newark', 'ne', false],
    ['a first word and more', 'new york', 'new y', false],
    ['two first words', 'new york city|paris', 'new york', true],
    ['nothing before a leading blank', ' x|y', '', true],
    ['nothing', 'x y', '', false],
    ['a list cut at blanks', 'new york', 'new', false],
    ['a first word many entries share', 'the a|the b|the c|theatre|then x', 'the', true],
    ['a word after a shared first word', 'the a|the b|the c|theatre|then x', 'then', true],
    ['an entry sorted among a shared first word', 'the a|the b|theatre', 'theatre', false],
  ])('begins an entry of several words: %s', (_, text, word, begins) => {
    const list = wordList(text, text.includes('|') || text.startsWith(' ') ? '|' : ' ');
    expect(list.beginsEntry(word)).toBe(begins);
    expect(list.beginsEntry(word)).toBe(list.hasPrefix(`${word} `));
  });

  it('begins an entry of several words where a prefix search of the shipped lists does', () => {
    for (const text of [data.publicEntityList, withoutAccents(data.publicEntityList), data.multiWordPlaceList]) {
      const list = wordList(text, '|');
      const firsts = [...new Set(text.split(/[| ]/).filter(Boolean))];
      const wrong = firsts
        .flatMap((w) => [w, `${w}x`, w.slice(0, -1), w.toUpperCase(), w.normalize('NFD')])
        .filter((w) => list.beginsEntry(w) !== list.hasPrefix(`${w} `));
      expect(wrong).toEqual([]);
    }
  });

  it('begins an entry where a scan of the shipped public names does', () => {
    const entries = data.publicEntityList.split('|').filter(Boolean);
    const list = wordList(data.publicEntityList, '|');
    const firsts = [...new Set(entries.map((e) => e.split(' ')[0]))].slice(0, 400);
    const wrong = firsts
      .flatMap((w) => [`${w} `, w, `${w}x`, w.slice(0, -1)])
      .filter((p) => list.hasPrefix(p) !== entries.some((e) => e.startsWith(p)));
    expect(wrong).toEqual([]);
  });

  // The lists the engine ships: the same answers a Set of the same entries gives, for every
  // entry and for near misses of each.
  it('answers as a Set does over the shipped lists', () => {
    const lists: Array<[string, string]> = [
      [data.givenNameList, ' '],
      [data.surnameList, ' '],
      [data.placeList, ' '],
      [data.publicEntityList, '|'],
      [data.multiWordPlaceList, '|'],
      ...Object.values(data.commonWordLists).map((text): [string, string] => [text, ' ']),
    ];
    for (const [text, separator] of lists) {
      const set = new Set(text.split(separator).filter(Boolean));
      const list = wordList(text, separator);
      const wrong = [...set]
        .flatMap((w) => [w, `${w}x`, w.slice(0, -1), `a${w}`])
        .filter((w) => list.has(w) !== set.has(w));
      expect(wrong).toEqual([]);
    }
  });
});

import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { matchesAfterWordEdge, splitWords, wholeOccurrences } from './cue_text';

// What the plain searches replace: the same look-arounds as one regular expression.
const escaped = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const byExpression = (text: string, surface: string) =>
  [...text.matchAll(new RegExp(`(?<![\\p{L}\\p{N}])${escaped(surface)}(?![\\p{L}\\p{N}])`, 'gu'))].map((m) => [
    m.index,
    m.index + m[0].length,
  ]);
const spansOf = (matches: RegExpExecArray[]) => matches.map((m) => [m.index, m.index + m[0].length, ...m.slice(1)]);

// Letters beside digits, hyphens, apostrophes, accents and a letter outside the basic plane.
const pieces = ['Ana', 'ana', 'Anas', '-', "'", ' ', '9', 'é', '𝐀', '😀', ',', '\n'];
const textOf = fc.array(fc.constantFrom(...pieces), { maxLength: 12 }).map((p) => p.join(''));

describe('wholeOccurrences', () => {
  it.each([
    [
      'a word among others',
      'call Ana now, Ana',
      'Ana',
      [
        [5, 8],
        [14, 17],
      ],
    ],
    ['inside a longer word', 'Anastasia and Banana', 'Ana', []],
    ['beside a digit', 'Ana9 9Ana', 'Ana', []],
    [
      'beside a hyphen or an apostrophe',
      "Ana-Lena d'Ana",
      'Ana',
      [
        [0, 3],
        [11, 14],
      ],
    ],
    ['after a letter outside the basic plane', '𝐀Ana 😀Ana', 'Ana', [[8, 11]]],
    ['a surface of several words', 'Acme Widgets and Acme Widgetsmith', 'Acme Widgets', [[0, 12]]],
  ])('%s', (_, text, surface, spans) => {
    expect(wholeOccurrences(text, surface)).toEqual(spans);
  });

  it('finds what the look-around expression finds', () => {
    fc.assert(
      fc.property(textOf, fc.constantFrom('Ana', 'ana', 'Ana-', "Ana's", '9'), (text, surface) => {
        expect(wholeOccurrences(text, surface)).toEqual(byExpression(text, surface));
        expect(wholeOccurrences(text, surface, true)).toEqual(byExpression(text, surface).slice(0, 1));
      }),
    );
  });
});

describe('matchesAfterWordEdge', () => {
  const expressions = [
    /(?<![\p{L}\p{N}])(?:ana|an)(?![\p{L}\p{N}])/giu,
    /(?<![\p{L}])(\p{Lu}\p{Ll}+)[ \t]+(ana)/gu,
    /(?<![\p{L}\p{N}])(?:x?)/gu,
    /(?:ana)/gu,
  ];

  it('gives the matches and groups of matchAll', () => {
    fc.assert(
      fc.property(textOf, fc.constantFrom(...expressions), (text, re) => {
        expect(spansOf(matchesAfterWordEdge(text, re))).toEqual(spansOf([...text.matchAll(re)]));
      }),
    );
  });

  it('leaves the expression it was given as it was', () => {
    const re = expressions[0];
    re.lastIndex = 0;
    matchesAfterWordEdge('an ana', re);
    expect(re.lastIndex).toBe(0);
  });
});

describe('splitWords', () => {
  const split = (text: string) => splitWords(text).map((w) => [w.text, w.start, w.elided]);
  // Both apostrophes open an elision; a name with one inside stays whole.
  it.each([
    [
      'straight apostrophe',
      "l'avocat",
      [
        ["l'", 0, true],
        ['avocat', 2, false],
      ],
    ],
    [
      'curly apostrophe',
      'l’avocat',
      [
        ['l’', 0, true],
        ['avocat', 2, false],
      ],
    ],
    [
      'longer article',
      'dell’Arte',
      [
        ['dell’', 0, true],
        ['Arte', 5, false],
      ],
    ],
    [
      'two letters',
      'qu’il',
      [
        ['qu’', 0, true],
        ['il', 3, false],
      ],
    ],
    [
      'a name, no elision',
      'O’Brien and d’Ana',
      [
        ['O’Brien', 0, false],
        ['and', 8, false],
        ['d’', 12, true],
        ['Ana', 14, false],
      ],
    ],
    ['hyphen, no apostrophe', 'Jean-Luc', [['Jean-Luc', 0, false]]],
  ])('%s', (_name, text, expected) => {
    expect(split(text)).toEqual(expected);
  });
});

import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { isCapitalisedWord, matchesAfterWordEdge, splitWords, wholeOccurrences, type Word } from './cue_text';
import { type CollectContext, collectContext } from './collect_context';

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

// The split reads most letters through a table and leaves the rest to the word expression: it
// must cut and describe words as the expression and the plain string calls do.
describe('splitWords against the word expression', () => {
  const wordExpression = /\p{L}[\p{L}\p{M}]*(?:['’-]\p{L}[\p{L}\p{M}]*)*/gu;
  const matches = (text: string) => [...text.matchAll(wordExpression)].map((m) => [m.index, m[0]]);
  // An elided article and the word after it are one match of the expression.
  const spans = (text: string, words: Word[]) =>
    words.reduce<Array<[number, string]>>((out, w, i) => {
      if (i > 0 && words[i - 1].elided) out[out.length - 1][1] += w.text;
      else out.push([w.start, w.text]);
      return out;
    }, []);
  const shape = (w: string) => ({
    text: w,
    key: w
      .normalize('NFC')
      .toLowerCase()
      .replace(/['’]s$/u, ''),
    capitalised: isCapitalisedWord(w),
    lower: w === w.toLowerCase() && /\p{L}/u.test(w),
    asciiLetters: /^[A-Za-z]+$/.test(w),
  });
  const agrees = (text: string, ctx?: CollectContext) => {
    const words = splitWords(text, ctx);
    expect(spans(text, words)).toEqual(matches(text));
    for (const w of words) {
      expect(text.slice(w.start, w.end)).toBe(w.text);
      const { text: spelling, key, capitalised, lower, asciiLetters } = w;
      expect({ text: spelling, key, capitalised, lower, asciiLetters }).toEqual(shape(w.text));
    }
  };

  const pieces = [
    'Anna',
    'ANNA',
    'anna',
    "Anna's",
    'Anna’s',
    "O'Brien",
    "l'",
    'D’',
    'Jean-Luc',
    'Zoë',
    'Zoe\u0308',
    'ÉCOLE',
    'Łódź',
    'ß',
    'ª',
    'ʰ',
    '\u036f',
    'Ͱ',
    'Σοφία',
    'Дарья',
    '𝐀',
    '😀',
    '\ud800',
    '\udc00',
    '“',
    '–',
    '\u00a0',
    "'",
    '’',
    '-',
    ' ',
    ',',
    '9',
  ];
  const textOf = fc.array(fc.constantFrom(...pieces), { maxLength: 10 }).map((p) => p.join(''));

  it.each([
    ['plain ASCII', 'Call ANNA and anna, then Bob.'],
    ['possessives', "Anna's and Anna’s and ANNA'S"],
    ['possessives in lower case', "anna's bob’s o'brien's x's"],
    ['apostrophes and hyphens', "O'Brien's Jean-Luc don't -x x- x'' x'-y"],
    ['elisions', "l'Anna L’ÉCOLE qu'il d'Ana-Lena dell’Arte"],
    ['accents composed and decomposed', 'Zoë Zoe\u0308 ÉCOLE École Łódź straße'],
    ['letters past the Latin table', 'Σοφία Дарья-Анна 𝐀nna Anna’Σ'],
    ['marks at the start and in the middle', '\u0301a a\u0301\u0302b ʰa ªb'],
    ['quotes and dashes beside words', '“Anna”–Bob ‘Cleo’ 😀Dan'],
    ['nothing but punctuation', '— … 42 ,'],
  ])('%s', (_, text) => {
    agrees(text);
    agrees(text, collectContext(text));
  });

  it('cuts every mix of scripts, joiners and marks as the expression does', () => {
    fc.assert(fc.property(textOf, (text) => agrees(text)));
  });
});

import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { matchesAfterWordEdge, splitWords } from '../cue_text';
import { ibanOpenings } from './broken_ibans';
import { cueMatches, cueRunLists, letterRuns, openingRuns } from './cue_runs';
import { legalFormRun, skippableCues } from './cue_tables';
import { legalFormRuns, mayHoldKindOfName, wordsBeforeAtWords } from './organization_cues';
import { phoneCandidate, phoneCandidates } from './phone_cues';

const spansOf = (matches: RegExpExecArray[]) => matches.map((m) => [m.index, m[0]]);
const word = (source: string) => new RegExp(String.raw`(?<![\p{L}\p{N}])(?:${source})(?![\p{L}\p{N}])`, 'giu');

// Every cue expression finds in the text what its plain scan finds, turned away or not.
function expectSameMatches(text: string) {
  const runs = letterRuns(text, splitWords(text));
  for (const re of skippableCues)
    expect(spansOf(cueMatches(text, re, runs)), re.source).toEqual(spansOf(matchesAfterWordEdge(text, re)));
}

describe('opening runs', () => {
  it.each([
    ['a letter class', word('nat[oa]'), [['nato'], ['nata']]],
    [
      'an optional letter',
      word('née? le'),
      [
        ['née', 'le'],
        ['né', 'le'],
      ],
    ],
    ['an optional group first', word('(?:numéro de )?sécurité'), [['numéro', 'de', 'sécurité'], ['sécurité']]],
    ['dotted words', word(String.raw`d\.o\.b\.?|tel\.?`), [['d', 'o', 'b'], ['tel']]],
    ['a run the look-ahead ends', /(?<![\p{L}\p{N}])NIE(?![\p{L}\p{N}])/gu, [['nie']]],
    ['a run a blank ends', /(?<![\p{L}])(?:job at)[ \t]+/giu, [['job', 'at']]],
    ['a run a wider class may go on from', /(?<![\p{L}])(?:job at)[a-z ]/giu, [['job']]],
    ['a run that may go on', word('a+b|x{2}'), undefined],
    ['an opening class', /(?<![\p{L}])(\p{Lu}\p{Ll}+) of/gu, undefined],
    ['no letter edge', /(?:^|\n)address/giu, undefined],
  ])('%s', (_label, re, expected) => {
    expect(openingRuns(re)).toEqual(expected);
  });
});

describe('turned-away cue scans', () => {
  it.each([
    ['hyphen before', 'ec-karte 4111 1111 1111 1111, abc-karte 1234567, Steuer-ID 12 345 678 901'],
    ['apostrophe before', "l'iban FR76 3000 6000 0112 3456 7890 189, d’ssn 123-45-6789, IBAN's DE89370400440532013000"],
    ['digit before', '1ssn 123-45-6789 2tel 0612345678 3passport X1234567'],
    ['letter before', 'xssn 123-45-6789 𝐀ssn 123-45-6789 atel 0612345678'],
    ['upper case', 'SSN 123-45-6789 DATE OF BIRTH 3 March 1984 TÉLÉPHONE 0612345678 FØDSELSNUMMER 12345678901'],
    ['accented', 'née le 3 mai 1984, número de cuenta 12345678, pracuję w Acme, téléphone: 06 12 34 56 78'],
    [
      'decomposed accents',
      'te\u0301le\u0301phone 0612345678 nu\u0301mero de cuenta 12345678 born\u0303 1990 ssn\u0301 123-45-6789',
    ],
    ['a mark before', 'e\u0301ssn 123-45-6789 \u0301ssn 123-45-6789'],
    [
      'dotted',
      'd.o.b. 01/02/1980 D.O.B 01/02/1980 n° national 12345678901 N°dossier 12345 tel. 0612345678 soc. sec. 123-45-6789',
    ],
    ['long s and other folds', 'ſsn 123-45-6789 paſſport X1234567 \u212Aort 4111111111111111 İban TR33 ıban'],
    ['phrases', 'I was born on 3 March 1984. WORKS AT Acme Ltd. ich bin am 3. Mai 1984 geboren'],
    [
      'address labels',
      'Address: 1 Main St\n - ADRESSE : 3 rue Haute\n\thome address:\nxaddress: 4 Elm Rd\nDirección: Calle 5',
    ],
    ['address words without a label', 'address 12 Main St, my adresse\n:4 rue Basse, indirizzo-: via Roma 3'],
  ])('%s', (_label, text) => {
    expectSameMatches(text);
  });

  // Label words in any case, joined by what may stand inside, before or after a word.
  const pieces = [
    'ssn',
    'SSN',
    'tel',
    'Tel.',
    'iban',
    'n°',
    'd.o.b',
    'karte',
    'works',
    'AT',
    'card',
    'Number',
    'no',
    'national',
    'née',
    'le',
    'ne\u0301e',
    '-',
    "'",
    '’',
    ' ',
    '\t',
    '.',
    '1',
    '\u0301',
    'ſ',
    'x',
    '\n',
    '123-45-6789',
    '0612345678',
  ];
  it('random joins of label words agree with the plain scan', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 12 }), (parts) => {
        expectSameMatches(parts.join(''));
      }),
    );
  });

  it('lower case spells every letter a case-blind cue takes for an opening letter as that letter, but the long s', () => {
    const letters = [...new Set(skippableCues.flatMap((re) => (cueRunLists(re) ?? []).flat()).join(''))];
    const each = letters.map((l) => [l, new RegExp(`^${l}$`, 'iu')] as const);
    const anyOf = new RegExp(`^[${letters.join('')}]$`, 'iu');
    const apart: string[] = [];
    for (let cp = 0; cp <= 0x10ffff; cp++) {
      if (cp >= 0xd800 && cp <= 0xdfff) continue;
      const c = String.fromCodePoint(cp);
      if (!anyOf.test(c)) continue;
      for (const [l, re] of each) if (re.test(c) && c.toLowerCase() !== l) apart.push(c);
    }
    expect(apart).toEqual(['ſ']);
  });
});

describe('words before an at-word', () => {
  // The words the plain loop over every word takes, an at-word after them and a word after that.
  const plainly = (text: string) => {
    const words = splitWords(text);
    return words
      .map((_, i) => i)
      .filter((i) => i + 2 < words.length && /^(?:at|bei|chez|presso|bij|hos)$/i.test(words[i + 1].text));
  };
  it.each([
    ['any case', 'nurse AT Acme, Koch bei Müller, chef CHEZ Dupont, cuoco Presso Rossi'],
    ['joined to other words', 'at-home at’s re-at l’at d’at 3at bei2 x.at'],
    ['accented and marked words around', 'médecin chez Lévy, sjuksköterska hos Åkesson, e\u0301 at Acme'],
    ['at the ends of the text', 'at Acme bij Philips hos'],
  ])('%s', (_label, text) => {
    const words = splitWords(text);
    const found = wordsBeforeAtWords(words, letterRuns(text, words));
    expect(found.filter((i) => plainly(text).includes(i))).toEqual(plainly(text));
    expect(plainly(text).length).toBeGreaterThan(0);
  });
});

describe('legal-form runs', () => {
  const expectSameRuns = (text: string) => {
    const plain = matchesAfterWordEdge(text, legalFormRun).map((m) => [m.index, ...m]);
    expect(legalFormRuns(text).map((m) => [m.index, ...m])).toEqual(plain);
    expect(legalFormRuns(text, letterRuns(text, splitWords(text))).map((m) => [m.index, ...m])).toEqual(plain);
  };

  it.each([
    ['one name', 'a letter from Müller Bau GmbH today'],
    ['more than four words before the form', 'Alpha Beta Gamma Delta Epsilon GmbH'],
    ['a comma, blanks and tabs before the form', 'Acme Widgets ,\t, Ltd. and Nordic\tFish ,AS'],
    ['two forms in a row and a form as a name word', 'Holding AG GmbH, then AG KG AG'],
    ['a lower-case word or a line break between', 'Acme and Widgets Ltd\nAcme\nLtd'],
    ['a letter or a digit before', 'xAcme Ltd 9Acme Ltd é\u0301Acme Ltd'],
    ['forms with dots and slashes', 'Pizza Roma S.r.l. Nord A/S Bud Sp. z o.o. Van Dijk B.V.'],
    ['a form running into letters', 'Acme GmbHx Acme Ltdx'],
    ['family forms', 'Jensen og sønner, Smith & Sons, Dupont et fils'],
    ['a family form alone', 'Smith and Sons'],
    ['a lower-case form among capital ones', 'Smith Ltd, Rossi e figli, Acme AG'],
    ['plc alone', 'Acme Widgets plc.'],
    [
      'family forms in other cases or joined',
      'Smith and SONS, Smith And Sons, Smith and Sons-x, Smith and Sons\u0301, Jensen og Sønner, Roe and ſons',
    ],
    ['capitals outside the basic plane', '𝐀cme Ltd 😀Acme Ltd 𝐀 𝐁 Ltd'],
    ['digits and ampersands as words', '3 & 4 Ltd, & Ltd, 42 GmbH'],
  ])('%s', (_label, text) => {
    expectSameRuns(text);
  });

  const pieces = [
    'Acme',
    'acme',
    'AG',
    'GmbH',
    'Ltd',
    'Ltd.',
    'S.A.',
    'and',
    'Sons',
    'plc',
    '&',
    '42',
    'x',
    ' ',
    '\t',
    ',',
    '\n',
    '.',
    '-',
    '𝐀',
    '😀',
  ];
  it('random runs of names and forms agree with the plain scan', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 16 }), (parts) => {
        expectSameRuns(parts.join(''));
      }),
    );
  });
});

describe('IBAN openings', () => {
  // The plain expression the edge check by hand stands for.
  const plain = /(?<![A-Za-z0-9])([A-Za-z]{2})(\d{2})/g;
  const pieces = ['DE', 'de', 'D', '89', '8', 'x', '9', ' ', '-', 'é', '\n'];
  it.each([
    ['after a letter, a digit or an accent', 'xDE89 9DE89 éDE89 -DE89'],
    ['runs of letters and digits', 'ABCD1234 AB12CD34 DE8937'],
  ])('%s', (_label, text) => {
    expect(ibanOpenings(text).map((m) => [m.index, ...m])).toEqual(
      [...text.matchAll(plain)].map((m) => [m.index, ...m]),
    );
  });
  it('random letters and digits agree with the plain expression', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 14 }), (parts) => {
        const text = parts.join('');
        expect(ibanOpenings(text).map((m) => [m.index, ...m])).toEqual(
          [...text.matchAll(plain)].map((m) => [m.index, ...m]),
        );
      }),
    );
  });
});

describe('phone candidates', () => {
  const expectSameCandidates = (text: string) =>
    expect(phoneCandidates(text).map((m) => [m.index, m[0]])).toEqual(
      [...text.matchAll(phoneCandidate)].map((m) => [m.index, m[0]]),
    );
  it.each([
    ['after a letter, a digit, a plus or an underscore', 'x0612345678 +0612345678 _0612345678 a(030) 1234567'],
    ['after a blank, a bracket or an accent', ' 0612345678 (0612345678 é0612345678 -06 12 34 56 78'],
    ['inside and after longer runs', '0612345678901234 12.34.56.78.90.12 06-12-34-56-78x'],
    ['at the ends of the text', '0612345678'],
  ])('%s', (_label, text) => {
    expectSameCandidates(text);
  });
  const pieces = ['06', '1234', '(030)', '+', 'x', '_', ' ', '-', '.', 'é', '\n'];
  it('random runs of digits and signs agree with the plain expression', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 14 }), (parts) => {
        expectSameCandidates(parts.join(''));
      }),
    );
  });
});

describe('kind-of names', () => {
  // The expression the employer pass reads them with.
  const plain =
    /(?<![\p{L}])(\p{Lu}\p{Ll}+)[ \t]+(?:of|de|van|der|von|di|du|des|do|da)[ \t]+(?:the[ \t]+)?\p{Lu}[\p{L}-]+(?:[ \t]+\p{Lu}[\p{L}-]+){0,2}/gu;
  const mayHold = (text: string) => mayHoldKindOfName(text, letterRuns(text, splitWords(text)));
  it.each([
    ['a plain one', 'University of Oslo', true],
    ['after a tab, and a hyphenated name', 'Museum\tvan\tDe-Vries', true],
    ['a link in upper case or joined to a word', 'University OF Oslo, Bank-of America, l’of Rome, 3of Rome', false],
    ['a link inside a word', 'today Italy, Dover Castle', false],
    ['a link after a line break only', 'University\nof Oslo', false],
  ])('%s', (_label, text, holds) => {
    expect(mayHold(text)).toBe(holds);
    if (!holds) expect([...text.matchAll(plain)]).toEqual([]);
  });
  const pieces = ['University', 'Oslo', 'of', 'OF', 'de', 'the', ' ', '\t', '\n', '-', '’', 'x', 'ſ'];
  it('random runs of names and links: a text the check turns away holds none', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 10 }), (parts) => {
        const text = parts.join('');
        if (!mayHold(text)) expect([...text.matchAll(plain)]).toEqual([]);
      }),
    );
  });
});

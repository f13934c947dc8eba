import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { collect } from '../collect';
import { labelCues } from './label_cues';
import { extendPhoneExtensions, phoneCues } from './phone_cues';
import { ContextualDetector, heuristicSpans, mayUseModel, webNameFinderReady } from '../name_finders';
import { findProtectedTerms, normalizeCustomTerms, registerCustomTerms } from '../protected_terms';
import { applyReviewToVault, needsReview, resolveReviewChoices, type ReviewFinding } from '../review';
import { Scrubber } from '../scrubber';
import type { EntityType, Finding } from '../types';
import { PlaceholderVault } from '../vault';
import { defaultViewSettings } from '../view_settings';
import { scaled } from '../../lib/testing/time';

const shown = (found: Finding[]) => found.map((f) => [f.type, f.original]);

describe('label cues', () => {
  it.each([
    ['en date of birth', 'Date of birth: 3 March 1984, thanks', [['DOB', '3 March 1984']]],
    ['en DOB numeric', 'DOB is 03/03/84', [['DOB', '03/03/84']]],
    ['de Geburtsdatum', 'Geburtsdatum: 12. Mai 1990', [['DOB', '12. Mai 1990']]],
    ['en SSN two lines lower', 'Social security number\nsee below\n123-45-6789', [['SSN', '123-45-6789']]],
    [
      'en IBAN split after 8 characters',
      'IBAN DE89 3704\n0044 0532 0130 00 ok',
      [['IBAN', 'DE89 3704\n0044 0532 0130 00']],
    ],
    ['en IBAN split after 4 characters', 'IBAN: DE89\n3704 0044 0532 0130 00', []],
    [
      'en card number in words',
      'card number four one one one one one one one one one one one one one one one',
      [['CARD_NUMBER', 'four one one one one one one one one one one one one one one one']],
    ],
    ['en passport', 'passport no X1234567', [['PASSPORT_NUMBER', 'X1234567']]],
    ['nb fødselsnummer', 'fødselsnummer 12345678901', [['DOC_REF', '12345678901']]],
    ['pl pesel', 'PESEL: 44051401359', [['DOC_REF', '44051401359']]],
    ['it codice fiscale', 'codice fiscale RSSMRA85T10A562S', [['DOC_REF', 'RSSMRA85T10A562S']]],
    ['de Steuer-ID', 'Steuer-ID: 12 345 678 901', [['DOC_REF', '12 345 678 901']]],
    ['fr call me', 'appelle-moi au 06 12 34 56 78', [['PHONE', '06 12 34 56 78']]],
    ['nl address block', 'Kerkstraat 12\n1234 AB Amsterdam', [['ADDRESS', 'Kerkstraat 12\n1234 AB Amsterdam']]],
    ['en employer', 'I work at Blue Harbour Logistics since May', [['ORGANIZATION', 'Blue Harbour Logistics']]],
    ['de legal form', 'Rechnung von der Müller Bau GmbH ist da', [['ORGANIZATION', 'Müller Bau GmbH']]],
    ['nb legal form', 'Vaskeri Hansen AS er stengt og vi venter', [['ORGANIZATION', 'Vaskeri Hansen AS']]],
    ['sv personal number', 'mitt personnr 850709-9805 gäller', [['DOC_REF', '850709-9805']]],
    ['a form code is consumed, not masked', 'numéro fiche AB-1234', []],
  ])('%s', (_label, text, expected) => {
    expect(shown(labelCues(text))).toEqual(expected);
  });
});

describe('phone cues', () => {
  it.each([
    ['a number after call me at', 'call me at 0612 345 678 tonight', ['0612 345 678']],
    ['an order number after order, a phone word earlier', 'Call about my order 12345678 please', []],
    ['a phone word after the number', 'try 0612 345 678, my mobile', ['0612 345 678']],
    ['a year range', 'call me 1990-2020 was long', []],
    ['an amount', 'phone bill 12 345 678 kr', []],
  ])('%s', (_label, text, expected) => {
    expect(phoneCues(text, []).map((f) => f.original)).toEqual(expected);
  });

  // The numbers stand at 9-21 and 35-47.
  it.each([
    ['ends where the first starts', [[8, 9]], ['0612 345 678', '0699 111 222']],
    ['takes the first digit', [[9, 10]], ['0699 111 222']],
    ['starts where the first ends', [[21, 23]], ['0612 345 678', '0699 111 222']],
    [
      'comes first in the list yet lies in the second',
      [
        [40, 41],
        [22, 30],
      ],
      ['0612 345 678'],
    ],
    ['spans both', [[5, 40]], []],
    ['takes the last digit', [[46, 48]], ['0612 345 678']],
  ])('a floor finding that %s blocks only the numbers it meets', (_label, spans, expected) => {
    const text = 'call me (0612 345 678), call me on 0699 111 222.';
    const floors = spans.map(([start, end]): Finding => ({
      start,
      end,
      type: 'IBAN',
      confidence: 0.9,
      original: text.slice(start, end),
      source: 'regex',
    }));
    expect(phoneCues(text, floors).map((f) => f.original)).toEqual(expected);
  });

  it('extends a phone number over its extension unless that meets another finding', () => {
    const text = 'Ring 040 123 45 67 ext 12 now';
    const phone = phoneCues(text, []);
    expect(extendPhoneExtensions(text, phone).map((f) => f.original)).toEqual(['040 123 45 67 ext 12']);
    const blocker: Finding = { ...phone[0], start: 23, end: 25, type: 'DOC_REF', original: '12' };
    expect(extendPhoneExtensions(text, [phone[0], blocker])[0].original).toBe('040 123 45 67');
  });

  it('a company after a name is found by the full pipeline', () => {
    const found = collect(
      'Regards,\nTamsin Quellby\nBlue Harbour Logistics',
      new PlaceholderVault('c'),
      defaultViewSettings,
    );
    expect(found.map((f) => f.original)).toContain('Blue Harbour Logistics');
  });
});

describe('protected terms', () => {
  it.each([
    ['one character', ['Q'], []],
    ['a refused word', ['the', 'Thanks'], []],
    ['a placeholder', ['[TOKEN_3]'], []],
    ['two CJK characters', ['王伟'], ['王伟']],
    ['repeats by folded form, longest first', ['Quellby', 'QUELLBY', 'Tamsin Quellby'], ['Tamsin Quellby', 'Quellby']],
    ['whitespace collapsed', ['  Tamsin \t Quellby '], ['Tamsin Quellby']],
  ])('normalising: %s', (_label, input, expected) => {
    expect(normalizeCustomTerms(input).map((t) => t.term)).toEqual(expected);
  });

  it.each([
    ['a whole word', 'ask Quellby now', ['Quellby']],
    ['a Latin letter after', 'ask Quellbys now', []],
    ['any case, sharp s folded', 'STRASSE QUELLBY', ['QUELLBY']],
    ['a Cyrillic case ending takes the whole word', 'позвони Ивановой', ['Ивановой']],
    ['Greek accents', 'ο Νίκος ήρθε', ['Νίκος']],
  ])('matching: %s', (_label, text, expected) => {
    const terms = normalizeCustomTerms(['Quellby', 'Иванов', 'Νικος']);
    expect(findProtectedTerms(text, terms).map((f) => f.original)).toEqual(expected);
  });

  it('a longer term wins over a shorter one inside it', () => {
    const found = findProtectedTerms('Tamsin Quellby wrote', normalizeCustomTerms(['Quellby', 'Tamsin Quellby']));
    expect(found.map((f) => f.original)).toEqual(['Tamsin Quellby']);
  });

  it('registers each term once with the next number', () => {
    const vault = new PlaceholderVault('c');
    registerCustomTerms(vault, normalizeCustomTerms(['Quellby']));
    registerCustomTerms(vault, normalizeCustomTerms(['Quellby', 'Vorlanc']));
    expect(vault.all().map((m) => [m.placeholder, m.original, m.confidence])).toEqual([
      ['[TOKEN_1]', 'Quellby', 0.99],
      ['[TOKEN_2]', 'Vorlanc', 0.99],
    ]);
  });
});

describe('review rules', () => {
  const row = (original: string, type: EntityType, source: 'custom' | 'automatic'): ReviewFinding => ({
    original,
    type,
    defaultProtect: type !== 'DATE',
    token: '[TOKEN]',
    source,
    locked: type === 'IBAN',
    confidence: 0.9,
  });

  it.each([
    ['only protected terms', [row('Quellby', 'PERSON_NAME', 'custom')], false],
    ['an automatic row', [row('Tamsin', 'PERSON_NAME', 'automatic')], true],
    ['a floor type', [row('DE89', 'IBAN', 'custom')], true],
    ['no rows', [], false],
  ])('needsReview: %s', (_label, rows, expected) => {
    expect(needsReview(rows)).toBe(expected);
  });

  it('resolves choices: locked rows and terms stay protected, detection off ignores the rest', () => {
    const rows = [
      row('DE89', 'IBAN', 'automatic'),
      row('Tamsin', 'PERSON_NAME', 'automatic'),
      row('Quellby', 'PERSON_NAME', 'custom'),
    ];
    const choices = new Map([
      ['DE89', 'ignore' as const],
      ['Tamsin', 'always' as const],
    ]);
    const on = resolveReviewChoices({ findings: rows, choices, automaticEnabled: true });
    expect([...on.accepted].sort()).toEqual(['DE89', 'Quellby', 'Tamsin']);
    expect(on.always).toEqual(['Tamsin']);
    const off = resolveReviewChoices({ findings: rows, choices, automaticEnabled: false });
    expect([...off.accepted].sort()).toEqual(['DE89', 'Quellby']);
    expect([...off.ignored]).toEqual(['Tamsin']);
    expect(off.always).toEqual([]);
  });

  it('copies accepted preview mappings that the live store lacks', () => {
    const live = new PlaceholderVault('c');
    const mapping = {
      placeholder: '[TOKEN_1]',
      original: 'Tamsin',
      type: 'PERSON_NAME' as const,
      rehydratable: true,
      confidence: 0.9,
    };
    applyReviewToVault({
      live,
      previewMappings: [mapping],
      findings: [row('Tamsin', 'PERSON_NAME', 'automatic')],
      accepted: new Set(['Tamsin']),
      automaticEnabled: false,
    });
    expect(live.all()).toEqual([]);
    applyReviewToVault({
      live,
      previewMappings: [mapping],
      findings: [row('Tamsin', 'PERSON_NAME', 'automatic')],
      accepted: new Set(['Tamsin']),
      automaticEnabled: true,
    });
    expect(live.all().map((m) => m.original)).toEqual(['Tamsin']);
  });

  it('with detection off copies the floor rows it keeps masked, so the turn uses the shown number', () => {
    const live = new PlaceholderVault('c');
    const iban = {
      placeholder: '[TOKEN_2]',
      original: 'DE89',
      type: 'IBAN' as const,
      rehydratable: false,
      confidence: 0.9,
    };
    applyReviewToVault({
      live,
      previewMappings: [iban],
      findings: [row('DE89', 'IBAN', 'automatic')],
      accepted: new Set(['DE89']),
      automaticEnabled: false,
    });
    expect(live.all()).toEqual([iban]);
  });
});

describe('name finders', () => {
  it.each([
    ['a person verb after the name', 'Yesterday Tamsin called me.', [['PERSON_NAME', 'Tamsin', 0.78]]],
    ['He after a sentence ending in a name', 'I met Vorlanc. He said no.', [['PERSON_NAME', 'Vorlanc', 0.78]]],
    ['an antecedent without a verb', 'The lead was Vorlanc. He agreed.', [['PERSON_NAME', 'Vorlanc', 0.74]]],
    ['an ambiguous place after in', 'We live in Houston now', [['LOCATION', 'Houston', 0.76]]],
    ['May before a pronoun', 'May I come?', []],
    ['a month with a weather word', 'March is cold here', []],
  ])('heuristic: %s', (_label, text, expected) => {
    expect(heuristicSpans(text).map((s) => [s.type, text.slice(s.start, s.end), s.confidence])).toEqual(expected);
  });

  it.each([
    [
      'a 2,501-character English text',
      `Tamsin called. ${'the call was fine and we are done '.repeat(80)}`.slice(0, 2501),
      false,
    ],
    ['a German text', 'Ich habe mit der Bank über das Konto gesprochen und es ist gut.', false],
    ['an attached image', 'Attached image: photo.png and the invoice from the bank', false],
    ['short English', 'I talked to the bank about the account and it is fine.', true],
  ])('router: %s may use the model: %s', (_label, text, expected) => {
    expect(mayUseModel(text)).toBe(expected);
  });

  it('falls back to the rules when the model fails; the probe answers false without a model', async () => {
    const broken = new ContextualDetector({ detect: () => Promise.reject(new Error('onnx unavailable')) });
    const text = 'I talked to the bank and Tamsin called me about it.';
    expect(await broken.detect(text)).toEqual(heuristicSpans(text));
    expect(await webNameFinderReady()).toBe(false);
  });
});

describe('bad input', () => {
  const nasty = fc.oneof(
    fc.constantFrom(
      '\ud800',
      '\udfff',
      '\u0000',
      'Tamsin',
      'Quellby',
      ' ',
      '\n',
      'ask ',
      'Dear ',
      'IBAN ',
      'DE89',
      '+49 30',
    ),
    fc.string({ maxLength: 6 }),
  );

  it('lone surrogates, NUL and odd strings: spans stay in range and never overlap', () => {
    fc.assert(
      fc.property(fc.array(nasty, { maxLength: 60 }), (parts) => {
        const text = parts.join('');
        const found = collect(text, new PlaceholderVault('p'), defaultViewSettings, heuristicSpans(text));
        const sorted = [...found].sort((a, b) => a.start - b.start);
        for (const [i, f] of sorted.entries()) {
          expect(f.start).toBeGreaterThanOrEqual(0);
          expect(f.end).toBeLessThanOrEqual(text.length);
          if (i > 0) expect(f.start).toBeGreaterThanOrEqual(sorted[i - 1].end);
        }
      }),
      { numRuns: 80 },
    );
  });

  it(
    '100,000 capitalised words: spans stay in range and never overlap',
    async () => {
      const text = Array.from({ length: 100_000 }, (_, i) => (i % 7 === 0 ? 'Tamsin' : 'Word')).join(' ');
      const found = await new Scrubber().collectWithDetector(
        text,
        new PlaceholderVault('p'),
        defaultViewSettings,
        undefined,
      );
      const sorted = [...found].sort((a, b) => a.start - b.start);
      expect(sorted.every((f, i) => f.end <= text.length && (i === 0 || f.start >= sorted[i - 1].end))).toBe(true);
    },
    scaled(120_000),
  );
});

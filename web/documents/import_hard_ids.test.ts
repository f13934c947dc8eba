import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { labelCues, runPatterns, type Finding } from '../kloak/index';
import { countHardIds, removeHardIds } from './import_hard_ids';

// The count as the whole pattern table gives it: what the shorter table must match exactly.
function wholeTableCount(text: string): number {
  if (!/\d/.test(text)) return 0;
  const kinds = ['CARD_NUMBER', 'BANK_ACCOUNT', 'IBAN', 'PASSPORT_NUMBER', 'SSN'];
  const found = runPatterns(text).filter((f) => kinds.includes(f.type) && f.proof !== 'proposed');
  if (/\d(?:[ ./-]?\d){5}/.test(text) || /codice fiscale|\b[A-Z]{6}\d{2}[A-EHLMPR-T]\d{2}[A-Z]\d{3}[A-Z]\b/i.test(text))
    found.push(...labelCues(text).filter((f) => [...kinds, 'DOC_REF'].includes(f.type)));
  found.sort((a, b) => a.start - b.start || b.end - b.start - (a.end - a.start));
  const kept: Finding[] = [];
  for (const f of found) if (!kept.length || f.start >= kept[kept.length - 1].end) kept.push(f);
  return kept.length;
}

// Numbers of every counted kind beside dates, phones, addresses and plain numbers that the
// table's later rules take.
const pieces = [
  '4111 1111 1111 1111',
  '4111-1111-1111-1111',
  '4111111111111111',
  '378282246310005',
  'GB82 WEST 1234 5698 7654 32',
  'DE89370400440532013000',
  '123-45-6789',
  '123 45 6789',
  'passport no 123456789',
  'sort code 12-34-56',
  'account 12345678',
  '+44 20 7946 0958',
  '+1 415 555 0100',
  '06 12 34 56 78',
  '12/11/2024',
  '2024-01-31',
  'March 3, 2024',
  '221 Baker Street',
  'Musterstraße 12, 10115 Berlin',
  'codice fiscale RSSMRA85T10A562S',
  'Invoice 20240131123456',
  'Jane Smith',
  'the garden budget',
  '7',
  '\n',
];

describe('card, bank and ID numbers', () => {
  it.each([
    ['Card 4111 1111 1111 1111, please.', 1],
    ['IBAN GB82 WEST 1234 5698 7654 32 here', 1],
    ['SSN 123-45-6789 and passport no 123456789', 2],
    ['sort code 12-34-56 and account 12345678, by their labels', 2],
    ['Call +44 20 7946 0958 on 12/11/2024 at 221 Baker Street', 0],
    ['codice fiscale RSSMRA85T10A562S', 1],
    ['no digits at all', 0],
  ])('counts %j as %i', (text, count) => {
    expect(countHardIds(text)).toBe(count);
    expect(removeHardIds(text).removed).toBe(count);
  });

  // A phone or file-number match of the window before can take a number that the next window
  // finds; the whole table then counts nothing there, although the number's rule comes first.
  it.each(['+1 123-45-6789', '(+44) 4111 1111 1111 1111', 'dossier AB-12-4111 1111 1111 1111'])(
    'counts %j at a window seam as the whole table does',
    (piece) => {
      for (let end = 4990; end <= 5020; end += 1) {
        const text = `${'x '.repeat(end).slice(0, end - piece.length)}${piece}${' tail'.repeat(2000)}`;
        expect(countHardIds(text), `ending at ${end}`).toBe(wholeTableCount(text));
      }
    },
  );

  // Each counted kind lying across the overlap of two windows, found by both: counted once.
  it.each([
    ['a card', 'card 4111 1111 1111 1111'],
    ['an IBAN', 'IBAN GB82 WEST 1234 5698 7654 32'],
    ['an SSN', 'SSN 123-45-6789'],
    ['a passport', 'passport no 123456789'],
    ['a bank account', 'account 12345678'],
  ])('counts %s across a window overlap once', (_kind, piece) => {
    for (let end = 4740; end <= 5260; end += 13) {
      const text = `${'x '.repeat(end).slice(0, end - piece.length - 1)} ${piece}${' tail'.repeat(2000)}`;
      expect(countHardIds(text), `ending at ${end}`).toBe(1);
      expect(wholeTableCount(text), `ending at ${end}`).toBe(1);
    }
  });

  it('counts as the whole table does, across window seams too', () => {
    const text = fc
      .array(fc.constantFrom(...pieces), { minLength: 400, maxLength: 1200 })
      .chain((words) =>
        fc.tuple(
          fc.constant(words),
          fc.array(fc.constantFrom(' ', ', ', '. ', '\n', ' - '), { minLength: words.length, maxLength: words.length }),
        ),
      )
      .map(([words, gaps]) => words.map((w, i) => w + gaps[i]).join(''));
    fc.assert(
      fc.property(text, (t) => {
        expect(countHardIds(t)).toBe(wholeTableCount(t));
      }),
      { numRuns: 40 },
    );
  });
});

// The document review's rules: what each row does, the counts, the bulk switch and the search.
import { describe, expect, it } from 'vitest';
import type { ReviewChoice, ReviewFinding, ReviewProposal } from '../kloak/index';
import { confirmLines, hubCounts, isProtected, submittedChoices, visibleFindings, withBulk } from './privacy_hub';

const row = (original: string, over: Partial<ReviewFinding> = {}): ReviewFinding => ({
  original,
  type: 'PERSON_NAME',
  defaultProtect: true,
  token: '[TOKEN_1]',
  source: 'automatic',
  locked: false,
  confidence: 0.95,
  ...over,
});

const name = row('Tamsin Quellby');
const place = row('Brackenfold', { type: 'LOCATION', confidence: 0.8 });
const guess = row('Harrow Lane', { type: 'ADDRESS', confidence: 0.6 });
const iban = row('NL91 ABNA 0417 1643 00', { type: 'IBAN', locked: true, confidence: 0.99 });
const term = row('Quellby farm', { source: 'custom', confidence: 0.99 });
const rows = [name, place, iban, term];
const choices = (entries: [string, ReviewChoice][] = []) => new Map(entries);

describe('counts', () => {
  it.each([
    ['every row protected', choices(), true, { terms: 1, protected: 3, total: 3, asWritten: 0 }],
    [
      'a name set as written',
      choices([[name.original, 'ignore']]),
      true,
      { terms: 1, protected: 2, total: 3, asWritten: 1 },
    ],
    // The engine masks the IBAN whatever the switch says, so the count keeps it.
    ['the switch off', choices(), false, { terms: 1, protected: 1, total: 3, asWritten: 2 }],
  ])('%s', (_case, chosen, bulk, counts) => {
    expect(hubCounts(rows, [], chosen, bulk)).toEqual(counts);
  });

  it('extras count under the bulk switch; off, names and organisations stay protected', () => {
    const extras: ReviewProposal[] = [
      { original: 'Acme Ltd', type: 'ORGANIZATION', defaultProtect: true },
      { original: 'Harrow Lane 4', type: 'ADDRESS', defaultProtect: true },
    ];
    expect(hubCounts([name], extras, choices(), true)).toMatchObject({ protected: 3, total: 3 });
    expect(hubCounts([name], extras, choices(), false)).toMatchObject({ protected: 1, total: 3, asWritten: 2 });
  });
});

describe('the bulk switch', () => {
  it('off sets every automatic row as written; a locked row and a protected term stay protected', () => {
    const off = withBulk(rows, choices(), false);
    expect(rows.map((r) => isProtected(r, off, false))).toEqual([false, false, true, true]);
    const on = withBulk(rows, off, true);
    expect(rows.map((r) => isProtected(r, on, true))).toEqual([true, true, true, true]);
  });

  it('with the switch off, a row that came later is handed on as written', () => {
    const later = [...rows, guess];
    const handed = submittedChoices(later, withBulk(rows, choices(), false), false);
    expect(handed.get(guess.original)).toBe('ignore');
    expect(submittedChoices(later, choices(), true).get(guess.original)).toBeUndefined();
  });
});

describe('search and filters', () => {
  it.each([
    ['', 'all', [name, place, guess, iban]],
    ['quell', 'all', [name]],
    ['  BRACKEN ', 'all', [place]],
    ['', 'high', [name, iban]],
    ['', 'medium', [place]],
    ['', 'low', [guess]],
    ['quell', 'low', []],
  ] as const)('%j under %s', (query, filter, shown) => {
    expect(visibleFindings([name, place, guess, iban], query, filter)).toEqual(shown);
  });
});

describe('the confirm screen', () => {
  it.each([
    [
      'all protected',
      { terms: 2, protected: 1, total: 1, asWritten: 0 },
      true,
      [
        { key: 'privacy.hub.confirm.terms', count: 2 },
        { key: 'privacy.hub.confirm.protectedOne', count: 1 },
      ],
    ],
    [
      'some as written',
      { terms: 0, protected: 0, total: 2, asWritten: 2 },
      true,
      [
        { key: 'privacy.hub.confirm.terms', count: 0 },
        { key: 'privacy.hub.confirm.protectedMany', count: 0 },
        { key: 'privacy.hub.confirm.asWrittenMany', count: 2 },
      ],
    ],
    [
      'the switch off',
      { terms: 1, protected: 0, total: 1, asWritten: 1 },
      false,
      [
        { key: 'privacy.hub.confirm.terms', count: 1 },
        { key: 'privacy.hub.confirm.disabled' },
        { key: 'privacy.hub.confirm.asWrittenOne', count: 1 },
      ],
    ],
    [
      'the switch off with a locked value',
      { terms: 0, protected: 1, total: 2, asWritten: 1 },
      false,
      [
        { key: 'privacy.hub.confirm.terms', count: 0 },
        { key: 'privacy.hub.confirm.disabled' },
        { key: 'privacy.hub.confirm.protectedOne', count: 1 },
        { key: 'privacy.hub.confirm.asWrittenOne', count: 1 },
      ],
    ],
  ])('%s', (_case, counts, bulk, lines) => {
    expect(confirmLines(counts, bulk)).toEqual(lines);
  });
});

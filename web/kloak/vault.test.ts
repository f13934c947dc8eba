import { describe, expect, it } from 'vitest';
import type { EntityType, PlaceholderMapping } from './types';
import { vaultWith } from './testing/vault_with';
import { givenNameOf, normalizeOriginal, parseStoredMapping } from './vault';

const mapping = (
  n: number,
  original: string,
  type: EntityType = 'PERSON_NAME',
  rehydratable = true,
): PlaceholderMapping => ({
  placeholder: `[TOKEN_${n}]`,
  original,
  type,
  rehydratable,
  confidence: 0.9,
});

describe('nextIndex', () => {
  it.each([
    ['an empty store', [], 1],
    ['numbers 2 and 7 restored', [mapping(2, 'a@b.org', 'EMAIL'), mapping(7, 'Tamsin Quellby')], 8],
    ['a placeholder without digits counts as 0', [{ ...mapping(1, 'x'), placeholder: '[TOKEN]' }], 1],
  ])('%s', (_name, mappings, next) => {
    const vault = vaultWith('c', mappings);
    for (const type of ['PERSON_NAME', 'IBAN', 'DATE'] as const) expect(vault.nextIndex(type)).toBe(next);
  });
});

describe('reuse by getByOriginal', () => {
  const cases: Array<[string, PlaceholderMapping[], string, EntityType, string | undefined]> = [
    ['exact key', [mapping(1, 'Tamsin Quellby')], 'Tamsin Quellby', 'PERSON_NAME', '[TOKEN_1]'],
    [
      'normalised original, case and blanks',
      [mapping(1, 'Tamsin Quellby')],
      'TAMSIN  QUELLBY',
      'PERSON_NAME',
      '[TOKEN_1]',
    ],
    [
      'normalised original of another type',
      [mapping(3, 'Quellby Labs', 'ORGANIZATION')],
      'Quellby Labs',
      'PERSON_NAME',
      '[TOKEN_3]',
    ],
    ['unambiguous given name', [mapping(1, 'Tamsin Quellby')], 'Tamsin', 'PERSON_NAME', '[TOKEN_1]'],
    [
      'ambiguous given name',
      [mapping(1, 'Tamsin Quellby'), mapping(2, 'Tamsin Vorlanc')],
      'Tamsin',
      'PERSON_NAME',
      undefined,
    ],
    ['given name only for PERSON_NAME', [mapping(1, 'Tamsin Quellby')], 'Tamsin', 'ORGANIZATION', undefined],
    ['given name after a title', [mapping(1, 'Dr Quellby')], 'Quellby', 'PERSON_NAME', '[TOKEN_1]'],
  ];
  it.each(cases)('%s', (_name, mappings, original, type, expected) => {
    expect(vaultWith('c', mappings).getByOriginal(original, type)?.placeholder).toBe(expected);
  });
});

describe('put', () => {
  it('keeps the earlier placeholder for a value mapped again under a new number', () => {
    const vault = vaultWith('c', [mapping(1, 'Tamsin Quellby'), mapping(2, 'tamsin quellby', 'ORGANIZATION')]);
    expect(vault.getByOriginal('tamsin quellby', 'ORGANIZATION')?.placeholder).toBe('[TOKEN_1]');
    expect(vault.getByPlaceholder('[TOKEN_2]')?.original).toBe('tamsin quellby');
    expect(vault.nextIndex('PERSON_NAME')).toBe(3);
    expect(vault.all().map((m) => m.placeholder)).toEqual(['[TOKEN_1]', '[TOKEN_2]']);
  });

  it.each([
    [
      'a later floor-type mapping of the same value under a new number',
      [mapping(1, '12345678', 'DOC_REF'), mapping(2, '12345678', 'BANK_ACCOUNT', false)],
    ],
    [
      'the same placeholder put again as not rehydratable',
      [mapping(1, 'Tamsin'), mapping(1, 'Tamsin', 'PERSON_NAME', false)],
    ],
    ['a rehydratable copy after a downgrade', [mapping(1, 'Tamsin', 'PERSON_NAME', false), mapping(1, 'Tamsin')]],
  ])('downgrade: %s never turns back on', (_name, mappings) => {
    const vault = vaultWith('c', mappings);
    expect(vault.getByPlaceholder('[TOKEN_1]')?.rehydratable).toBe(false);
    expect(vault.getByOriginal(mappings[0].original, mappings[0].type)?.rehydratable).toBe(false);
  });

  it('a floor-type mapping always reads as not rehydratable', () => {
    const vault = vaultWith('c', [{ ...mapping(1, 'DE89370400440532013000', 'IBAN'), rehydratable: true }]);
    expect(vault.getByPlaceholder('[TOKEN_1]')?.rehydratable).toBe(false);
  });

  it('destroy empties every map', () => {
    const vault = vaultWith('c', [mapping(4, 'Tamsin Quellby')]);
    vault.destroy();
    expect([vault.all(), vault.nextIndex('EMAIL'), vault.getByOriginal('Tamsin', 'PERSON_NAME')]).toEqual([
      [],
      1,
      undefined,
    ]);
  });
});

describe('stored mappings', () => {
  it.each([
    [
      'complete',
      { placeholder: '[TOKEN_1]', original: 'x', type: 'EMAIL', rehydratable: false, confidence: 0.8 },
      { rehydratable: false, confidence: 0.8 },
    ],
    [
      'missing rehydratable and confidence',
      { placeholder: '[TOKEN_1]', original: 'x', type: 'EMAIL' },
      { rehydratable: true, confidence: 0.9 },
    ],
    [
      'non-finite confidence',
      { placeholder: '[TOKEN_1]', original: 'x', type: 'EMAIL', confidence: Number.NaN },
      { confidence: 0.9 },
    ],
    [
      'floor type',
      { placeholder: '[TOKEN_1]', original: 'x', type: 'SSN', rehydratable: true },
      { rehydratable: false },
    ],
  ])('%s', (_name, stored, expected) => expect(parseStoredMapping(stored)).toMatchObject(expected));

  it.each([
    null,
    'x',
    { placeholder: '[TOKEN_1]', original: 'x', type: 'NAME' },
    { placeholder: 1, original: 'x', type: 'EMAIL' },
  ])('refuses %j', (stored) => expect(parseStoredMapping(stored)).toBeUndefined());
});

describe('names', () => {
  it.each([
    ['Tamsin Quellby', 'Tamsin'],
    ['Dr Quellby', 'Quellby'],
    ['dr. Quellby', 'Quellby'],
    ['Dr', undefined],
  ])('givenNameOf(%s)', (name, given) => expect(givenNameOf(name)).toBe(given));

  it('normalizeOriginal folds width, blanks and case', () => {
    expect(normalizeOriginal('  ＴＡＭＳＩＮ \n Quellby ')).toBe('tamsin quellby');
  });

  it.each([
    ['a final sigma', 'ΟΔΥΣΣΕΑΣ ΠΑΠΑΣ'],
    ['a dotted capital I', 'İSTANBUL Işık'],
    ['a capital sharp s', 'STRAẞE'],
    ['Lithuanian accents', 'ĮÌ Ĩ'],
    ['a title-case digraph', 'ǅemal ǄEMAL'],
  ])('normalizeOriginal lower-cases %s as English does', (_, value) => {
    expect(normalizeOriginal(value)).toBe(value.normalize('NFKC').toLocaleLowerCase('en-US'));
  });
});

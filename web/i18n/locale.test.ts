import { describe, expect, it } from 'vitest';
import { CATALOG_TAGS } from './catalogs';
import { matchCatalogLocale, normalizeLocale, normalizeLocaleList } from './locale';

describe('matchCatalogLocale', () => {
  it.each([
    [['en-AU'], 'en-GB'],
    [['en-NZ'], 'en-GB'],
    [['en-IE'], 'en-GB'],
    [['en-GB'], 'en-GB'],
    [['en'], 'en-US'],
    [['en-CA'], 'en-US'],
    [['no-NO'], 'nb'],
    [['nn'], 'nb'],
    [['nb-NO'], 'nb'],
    [['pt-BR'], 'pt'],
    [['de-AT'], 'de'],
    [['ja', 'de-CH'], 'de'],
    [['ja'], 'en'],
    [[], 'en'],
  ])('%j selects %s', (preferred, expected) => {
    expect(matchCatalogLocale(preferred, CATALOG_TAGS)).toBe(expected);
  });

  it('never picks a tag that is not available', () => {
    expect(matchCatalogLocale(['en-AU'], ['en', 'de'])).toBe('en');
    expect(matchCatalogLocale(['en-AU', 'de'], ['en-US', 'de'])).toBe('en-US');
  });
});

describe('normalizeLocale', () => {
  it.each([
    ['de_DE', 'de-DE'],
    ['  fr-CA  ', 'fr-CA'],
    ['sr@latin', 'sr'],
    ['', 'en'],
    ['undefined', 'en'],
    ['null', 'en'],
    ['not a tag!', 'en'],
  ])('%j becomes %s', (tag, expected) => {
    expect(normalizeLocale(tag)).toBe(expected);
  });

  it('splits lists at commas and falls back to English when empty', () => {
    expect(normalizeLocaleList(['de-DE, fr', ' ', 'pl_PL'])).toEqual(['de-DE', 'fr', 'pl-PL']);
    expect(normalizeLocaleList('nb_NO')).toEqual(['nb-NO']);
    expect(normalizeLocaleList([])).toEqual(['en']);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import {
  clientTimezone,
  formatDateIn,
  formatDateTimeAtIn,
  formatDateTimeIn,
  formatNumberIn,
  pluralCategory,
} from './format';
import { applyLanguageSetting, formatDate, formatNumber } from './runtime';

afterEach(() => applyLanguageSetting('en-US', { platform: 'ios' }));

describe('formatters', () => {
  it.each([
    ['de', '2026-03-05T12:00:00Z', '5. März 2026'],
    ['en-US', '2026-03-05T12:00:00Z', 'March 5, 2026'],
    ['pl', '2026-03-05T12:00:00Z', '5 marca 2026'],
    ['de', 'not a date', ''],
  ])('formatDate in %s of %s', (locale, text, expected) => {
    expect(formatDateIn(locale, text)).toBe(expected);
  });

  it('formats numbers for the format locale and falls back for a bad locale', () => {
    applyLanguageSetting('de');
    expect(formatNumber(1234.5)).toBe('1.234,5');
    expect(formatDate('2026-03-05T12:00:00Z', { month: 'long' })).toBe('März');
    expect(formatNumberIn('a_b', 1234.5)).toBe('1,234.5');
  });

  it.each([
    ['pl', 1, 'one'],
    ['pl', 22, 'few'],
    ['pl', 25, 'many'],
    ['pl', 1.5, 'other'],
    ['not a locale', 1, 'one'],
  ])('plural category in %s of %d', (locale, count, expected) => {
    expect(pluralCategory(locale, count)).toBe(expected);
  });
});

describe('formatDateTimeAtIn', () => {
  // Times on a few days, several on the same day (the day's parts are reused for them), at the
  // edges of the day and at random minutes, in the catalogue's languages and in locales whose
  // day period or order differ.
  const day = Date.UTC(2026, 2, 5);
  const times = [
    day,
    day + 1,
    day + 12 * 3_600_000,
    day + 23 * 3_600_000 + 59 * 60_000 + 59_999,
    ...Array.from({ length: 40 }, (_, k) => day + ((k * 7_919_311) % 86_400_000)),
    ...Array.from({ length: 40 }, (_, k) => Date.UTC(2019, 0, 1) + k * 6_553_600_013),
  ];
  it.each([
    'en',
    'en-US',
    'en-GB',
    'de',
    'fr',
    'it',
    'es',
    'pt',
    'nl',
    'sv',
    'da',
    'nb',
    'pl',
    'ja',
    'ko',
    'zh-TW',
    'ar-EG',
    'a_b',
  ])('gives the text formatDateTimeIn gives, in %s', (locale) => {
    for (const time of times)
      expect(formatDateTimeAtIn(locale, time)).toBe(formatDateTimeIn(locale, new Date(time).toISOString()));
  });

  it('gives the empty text for a time that is no date', () => {
    expect(formatDateTimeAtIn('en', Number.NaN)).toBe('');
  });
});

describe('clientTimezone', () => {
  it('gives an IANA zone name or nothing', () => {
    const zone = clientTimezone();
    expect(zone.length).toBeLessThanOrEqual(64);
    if (zone !== '') expect(() => new Intl.DateTimeFormat('en', { timeZone: zone })).not.toThrow();
  });
});

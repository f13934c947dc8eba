import { afterEach, describe, expect, it } from 'vitest';
import { clientTimezone, formatDateIn, formatNumberIn, pluralCategory } from './format';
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

describe('clientTimezone', () => {
  it('gives an IANA zone name or nothing', () => {
    const zone = clientTimezone();
    expect(zone.length).toBeLessThanOrEqual(64);
    if (zone !== '') expect(() => new Intl.DateTimeFormat('en', { timeZone: zone })).not.toThrow();
  });
});

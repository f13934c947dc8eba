import { afterEach, describe, expect, it } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { repeatLabel } from './reminder_display';

afterEach(() => {
  applyLanguageSetting('en-US', { platform: 'mac' });
});

describe('repeatLabel', () => {
  // The rule's digits are a number to the plural rules, not a text that always reads "other".
  it.each([
    ['en-US', 'every:1d', 'Every day'],
    ['en-US', 'every:3d', 'Every 3 days'],
    ['pl', 'every:1d', 'Codziennie'],
    ['pl', 'every:22d', 'Co 22 dni'],
    ['de', 'every:1d', 'Jeden Tag'],
    ['de', 'every:14d', 'Alle 14 Tage'],
  ])('%s %s reads "%s"', (language, rule, label) => {
    applyLanguageSetting(language, { platform: 'mac' });
    expect(repeatLabel(rule)).toBe(label);
  });
});

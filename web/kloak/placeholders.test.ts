import { describe, expect, it } from 'vitest';
import {
  legacyPlaceholderType,
  renderForView,
  restoreText,
  showsRestored,
  toDisplayPlaceholders,
  toWirePlaceholders,
} from './placeholders';
import { vaultWith } from './testing/vault_with';
import { defaultViewSettings, type ViewSettings } from './view_settings';

describe('placeholder forms', () => {
  it.each([
    ['[TOKEN_1] and [TOKEN_2]', '[Kloak_1] and [Kloak_2]'],
    ['[EMAIL_3] [CARD_12]', '[Kloak_3] [Kloak_12]'],
    ['[name_4]', '[Kloak_4]'],
    ['[KLOAK_5] [Kloak_6]', '[Kloak_5] [Kloak_6]'],
    ['[PERSON_NAME_7]', '[Kloak_7]'],
    ['[_1] [1_2] [TOKEN] [TOKEN_x]', '[_1] [1_2] [TOKEN] [TOKEN_x]'],
  ])('display %s', (text, display) => expect(toDisplayPlaceholders(text)).toBe(display));

  it.each([
    ['[Kloak_4]', '[TOKEN_4]'],
    ['[kloak_12] and [KLOAK_3]', '[TOKEN_12] and [TOKEN_3]'],
    ['[EMAIL_1]', '[EMAIL_1]'],
  ])('wire %s', (text, wire) => expect(toWirePlaceholders(text)).toBe(wire));

  it.each([
    ['[EMAIL_1]', 'EMAIL'],
    ['[PHONE_2]', 'PHONE'],
    ['[CARD_3]', 'CARD_NUMBER'],
    ['[SSN_4]', 'SSN'],
    ['[DOB_5]', 'DOB'],
    ['[DATE_6]', 'DATE'],
    ['[ADDRESS_7]', 'ADDRESS'],
    ['[TOKEN_8]', 'PERSON_NAME'],
    ['[NAME_9]', 'PERSON_NAME'],
  ])('legacy type of %s', (placeholder, type) => expect(legacyPlaceholderType(placeholder)).toBe(type));
});

describe('restoring', () => {
  const vault = vaultWith('c', [
    { placeholder: '[TOKEN_1]', original: 'Tamsin', type: 'PERSON_NAME', rehydratable: true, confidence: 0.9 },
    { placeholder: '[TOKEN_2]', original: '123-45-6789', type: 'SSN', rehydratable: false, confidence: 0.96 },
  ]);
  const restored: ViewSettings = { viewMode: 'restored', extraNonRehydratable: new Set() };

  it('restores [TOKEN_1] without touching [TOKEN_10] or floor types', () => {
    expect(restoreText('[TOKEN_1], [TOKEN_10], [TOKEN_2]', vault)).toBe('Tamsin, [TOKEN_10], [TOKEN_2]');
  });

  it.each([
    ['protected', defaultViewSettings, '[Kloak_1] [Kloak_2] [Kloak_10]'],
    ['restored', restored, 'Tamsin [Kloak_2] [Kloak_10]'],
  ])('renderForView in %s view', (_name, settings, shown) => {
    expect(renderForView('[TOKEN_1] [TOKEN_2] [TOKEN_10]', settings, (t) => restoreText(t, vault))).toBe(shown);
  });

  it('an empty store in restored view still converts every placeholder', () => {
    expect(renderForView('[TOKEN_3]', restored, (t) => restoreText(t, vaultWith('e', [])))).toBe('[Kloak_3]');
  });

  it.each([
    ['restored, rehydratable type', restored, '[TOKEN_1]', true],
    ['protected view', defaultViewSettings, '[TOKEN_1]', false],
    ['floor type', restored, '[TOKEN_2]', false],
    [
      'kept type',
      { viewMode: 'restored', extraNonRehydratable: new Set(['PERSON_NAME']) } as ViewSettings,
      '[TOKEN_1]',
      false,
    ],
    ['no mapping', restored, '[TOKEN_9]', false],
  ])('showsRestored: %s', (_name, settings, placeholder, shows) => {
    expect(showsRestored(vault.getByPlaceholder(placeholder), settings)).toBe(shows);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { CATALOGS } from './catalogs';
import { platformKey } from './platform';
import { pseudoLocalize } from './pseudo';
import {
  applyLanguageSetting,
  getCatalogLocale,
  getFormatLocale,
  normalizeLanguageSetting,
  subscribeLanguage,
  translate,
} from './runtime';
import { macTexts } from './mac_texts';

afterEach(() => {
  applyLanguageSetting('en-US', { platform: 'ios' });
});

describe('platformKey', () => {
  it.each([
    ['sync.body', 'mac', 'sync.body.mac'],
    ['settings.erase', 'mac', 'settings.erase.web'],
    ['common.cancel', 'mac', 'common.cancel'],
    ['sync.body', 'web', 'sync.body.web'],
    ['settings.readAloud.hint', 'android', 'settings.readAloud.hint.android'],
    ['settings.erase', 'android', 'settings.erase'],
    ['sync.body', 'ios', 'sync.body'],
  ] as const)('%s on %s looks up %s', (key, platform, expected) => {
    expect(platformKey(key, platform)).toBe(expected);
  });
});

describe('translate', () => {
  it.each([
    ['mac', 'sync.body', CATALOGS.en['sync.body.mac']],
    ['mac', 'settings.erase.title', 'Erase everything on this computer?'],
    ['web', 'settings.erase.title', 'Erase everything on this browser?'],
    ['ios', 'settings.erase.title', 'Erase everything on this iPhone?'],
  ] as const)('on %s, %s picks its variant', (platform, key, expected) => {
    applyLanguageSetting('en-US', { platform });
    expect(translate(key)).toBe(expected);
  });

  it.each([
    ['en-GB', 'Erase everything on this computer?'],
    ['nl', 'Alles wissen op deze computer?'],
    ['sv', 'Radera allt på din dator?'],
    ['es', '¿Borrar todo en este ordenador?'],
    ['de', 'Alles auf diesem Gerät löschen?'],
    ['fr', 'Tout effacer sur cet appareil ?'],
    ['pl', 'Wyczyścić to urządzenie?'],
  ])('fills {device} on the desktop in %s from the platform terms', (language, expected) => {
    applyLanguageSetting(language, { platform: 'mac' });
    expect(translate('settings.erase.title')).toBe(expected);
  });

  // The Linux build names this computer, never the vendor's machine or its facilities, nor a
  // browser or its tabs, which it does not run in.
  const TAB_WORDS: Record<string, RegExp> = {
    en: /\btabs?\b/i,
    de: /\bTabs?\b/,
    fr: /onglet/i,
    es: /pestaña/i,
    nl: /tabblad/i,
    sv: /\bflik/i,
    nb: /\bfane/i,
    da: /\bfane/i,
  };
  it.each(['en-US', 'en-GB', 'nl', 'fr', 'de', 'it', 'es', 'pt', 'sv', 'da', 'nb', 'pl'])(
    'no desktop text in %s names the Mac, its facilities or a browser',
    (language) => {
      applyLanguageSetting(language, { platform: 'mac' });
      const named = Object.keys(CATALOGS.en)
        .filter((key) => !/\.(mac|web|android)$/.test(key))
        .map((key) => [key, translate(key, { count: 2 })] as const)
        .filter(
          ([, text]) =>
            /\bMac(s|en|-en|a|u|iem|ów)?\b|macOS|Touch ID|Keychain|System Settings/.test(text) ||
            /browser|navigateur|navegador|webbläsar|nettleser|przeglądar/i.test(text) ||
            (TAB_WORDS[language.slice(0, 2)]?.test(text) ?? false),
        );
      expect(named).toEqual([]);
    },
  );

  it('lets a passed value win over the platform term', () => {
    applyLanguageSetting('en-US', { platform: 'mac' });
    expect(translate('settings.erase.title', { device: 'laptop' })).toBe('Erase everything on this laptop?');
  });

  it.each([
    [{ count: 1, source: 'ChatGPT' }, 'Znaleziono 1 czat z ChatGPT.'],
    [{ count: 3, source: 'ChatGPT' }, 'Znaleziono 3 czaty z ChatGPT.'],
    [{ count: 5, source: 'ChatGPT' }, 'Znaleziono 5 czatów z ChatGPT.'],
    [{ count: '5', source: 'ChatGPT' }, 'Znaleziono 5 czatu z ChatGPT.'],
    [{ source: 'ChatGPT' }, 'Znaleziono {count} czatu z ChatGPT.'],
  ])('resolves the Polish plural of import.found for %j', (values, expected) => {
    applyLanguageSetting('pl', { platform: 'mac' });
    expect(translate('import.found', values)).toBe(expected);
  });

  it('resolves a plural set that only Polish has', () => {
    applyLanguageSetting('pl', { platform: 'mac' });
    expect(translate('bookmark.deleteManyWithPictures', { count: 2 })).toMatch(/^2 czaty /);
    expect(translate('bookmark.deleteManyWithPictures', { count: 7 })).toMatch(/^7 czatów /);
    applyLanguageSetting('en-US', { platform: 'mac' });
    expect(translate('bookmark.deleteManyWithPictures', { count: 7 })).toBe(
      'Chats with pictures: 7. Their pictures are deleted too.',
    );
  });

  it('falls back to English, then to the key itself', () => {
    applyLanguageSetting('de', { platform: 'mac' });
    expect(translate('no.such.key')).toBe('no.such.key');
    expect(translate('common.cancel')).toBe('Abbrechen');
  });

  it('leaves a placeholder without a value as written', () => {
    applyLanguageSetting('en-US');
    expect(translate('account.signedInAs', { unused: 1 })).toBe('Signed in as');
    expect(translate('import.found', { count: 2 })).toBe('Found 2 chats from {source}.');
  });

  it('reports lookup problems only in development', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    applyLanguageSetting('de', { platform: 'mac' });
    translate('no.such.key');
    expect(warn).not.toHaveBeenCalled();
    applyLanguageSetting('de', { platform: 'mac', development: true });
    translate('no.such.key');
    translate('import.found', { count: 'x', source: 'a', extra: 1 });
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      '[i18n] missing key no.such.key',
      '[i18n] plural key import.found needs a numeric count',
      '[i18n] unused value {extra} for import.found',
    ]);
    warn.mockRestore();
  });
});

describe('pseudo-localisation', () => {
  it.each([
    ['Cancel', '⟦Cáncél···⟧'],
    ['Found {count} chats', '⟦Fóúnd ··{count} cháts··⟧'],
    ['{name}', '⟦{name}⟧'],
    ['{ odd', '⟦{ ódd··⟧'],
    ['', '⟦⟧'],
  ])('%j reads %s', (text, expected) => {
    expect(pseudoLocalize(text)).toBe(expected);
  });

  it('is on for the pseudo-locale and keeps placeholders fillable', () => {
    applyLanguageSetting('en-US', { pseudo: true });
    expect(translate('common.cancel')).toBe('⟦Cáncél···⟧');
    expect(translate('import.found', { count: 2, source: 'Claude' })).toBe('⟦Fóúnd ··2 cháts fróm ····Claude.·⟧');
  });
});

describe('language setting', () => {
  it.each([
    ['en', 'en-US'],
    ['en-GB', 'en-GB'],
    ['pl', 'pl'],
    ['system', 'system'],
    ['xx', 'system'],
    [null, 'system'],
    [42, 'system'],
  ])('%j normalises to %s', (value, expected) => {
    expect(normalizeLanguageSetting(value)).toBe(expected);
  });

  it('applies a chosen language to catalogue and formatting', () => {
    expect(applyLanguageSetting('en', { platform: 'mac' })).toBe('en-US');
    expect(getCatalogLocale()).toBe('en-US');
    expect(applyLanguageSetting('xx')).toBe('system');
    applyLanguageSetting('nb');
    // The platform stays as last set: the desktop variant, in Norwegian.
    expect([getCatalogLocale(), getFormatLocale(), translate('sync.body')]).toEqual([
      'nb',
      'nb',
      CATALOGS.nb['sync.body.mac'],
    ]);
  });

  it('follows the system languages for "system"', () => {
    vi.stubGlobal('navigator', { languages: ['ja-JP', 'de-CH'] });
    try {
      applyLanguageSetting('system');
      expect([getCatalogLocale(), getFormatLocale()]).toEqual(['de', 'ja-JP']);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('macTexts', () => {
  it.each([
    ['en-GB', 'Sign in to Orvane'],
    ['en-US', 'Sign in to Orvane'],
    ['pt', 'Iniciar sessão no Orvane'],
    ['de', 'Bei Orvane anmelden'],
  ])('in %s', (language, title) => {
    applyLanguageSetting(language);
    expect(macTexts().signInTitle).toBe(title);
  });

  it('inserts values and labels the idle choices', () => {
    applyLanguageSetting('en-US');
    const texts = macTexts();
    expect(texts.updateReady('1.0.9')).toBe('Orvane 1.0.9 is ready.');
    expect(texts.savedToDownloads('a$&b.png')).toBe('Saved to Downloads as a$&b.png.');
    expect(texts.lockAfterOptions[60]).toBe('1 hour');
    expect(
      Object.keys(texts.lockAfterOptions)
        .map(Number)
        .sort((a, b) => a - b),
    ).toEqual([0, 5, 15, 60]);
  });
});

describe('subscribeLanguage', () => {
  it('tells a listener of each new language, not of the same one chosen again', () => {
    applyLanguageSetting('en-US', { platform: 'mac' });
    const heard: string[] = [];
    const stop = subscribeLanguage(() => heard.push(translate('chat.newChat')));
    for (const choice of ['de', 'de', 'en-US', 'en-GB']) applyLanguageSetting(choice, { platform: 'mac' });
    stop();
    applyLanguageSetting('pl', { platform: 'mac' });
    expect(heard).toEqual([CATALOGS.de['chat.newChat'], CATALOGS.en['chat.newChat'], CATALOGS.en['chat.newChat']]);
  });
});

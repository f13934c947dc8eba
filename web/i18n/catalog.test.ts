import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { CATALOGS, CATALOG_TAGS, EN_GB_OVERRIDES, EN_US_OVERRIDES, type CatalogEntry } from './catalogs';
import { MAC_TEXTS, MAC_TEXT_FUNCTIONS } from './mac_texts';
import { PASSKEY_TEXTS } from './passkey_texts';
import en from './mac/en.json';

const LANGUAGES = ['nl', 'fr', 'de', 'it', 'es', 'pt', 'sv', 'da', 'nb', 'pl'] as const;
const PLACEHOLDER = /\{([A-Za-z][A-Za-z0-9]*)\}/g;

function forms(entry: CatalogEntry): string[] {
  return typeof entry === 'string' ? [entry] : Object.values(entry);
}

function placeholders(entry: CatalogEntry): string[] {
  const names = new Set<string>();
  for (const text of forms(entry)) for (const m of text.matchAll(PLACEHOLDER)) names.add(m[1] as string);
  return [...names].sort();
}

// The categories that whole counts can reach; "many" for millions in Romance languages is optional.
function integerCategories(language: string): Set<string> {
  const rules = new Intl.PluralRules(language);
  const seen = new Set<string>(['other']);
  for (let n = 0; n <= 1000; n += 1) seen.add(rules.select(n));
  return seen;
}

const englishKeys = Object.keys(CATALOGS.en).sort();

describe('catalogue integrity', () => {
  it('has every tag', () => {
    expect(Object.keys(CATALOGS).sort()).toEqual([...CATALOG_TAGS].sort());
  });

  it.each(CATALOG_TAGS)('%s has exactly the English key set', (tag) => {
    expect(Object.keys(CATALOGS[tag]).sort()).toEqual(englishKeys);
  });

  it.each(CATALOG_TAGS)('%s: texts are non-empty and plural sets cover the language', (language) => {
    const needed = integerCategories(language);
    const known = new Set(new Intl.PluralRules(language).resolvedOptions().pluralCategories);
    const dictionary = CATALOGS[language];
    for (const [key, entry] of Object.entries(dictionary)) {
      for (const text of forms(entry)) expect(text.trim(), key).not.toBe('');
      if (typeof entry === 'string') continue;
      for (const category of needed) expect(Object.keys(entry), `${key} lacks ${category}`).toContain(category);
      for (const category of Object.keys(entry))
        expect(known.has(category as Intl.LDMLPluralRule), `${key}: ${category}`).toBe(true);
    }
  });

  it.each(CATALOG_TAGS)('%s: placeholders equal English', (tag) => {
    for (const key of englishKeys) {
      const entry = CATALOGS[tag][key] as CatalogEntry;
      expect(placeholders(entry), key).toEqual(placeholders(CATALOGS.en[key] as CatalogEntry));
    }
  });

  it('Polish uses all four forms on every plural key', () => {
    for (const [key, entry] of Object.entries(CATALOGS.pl)) {
      if (typeof entry === 'string') continue;
      expect(Object.keys(entry).sort(), key).toEqual(['few', 'many', 'one', 'other']);
    }
  });

  it.each(LANGUAGES)('%s is a translation, not an English copy', (language) => {
    const same = englishKeys.filter(
      (key) => JSON.stringify(CATALOGS[language][key]) === JSON.stringify(CATALOGS.en[key]),
    );
    // Language names, product words and a few international words read the same.
    expect(same.length / englishKeys.length).toBeLessThan(0.15);
  });

  it('overrides touch exactly their listed keys', () => {
    expect(Object.keys(EN_US_OVERRIDES).sort()).toEqual(
      [
        'settings.language.en-US',
        'privacy.review.body',
        'privacy.detection.on',
        'privacy.terms.empty',
        'privacy.terms.settingsHint',
        'onboarding.tutorial.body.tokenize',
      ].sort(),
    );
    expect(Object.keys(EN_GB_OVERRIDES).sort()).toEqual(
      [
        'settings.language.en-GB',
        'settings.legal.license',
        'sync.what',
        'privacy.review.body',
        'deepReview.analysisValue',
        'onboarding.disclaimer.lead',
        'onboarding.disclaimer.agree',
        'onboarding.tutorial.body.tokenize',
        'onboarding.tour.effort.body',
        'privacyReport.type.ORGANIZATION',
        'privacyReport.month.distills',
        'privacyReport.explain.kloak',
      ].sort(),
    );
    for (const overrides of [EN_US_OVERRIDES, EN_GB_OVERRIDES]) {
      for (const [key, text] of Object.entries(overrides)) {
        expect(placeholders(text), key).toEqual(placeholders(CATALOGS.en[key] as CatalogEntry));
      }
    }
    expect(CATALOGS['en-GB']['settings.legal.license']).toBe('Licence');
    expect(CATALOGS['en-US']['settings.legal.license']).toBe('License');
  });

  // Texts that other screens and their tests rely on word for word.
  it.each([
    ['settings.version', 'Version'],
    ['settings.language', 'Language'],
    ['settings.language.hint.web', 'Overrides this computer’s language for Orvane.'],
    ['settings.appearance.hint.web', 'Follows your system setting, or stays dark or light.'],
    ['settings.checkUpdate.later', 'Later'],
    ['account.title', 'Account'],
    ['web.logOff.title', 'Log off?'],
    [
      'web.logOff.note',
      'Orvane does not keep a copy, so this cannot be undone. Your appearance and language choices stay.',
    ],
    ['deepReview.savedNote', 'Completed reviews are saved automatically in Chats on this device.'],
    ['export.saveHint', 'Tap to save'],
  ])('English %s reads its fixed text', (key, text) => {
    expect(CATALOGS.en[key]).toBe(text);
  });

  // German says "du" like the rest of the product's German; "Sie" and "Ihr" are only "they" and
  // "their" there, at the start of a sentence.
  it('German never addresses the user formally', () => {
    const formal =
      /\p{L}+en Sie\b|\b(die|den|das|wenn|ob|was) Sie\b|(?<![.:!?] |^)\b(Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)\b/u;
    const found = Object.entries(CATALOGS.de).flatMap(([key, entry]) =>
      forms(entry)
        .filter((text) => formal.test(text))
        .map((text) => `${key}: ${text}`),
    );
    expect(found).toEqual([]);
  });

  it('variants have their base key', () => {
    for (const key of englishKeys) {
      const base = key.replace(/\.(mac|web|android)$/, '');
      if (base !== key) expect(englishKeys, key).toContain(base);
    }
  });
});

// The first dotted segment names a key's family; each family's full size.
const FAMILY_SIZES: Readonly<Record<string, number>> = {
  settings: 113,
  sync: 101,
  privacy: 91,
  privacyReport: 91,
  import: 66,
  reminders: 61,
  research: 53,
  bookmark: 48,
  onboarding: 47,
  projects: 35,
  deepReview: 32,
  memory: 30,
  chats: 27,
  files: 25,
  voice: 24,
  picture: 20,
  chrome: 19,
  slash: 18,
  effort: 16,
  chooser: 15,
  attach: 13,
  natural: 12,
  export: 12,
  progress: 11,
  notify: 10,
  gallery: 10,
  report: 10,
  persona: 8,
  common: 8,
  web: 6,
  banner: 4,
  reply: 4,
  chat: 4,
  readAloud: 3,
  nudge: 3,
  share: 3,
  offline: 3,
  fork: 2,
  send: 2,
  account: 2,
  followup: 1,
  thread: 1,
};

// The chat screen's own texts (send errors, reply actions, the attach prompts, the chrome's
// labels, clearing a chat, the file review's status and result panels, the document review's
// screens) sit in these families beyond their full size.
const CHAT_SCREEN_EXTRAS: Readonly<Record<string, number>> = {
  attach: 18,
  chat: 14,
  chrome: 17,
  deepReview: 37,
  privacy: 12,
  reply: 6,
  report: 2,
  send: 12,
  thread: 1,
};

// Families whose every key is in.
const COMPLETE_FAMILIES = [
  'account',
  'banner',
  'chats',
  'common',
  'followup',
  'fork',
  'nudge',
  'offline',
  'persona',
  'readAloud',
  'share',
  'slash',
  'web',
] as const;

const VARIANTS = [
  ...['sync.body', 'sync.kind', 'sync.web.link', 'sync.web.linkBody', 'sync.web.unlockBody', 'sync.web.unlink'].map(
    (key) => `${key}.mac`,
  ),
  'sync.web.unlinkConfirm.mac',
  'sync.web.lockedRowHint.mac',
  'privacyReport.explain.notCounted.mac',
  ...[
    'privacy.hub.lead',
    'privacy.hub.ocrNote',
    'attach.sheet.kloak',
    'attach.sheet.direct',
    'deepReview.savedNote',
    'sync.body',
    'sync.kind',
    'settings.erase',
    'settings.erase.hint',
    'settings.erase.hintBusy',
    'settings.erase.title',
    'settings.erase.body',
    'settings.erase.bodyBusy',
    'settings.appearance.hint',
    'settings.language.hint',
    'readAloud.noLocalVoice',
    'settings.replayHint',
    'export.saveHint',
    'bookmark.deleteBody',
    'bookmark.deleteOpenBody',
    'bookmark.deleteManyBody',
    'bookmark.deleteManyOpen',
    'settings.readAloud.hint',
    'privacyReport.explain.notCounted',
    'privacyReport.explain.where',
  ].map((key) => `${key}.web`),
  ...[
    'settings.readAloud.hint',
    'readAloud.noLocalVoice',
    'settings.speechQuality.body',
    'settings.speechQuality.steps',
    'settings.speechQuality.dictation',
  ].map((key) => `${key}.android`),
];

function familyCounts(keys: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const key of keys) {
    const family = key.split('.')[0] as string;
    counts.set(family, (counts.get(family) ?? 0) + 1);
  }
  return counts;
}

describe('key families', () => {
  const counts = familyCounts(englishKeys);

  it('the table holds 42 families of 1,064 keys', () => {
    expect(Object.keys(FAMILY_SIZES)).toHaveLength(42);
    expect(Object.values(FAMILY_SIZES).reduce((sum, n) => sum + n, 0)).toBe(1064);
  });

  it('every key belongs to one of the families', () => {
    expect([...counts.keys()].filter((family) => !Object.hasOwn(FAMILY_SIZES, family))).toEqual([]);
  });

  it.each(Object.entries(FAMILY_SIZES))('%s holds at most %i keys besides the chat screen’s own', (family, size) => {
    expect(counts.get(family) ?? 0).toBeLessThanOrEqual(size + (CHAT_SCREEN_EXTRAS[family] ?? 0));
  });

  it.each(COMPLETE_FAMILIES)('%s holds its full size', (family) => {
    expect(counts.get(family)).toBe(FAMILY_SIZES[family]);
  });

  it('the counting reads the first segment only', () => {
    expect([...familyCounts(['a.b', 'a.b.c', 'ab.c', 'a'])]).toEqual([
      ['a', 3],
      ['ab', 1],
    ]);
  });

  it('the platform variants are exactly the 39 listed', () => {
    expect(VARIANTS).toHaveLength(39);
    expect(englishKeys.filter((key) => /\.(mac|web|android)$/.test(key))).toEqual([...VARIANTS].sort());
  });

  it('English has at most 52 plural sets, each with one and other', () => {
    const plural = englishKeys.filter((key) => typeof CATALOGS.en[key] !== 'string');
    expect(plural.length).toBeLessThanOrEqual(52);
    for (const key of plural) expect(Object.keys(CATALOGS.en[key] as object).sort(), key).toEqual(['one', 'other']);
  });

  it('Polish counts the pictures of a multi-delete that English states plainly', () => {
    expect(typeof CATALOGS.en['bookmark.deleteManyWithPictures']).toBe('string');
    expect(Object.keys(CATALOGS.pl['bookmark.deleteManyWithPictures'] as object).sort()).toEqual([
      'few',
      'many',
      'one',
      'other',
    ]);
  });
});

describe('passkey texts', () => {
  const english = PASSKEY_TEXTS.en as Record<string, unknown>;
  const names = Object.keys(english).sort();

  it('has the 11 languages', () => {
    expect(Object.keys(PASSKEY_TEXTS).sort()).toEqual([
      'da',
      'de',
      'en',
      'es',
      'fr',
      'it',
      'nb',
      'nl',
      'pl',
      'pt',
      'sv',
    ]);
  });

  it.each(Object.keys(PASSKEY_TEXTS))('%s has every text, and the dates go in', (language) => {
    const texts = PASSKEY_TEXTS[language] as unknown as Record<string, unknown>;
    expect(Object.keys(texts).sort()).toEqual(names);
    for (const name of names) {
      const value = texts[name];
      if (typeof value === 'function')
        expect((value as (d: string) => string)('3 Dec 2026'), name).toContain('3 Dec 2026');
      else expect(String(value).trim(), name).not.toBe('');
    }
  });

  it.each(Object.keys(PASSKEY_TEXTS).filter((l) => l !== 'en'))('%s is a translation', (language) => {
    const texts = PASSKEY_TEXTS[language] as unknown as Record<string, unknown>;
    const same = names.filter((name) => typeof english[name] === 'string' && texts[name] === english[name]);
    // "Passkeys" itself reads the same in several languages.
    expect(same.length, same.join(', ')).toBeLessThanOrEqual(2);
  });

  it('no language names the phone’s or the vendor’s sensors', () => {
    const named = Object.entries(PASSKEY_TEXTS).filter(([, texts]) => /Face ID|Touch ID/.test(texts.hint));
    expect(named.map(([language]) => language)).toEqual([]);
  });
});

// Keys named in the client's own code, by literal calls and in tables of keys, so a screen can
// never show a bare key. A dotted literal counts when its first segment is a catalogue family;
// that keeps storage names ("orvane.language.v1") and file names out.
const WEB_ROOT = resolve(__dirname, '..');
const TRANSLATE_CALL = /\b(?:translate|t)\(\s*(['"`])([^'"`$\n]+)\1/g;
const DOTTED_LITERAL = /(['"`])([a-z][A-Za-z]*(?:\.[A-Za-z0-9_-]+)+)\1/g;

function productSources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'public' ? [] : productSources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const sources = productSources(WEB_ROOT).map((path) => ({
  file: relative(WEB_ROOT, path),
  text: readFileSync(path, 'utf8'),
}));

function keysNamedIn(text: string, families: ReadonlySet<string>): Set<string> {
  const keys = new Set<string>();
  for (const m of text.matchAll(TRANSLATE_CALL)) keys.add(m[2] as string);
  for (const m of text.matchAll(DOTTED_LITERAL)) {
    const key = m[2] as string;
    // A name ending in a version ("persona.v1") is a storage or sync key, not a text.
    if (families.has(key.split('.')[0] as string) && !/\.v\d+$/.test(key)) keys.add(key);
  }
  return keys;
}

describe('keys used by the client', () => {
  const families = new Set(englishKeys.map((key) => key.split('.')[0] as string));
  const named = sources.flatMap(({ file, text }) => [...keysNamedIn(text, families)].map((key) => ({ file, key })));

  it('finds the keys of calls and of key tables', () => {
    const keys = new Set(named.map(({ key }) => key));
    // A call, a key table of the chat engine and one of the version card.
    for (const key of ['chats.keep.title', 'send.miss', 'settings.checkUpdate.upToDate']) expect(keys).toContain(key);
  });

  it('every key named in the code exists in English', () => {
    expect(named.filter(({ key }) => !Object.hasOwn(CATALOGS.en, key))).toEqual([]);
  });

  it('the scan reads calls with values and skips storage names', () => {
    const found = keysNamedIn(
      "translate('chat.newChat'); t(\"report.action\", { x }); localStorage.getItem('orvane.rail.sections'); ['sync.what']; sync('persona.v1');",
      families,
    );
    expect([...found].sort()).toEqual(['chat.newChat', 'report.action', 'sync.what']);
  });

  it('no code or catalogue uses the retired duplicates of the keep and consent texts', () => {
    const retired = /(['"`])(chat\.keep|consent\.direct)\./;
    expect(sources.filter(({ text }) => retired.test(text)).map(({ file }) => file)).toEqual([]);
    expect(englishKeys.filter((key) => /^(chat\.keep|consent\.direct)\./.test(key))).toEqual([]);
  });

  // A plural set looked up without a number shows its "other" form, so "1 characters" on screen.
  const isPlural = (key: string) => CATALOG_TAGS.some((tag) => typeof CATALOGS[tag][key] === 'object');
  const PLURAL_CALL = /\btranslate\(\s*'([^']+)'\s*(?:,\s*\{([^{}]*)\})?\s*\)/g;
  const countless = (text: string) =>
    [...text.matchAll(PLURAL_CALL)]
      .filter((m) => isPlural(m[1] as string) && !/\bcount\b/.test(m[2] ?? ''))
      .map((m) => m[1] as string);

  it('every written-out call of a plural key passes a count', () => {
    expect(sources.flatMap(({ file, text }) => countless(text).map((key) => `${file}: ${key}`))).toEqual([]);
  });

  it('the count scan sees calls without values and values without a count', () => {
    expect(
      countless(
        "translate('voice.sampleLength'); translate('voice.sampleLength', { n }); translate('voice.sampleLength', { count: 2 }); translate('common.cancel')",
      ),
    ).toEqual(['voice.sampleLength', 'voice.sampleLength']);
  });

  // Texts the screens show with a number in them read in the number's form.
  it.each([
    'reminders.repeat.every',
    'voice.needMore',
    'voice.sampleLength',
    'import.progress',
    'import.error.partial',
    'import.resume',
    'deepReview.tooLarge.size',
  ])('%s is a plural set in every language', (key) => {
    for (const tag of ['en', ...LANGUAGES] as const) expect(typeof CATALOGS[tag][key], `${tag} ${key}`).toBe('object');
  });

  // Counts of two or more read alike in English; Polish still says "2 strony" but "5 stron".
  it.each(['privacy.review.consequenceMany', 'deepReview.offer.sizePages', 'deepReview.offer.sizePagesChars'])(
    '%s counts in Polish only',
    (key) => {
      expect(typeof CATALOGS.en[key]).toBe('string');
      const polish = CATALOGS.pl[key] as Record<string, string>;
      expect(polish.few).not.toBe(polish.many);
    },
  );

  // Keys built from a value by the runtime's shortcuts.
  it.each([
    ...['thinking', 'searching', 'forming'].flatMap((phase) => [`progress.${phase}`, `progress.${phase}Long`]),
    ...['auto', 'quick', 'thorough'].flatMap((effort) => [`effort.${effort}`, `effort.${effort}Hint`]),
    ...['off', 'clean', 'plain'].flatMap((style) => [
      `natural.${style}`,
      `natural.${style}Hint`,
      `natural.${style}Short`,
    ]),
  ])('%s exists', (key) => {
    expect(Object.hasOwn(CATALOGS.en, key)).toBe(true);
  });
});

describe('desktop texts integrity', () => {
  const englishMacKeys = Object.keys(en).sort();

  it('has a table for each of the 11 languages', () => {
    expect(Object.keys(MAC_TEXTS).sort()).toEqual(['en', ...LANGUAGES].sort());
  });

  it.each(['en', ...LANGUAGES])('%s has every key, each with the same inserted value', (language) => {
    const texts = MAC_TEXTS[language];
    expect(texts && Object.keys(texts).sort()).toEqual(englishMacKeys);
    for (const name of MAC_TEXT_FUNCTIONS) {
      const filled = (texts?.[name] as (value: string) => string)('⟨v⟩');
      expect(filled, `${language}.${name}`).toContain('⟨v⟩');
    }
    expect(Object.keys(texts?.lockAfterOptions ?? {}).sort()).toEqual(['0', '15', '5', '60']);
  });

  it.each(LANGUAGES)('%s is a translation', (language) => {
    const texts = MAC_TEXTS[language] as unknown as Record<string, unknown>;
    const english = MAC_TEXTS.en as unknown as Record<string, unknown>;
    const same = englishMacKeys.filter((key) => typeof texts[key] === 'string' && texts[key] === english[key]);
    expect(same.length, same.join(', ')).toBeLessThan(8);
  });
});

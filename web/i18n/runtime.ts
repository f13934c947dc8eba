// The catalogue runtime: one module-wide I18nState per page, the language setting, and lookup.
// Nothing here throws; lookup problems are reported on the console in development only.
import { CATALOGS, CATALOG_TAGS, type CatalogEntry, type CatalogTag } from './catalogs';
import { matchCatalogLocale, normalizeLocale, normalizeLocaleList, systemLocale } from './locale';
import { isPlatform, platformKey, platformTerms, PLATFORM_TERM_NAMES, type Platform } from './platform';
import { pseudoLocalize } from './pseudo';
import { formatDateIn, formatDateTimeAtIn, formatNumberIn, pluralCategory } from './format';

export interface I18nState {
  preferred: string[];
  catalogLocale: CatalogTag;
  formatLocale: string;
  development: boolean;
  pseudo: boolean;
  platform: Platform;
}

export const LANGUAGE_CHOICES = [
  'system',
  'en-US',
  'en-GB',
  'nl',
  'de',
  'fr',
  'es',
  'it',
  'pt',
  'sv',
  'da',
  'nb',
  'pl',
] as const;
export type LanguageChoice = (typeof LANGUAGE_CHOICES)[number];

export type TranslateValues = Readonly<Record<string, unknown>>;

const state: I18nState = {
  preferred: ['en'],
  catalogLocale: 'en',
  formatLocale: 'en',
  development: false,
  pseudo: false,
  platform: 'ios',
};

function report(message: string): void {
  if (state.development) console.warn(`[i18n] ${message}`);
}

export function normalizeLanguageSetting(value: unknown): LanguageChoice {
  if (value === 'en') return 'en-US';
  return (LANGUAGE_CHOICES as readonly unknown[]).includes(value) ? (value as LanguageChoice) : 'system';
}

export function languageLabelKey(choice: string): string {
  return choice === 'system' ? 'settings.language.system' : `settings.language.${choice}`;
}

function systemPreferredLocales(): string[] {
  const languages = (globalThis as { navigator?: { languages?: readonly string[] } }).navigator?.languages;
  if (Array.isArray(languages) && languages.length > 0) return normalizeLocaleList(languages);
  return [systemLocale()];
}

export interface LanguageOptions {
  development?: boolean;
  pseudo?: boolean;
  platform?: unknown;
}

// Screens that keep texts drawn earlier (memoised replies, notices) listen for a new language.
const languageListeners = new Set<() => void>();
let languageRevision = 0;

/** Tells `listener` after every change of the texts' language; gives back the unsubscribe. */
export function subscribeLanguage(listener: () => void): () => void {
  languageListeners.add(listener);
  return () => languageListeners.delete(listener);
}

/** A number that changes whenever the texts' language does. */
export function getLanguageRevision(): number {
  return languageRevision;
}

export function applyLanguageSetting(value: unknown, options: LanguageOptions = {}): LanguageChoice {
  const choice = normalizeLanguageSetting(value);
  const preferred = choice === 'system' ? systemPreferredLocales() : normalizeLocaleList([choice]);
  const before = `${state.catalogLocale} ${state.formatLocale} ${state.pseudo} ${state.platform}`;
  state.preferred = preferred;
  state.development = options.development === true;
  state.pseudo = options.pseudo === true || preferred.some((tag) => normalizeLocale(tag) === 'en-XA');
  state.formatLocale = preferred[0] ?? 'en';
  state.catalogLocale = matchCatalogLocale(preferred, CATALOG_TAGS) as CatalogTag;
  if (isPlatform(options.platform)) state.platform = options.platform;
  if (`${state.catalogLocale} ${state.formatLocale} ${state.pseudo} ${state.platform}` !== before) {
    languageRevision += 1;
    for (const listener of [...languageListeners]) {
      try {
        listener();
      } catch {
        // One screen's failure does not keep the others in the old language.
      }
    }
  }
  return choice;
}

export function getCatalogLocale(): CatalogTag {
  return state.catalogLocale;
}

export function getFormatLocale(): string {
  return state.formatLocale;
}

function lookup(key: string): CatalogEntry | undefined {
  const dictionary = CATALOGS[state.catalogLocale];
  if (Object.hasOwn(dictionary, key)) return dictionary[key];
  if (Object.hasOwn(CATALOGS.en, key)) {
    report(`missing key ${key} in ${state.catalogLocale}; using English`);
    return CATALOGS.en[key];
  }
  report(`missing key ${key}`);
  return undefined;
}

function resolvePlural(entry: CatalogEntry, key: string, count: unknown): string {
  if (typeof entry === 'string') return entry;
  if (typeof count !== 'number' || !Number.isFinite(count)) {
    report(`plural key ${key} needs a numeric count`);
    return entry.other;
  }
  return entry[pluralCategory(state.formatLocale, count)] ?? entry.other;
}

const PLACEHOLDER = /\{([A-Za-z][A-Za-z0-9]*)\}/g;

function placeholderNames(text: string): Set<string> {
  return new Set([...text.matchAll(PLACEHOLDER)].map((m) => m[1] as string));
}

function hasValue(values: TranslateValues, name: string): boolean {
  return Object.hasOwn(values, name) && values[name] !== undefined && values[name] !== null;
}

export function translate(key: string, values: TranslateValues = {}): string {
  const k = platformKey(key, state.platform);
  const entry = lookup(k);
  let text = entry === undefined ? k : resolvePlural(entry, k, values.count);

  const used = placeholderNames(text);
  const filled: Record<string, unknown> = { ...values };
  const missingTerms = PLATFORM_TERM_NAMES.filter((name) => used.has(name) && !hasValue(values, name));
  if (missingTerms.length > 0) {
    const terms = platformTerms(state.platform, state.catalogLocale);
    for (const name of missingTerms) filled[name] = terms[name];
  }

  if (state.pseudo) text = pseudoLocalize(text);

  text = text.replace(PLACEHOLDER, (whole, name: string) => {
    if (hasValue(filled, name)) return String(filled[name]);
    report(`missing {${name}} for ${k}`);
    return whole;
  });
  if (state.development) {
    for (const name of Object.keys(values)) {
      if (name !== 'count' && !used.has(name)) report(`unused value {${name}} for ${k}`);
    }
  }
  return text;
}

// Key shortcuts used by several screens.
export function effortLabel(effort: string): string {
  return translate(`effort.${effort}`);
}

export function effortHint(effort: string): string {
  return translate(`effort.${effort}Hint`);
}

function naturalKey(style: string): string {
  if (style === 'natural_clean') return 'natural.clean';
  if (style === 'natural_plain') return 'natural.plain';
  return 'natural.off';
}

export function naturalLabel(style: string): string {
  return translate(naturalKey(style));
}

export function naturalHint(style: string): string {
  return translate(`${naturalKey(style)}Hint`);
}

export function naturalShort(style: string): string {
  return translate(`${naturalKey(style)}Short`);
}

export function formatDate(text: string, options?: Intl.DateTimeFormatOptions): string {
  return formatDateIn(state.formatLocale, text, options);
}

/** A date and time in the format locale, from milliseconds; made to be called for every row of a long list. */
export function formatDateTimeAt(time: number): string {
  return formatDateTimeAtIn(state.formatLocale, time);
}

export function formatNumber(value: number, options?: Intl.NumberFormatOptions): string {
  return formatNumberIn(state.formatLocale, value, options);
}

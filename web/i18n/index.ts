// Screen texts: every text shown by the web client comes through here.
export { CATALOGS, CATALOG_TAGS, type CatalogTag, type Dictionary, type PluralSet } from './catalogs';
export { matchCatalogLocale, normalizeLocale, normalizeLocaleList, baseLanguage } from './locale';
export { platformKey, platformTerms, PLATFORM_TERMS, type Platform } from './platform';
export { pseudoLocalize } from './pseudo';
export { clientTimezone } from './format';
export {
  LANGUAGE_CHOICES,
  type LanguageChoice,
  type I18nState,
  type TranslateValues,
  applyLanguageSetting,
  normalizeLanguageSetting,
  languageLabelKey,
  getCatalogLocale,
  getFormatLocale,
  translate,
  effortLabel,
  effortHint,
  naturalLabel,
  naturalHint,
  naturalShort,
  formatDate,
  formatDateTimeAt,
  formatNumber,
} from './runtime';
export { readLanguageSetting, storeLanguageSetting } from './setting';
export { useLanguageRevision } from './use_language';
export { followLanguageInDocument } from './document_language';
export { MAC_TEXTS, macTexts, type MacTexts } from './mac_texts';
export { PASSKEY_TEXTS, passkeyTexts, type PasskeyTexts } from './passkey_texts';

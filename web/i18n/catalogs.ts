// The text catalogue: one flat dictionary per language tag. "en-US" and "en-GB" are small
// override sets laid over "en" once, when this module loads; every other language is complete.
import en from './catalog/en.json';
import enGBOverrides from './catalog/en-GB.json';
import enUSOverrides from './catalog/en-US.json';
import nl from './catalog/nl.json';
import fr from './catalog/fr.json';
import de from './catalog/de.json';
import it from './catalog/it.json';
import es from './catalog/es.json';
import pt from './catalog/pt.json';
import sv from './catalog/sv.json';
import da from './catalog/da.json';
import nb from './catalog/nb.json';
import pl from './catalog/pl.json';

export type PluralSet = Partial<Record<Intl.LDMLPluralRule, string>> & { other: string };
export type CatalogEntry = string | PluralSet;
export type Dictionary = Readonly<Record<string, CatalogEntry>>;

export const CATALOG_TAGS = [
  'en',
  'en-US',
  'en-GB',
  'nl',
  'fr',
  'de',
  'it',
  'es',
  'pt',
  'sv',
  'da',
  'nb',
  'pl',
] as const;
export type CatalogTag = (typeof CATALOG_TAGS)[number];

export const EN_US_OVERRIDES: Dictionary = enUSOverrides as Dictionary;
export const EN_GB_OVERRIDES: Dictionary = enGBOverrides as Dictionary;

const base = en as Dictionary;

export const CATALOGS: Readonly<Record<CatalogTag, Dictionary>> = Object.freeze({
  en: base,
  'en-US': Object.freeze({ ...base, ...EN_US_OVERRIDES }),
  'en-GB': Object.freeze({ ...base, ...EN_GB_OVERRIDES }),
  nl: nl as Dictionary,
  fr: fr as Dictionary,
  de: de as Dictionary,
  it: it as Dictionary,
  es: es as Dictionary,
  pt: pt as Dictionary,
  sv: sv as Dictionary,
  da: da as Dictionary,
  nb: nb as Dictionary,
  pl: pl as Dictionary,
});

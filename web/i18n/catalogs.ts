// The text catalogue: one flat dictionary per language tag. "en-US" and "en-GB" are small
// override sets laid over "en" once, on their first use; every other language is complete.
// Each language's catalogue ships as its JSON text and is read on its first use: a page reads a
// JSON text far faster than the same data written as code, and mostly needs one language.
import en from './catalog/en.json?raw';
import enGBOverrides from './catalog/en-GB.json';
import enUSOverrides from './catalog/en-US.json';
import nl from './catalog/nl.json?raw';
import fr from './catalog/fr.json?raw';
import de from './catalog/de.json?raw';
import it from './catalog/it.json?raw';
import es from './catalog/es.json?raw';
import pt from './catalog/pt.json?raw';
import sv from './catalog/sv.json?raw';
import da from './catalog/da.json?raw';
import nb from './catalog/nb.json?raw';
import pl from './catalog/pl.json?raw';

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

const texts: Readonly<Record<Exclude<CatalogTag, 'en-US' | 'en-GB'>, string>> = {
  en,
  nl,
  fr,
  de,
  it,
  es,
  pt,
  sv,
  da,
  nb,
  pl,
};

const read = new Map<CatalogTag, Dictionary>();

function catalogOf(tag: CatalogTag): Dictionary {
  let catalog = read.get(tag);
  if (!catalog) {
    if (tag === 'en-US' || tag === 'en-GB')
      catalog = Object.freeze({ ...catalogOf('en'), ...(tag === 'en-US' ? EN_US_OVERRIDES : EN_GB_OVERRIDES) });
    else catalog = JSON.parse(texts[tag]) as Dictionary;
    read.set(tag, catalog);
  }
  return catalog;
}

export const CATALOGS: Readonly<Record<CatalogTag, Dictionary>> = Object.freeze(
  Object.defineProperties(
    {} as Record<CatalogTag, Dictionary>,
    Object.fromEntries(CATALOG_TAGS.map((tag) => [tag, { get: () => catalogOf(tag), enumerable: true }])),
  ),
);

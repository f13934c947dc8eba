// Texts of the desktop application alone, one table per base language. A text with one
// inserted value is stored with "{value}" and offered as a function of that value.
import { getCatalogLocale } from './runtime';
import { baseLanguage } from './locale';
import en from './mac/en.json';
import nl from './mac/nl.json';
import de from './mac/de.json';
import fr from './mac/fr.json';
import it from './mac/it.json';
import es from './mac/es.json';
import pt from './mac/pt.json';
import sv from './mac/sv.json';
import da from './mac/da.json';
import nb from './mac/nb.json';
import pl from './mac/pl.json';

export const MAC_TEXT_FUNCTIONS = [
  'signInWaiting',
  'version',
  'updateReady',
  'installFailed',
  'savedToDownloads',
  'signedInOn',
  'lastUsed',
] as const;
type MacTextFunction = (typeof MAC_TEXT_FUNCTIONS)[number];

type MacTextData = typeof en;
type MacPlainKey = Exclude<keyof MacTextData, MacTextFunction | 'lockAfterOptions'>;

export type MacTexts = Readonly<
  Record<MacPlainKey, string> &
    Record<MacTextFunction, (value: string) => string> & {
      lockAfterOptions: Readonly<Record<number, string>>;
    }
>;

const DATA: Readonly<Record<string, MacTextData>> = { en, nl, de, fr, it, es, pt, sv, da, nb, pl };

function build(data: MacTextData): MacTexts {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(data)) {
    if ((MAC_TEXT_FUNCTIONS as readonly string[]).includes(key)) {
      const template = String(value);
      // A function replacement keeps "$" in the inserted value literal.
      out[key] = (inserted: string) => template.replace('{value}', () => String(inserted));
    } else if (key === 'lockAfterOptions') {
      out[key] = Object.freeze(
        Object.fromEntries(Object.entries(value as Record<string, string>).map(([m, label]) => [Number(m), label])),
      );
    } else {
      out[key] = value;
    }
  }
  return Object.freeze(out) as MacTexts;
}

export const MAC_TEXTS: Readonly<Record<string, MacTexts>> = Object.freeze(
  Object.fromEntries(Object.entries(DATA).map(([language, data]) => [language, build(data)])),
);

// "en-GB" and "en-US" both read "en"; a language without a table falls back to English.
export function macTexts(): MacTexts {
  const language = baseLanguage(getCatalogLocale());
  return MAC_TEXTS[language] ?? (MAC_TEXTS.en as MacTexts);
}

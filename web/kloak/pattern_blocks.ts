// Regular-expression building blocks shared by the pattern rows. Sources only; the rows compile them.
import { salutationWords } from './name_words';

export function escapeRegex(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

// Case-insensitive spelling of a literal, so a row can mix caseless cue words with
// case-sensitive name words (inline flags are not available on every engine we run on).
export function ci(word: string): string {
  let out = '';
  for (const ch of word) {
    const lower = ch.toLowerCase();
    const upper = ch.toUpperCase();
    if (lower !== upper && lower.length === 1 && upper.length === 1) out += `[${lower}${upper}]`;
    else if (/\s/.test(ch)) out += '\\s+';
    else out += escapeRegex(ch);
  }
  return out;
}

export function alt(list: readonly string[], caseless = false): string {
  const sorted = [...list].sort((a, b) => b.length - a.length);
  return `(?:${sorted.map((w) => (caseless ? ci(w) : escapeRegex(w).replace(/ /g, '\\s+'))).join('|')})`;
}

const L = '[\\p{Lu}\\p{Ll}\\p{Lt}\\p{M}\\u02BB\\u02BC]';
// An apostrophe inside takes the capital after it, also after an elided article (O'Brien,
// D'Angelo, Dell'Orto, Dall’Olio).
export const NAME_WORD = `\\p{Lu}(?:\\p{Ll}{0,3}['\u2019]\\p{Lu})?${L}{2,}(?:-\\p{Lu}${L}+)*`;
export const SHORT_NAME_WORD = '\\p{Lu}\\p{M}*\\p{Ll}\\p{M}*';
export const NB = '(?<![\\p{L}\\p{M}\\d_])';
export const NA = '(?![\\p{L}\\p{M}\\d_])';
export const GAP = '[^\\S\\r\\n]{1,2}';
export const PARTICLE = alt(
  [
    'van',
    'von',
    'de',
    'da',
    'di',
    'del',
    'della',
    'der',
    'den',
    'des',
    'ter',
    'ten',
    'het',
    'la',
    'le',
    'du',
    'bin',
    'ibn',
    'al',
    'el',
  ],
  true,
);
export const TITLE = `(?:${alt(['Monsieur', 'Madame', 'Mademoiselle', 'Mevrouw', 'Meneer', 'Mrs', 'Mr', 'Ms', 'Dr', 'Prof', 'Mme', 'Mlle', 'Herr', 'Frau', 'Dhr', 'Mevr', 'Heer', 'Srta', 'Sra', 'Sr', 'Sig'])}\\.?|M\\.)`;
export const SALUTATION = alt(salutationWords);
export const INITIAL = '(?:\\p{Lu}\\.|(?![AI])\\p{Lu}(?!\\p{L}))';

// min..max name words (short name words too when asked), particles allowed between them.
export function nameRun(min: number, max: number, short: boolean): string {
  const word = short ? `(?:${NAME_WORD}|${SHORT_NAME_WORD})` : NAME_WORD;
  return `${word}(?:${GAP}(?:${PARTICLE}${GAP}){0,2}${word}){${min - 1},${max - 1}}`;
}

export const CAP_WORD = "\\p{Lu}[\\p{L}\\p{M}'\u2019-]*\\p{L}";
export const ANY_WORD = '[\\p{L}\\p{M}]+';

export const STREET_PARTICLE = `(?:${alt(['de la', 'de los', 'de las', 'de', 'del', 'la', 'los', 'las', 'da', 'do', 'dos', 'das', 'di', 'della', 'delle', 'dei', 'degli', 'des', 'du', 'le', 'les', 'van', 'von', 'der', 'den', 'am', 'an', 'im', 'zum', 'zur', 'e', 'y'], true)}|[dDlL]['\u2019])`;

const APT_WORD = alt(
  [
    'm.',
    'lok.',
    'apt.',
    'apt',
    'lgh.',
    'lgh',
    'leil.',
    'leil',
    'app.',
    'app',
    'appt.',
    'appt',
    'whg.',
    'whg',
    'wohnung',
  ],
  true,
);
export const HOUSE_NUMBER =
  '(?!(?:19|20)\\d{2}(?!\\d))\\d{1,4}(?:[A-Za-z](?![A-Za-z])|[ ]\\p{Lu}(?!\\p{L}))?(?:[-/]\\d{1,4}[A-Za-z]?)?' +
  `(?:,?[ \\t]+(?:${APT_WORD}|\\d{1,2}\\.(?:th|tv|mf|sal))(?!\\p{L})[ \\t]*\\d{0,5})?`;

const UNIT_WORDS = alt(
  [
    'days',
    'day',
    'hours',
    'hour',
    'min',
    'times',
    'tage',
    'tag',
    'stunden',
    'jours',
    'jour',
    'heures',
    'días',
    'dias',
    'horas',
    'giorni',
    'ore',
    'volte',
    'dagen',
    'uur',
    'dni',
    'godzin',
    'dagar',
    'timmar',
    'dager',
    'timer',
    'dage',
    'kr',
    'zł',
  ],
  true,
);
// A house number is no count of days or money, no hour of a clock time ("alle 10:30") and no
// head of a longer number.
export const NO_UNIT = `(?![ ]?(?:${UNIT_WORDS}(?!\\p{L})|[€$%])|\\d|[:.]\\d{2}(?!\\d))`;

// Portugal 1100-053, Poland 00-590, Sweden 111 51, four and five digits elsewhere.
const POSTCODE = '(?:\\d{4}-\\d{3}|\\d{2}-\\d{3}|\\d{3} \\d{2}|\\d{4,5})';
const END = '(?=[\\s\\p{P}]|$)';
// A capitalised town goes on only with capitalised words, a district letter or a particle before
// one ("Den Haag", "København K", "Alcalá de Henares"), never into the sentence after it ("1016 GV
// Amsterdam last month"); a town written in lower case goes on with lower-case words.
const TOWN_PARTICLE = `(?:am|an der|de|del|di|da|do|sur|en)[ \\t]+${CAP_WORD}`;
const TOWN =
  `(?:(?=\\p{Lu})${ANY_WORD}(?:[ \\t]+(?:am Main|\\p{Lu}(?!\\p{L})|${TOWN_PARTICLE}|${CAP_WORD})){0,2}` +
  `|${ANY_WORD}(?:[ \\t]+(?:am Main|\\p{Lu}(?!\\p{L})|${ANY_WORD})){0,2})`;
export const CITY_TAIL = `(?:[ \\t]+(?:i|in)[ \\t]+${CAP_WORD}${END}` + `|,?[ \\t]+${POSTCODE}[ \\t]+${TOWN}${END})?`;

export const UK_POSTCODE = '[A-Z]{1,2}\\d[A-Z\\d]?\\s\\d[A-Z]{2}';

export const COMPANY_SUFFIX = `(?:${[
  'Pty Ltd',
  'L\\.L\\.C\\.',
  'Limited',
  'Ltda',
  'Ltd\\.?',
  'LLCs?',
  'LLLPs?',
  'PLLCs?',
  'P\\.L\\.L\\.C\\.',
  'LLPs?',
  'L\\.L\\.P\\.',
  'PLCs?',
  'P\\.L\\.C\\.',
  'GmbH',
  'B\\.V\\.',
  'N\\.V\\.',
  'S\\.r\\.l\\.',
  'S\\.p\\.A\\.',
  'Inc\\.?',
  'Corp\\.?',
  'Corporation',
  'Incorporated',
  'Company',
  'Holdings',
  'Trust',
  'Church',
  'Bank',
  'Capital',
  'Advisors?',
  'Associates',
  'Partners',
  'Funds?',
  'Ministries',
  'Temple',
  'Synagogue',
  'Mosque',
]
  .join('|')
  .replace(/ /g, '\\s+')})`;

export const US_SUFFIX = `(?:${['Street', 'Avenue', 'Road', 'Lane', 'Drive', 'Boulevard', 'Way', 'Court', 'Place', 'Circle', 'Trail', 'Parkway', 'Terrace', 'Highway', 'St\\.?', 'Ave\\.?', 'Rd\\.?', 'Ln\\.?', 'Dr\\.?', 'Blvd\\.?', 'Ct\\.?', 'Pl\\.?', 'Cir\\.?', 'Trl\\.?', 'Pkwy\\.?', 'Ter\\.?', 'Hwy\\.?'].join('|')})`;
export const US_WORD = '(?!(?:of|the|and|for|in|on|at|to|a|an|v|vs)(?!\\p{L}))[A-ZÀ-Ü]\\p{L}*';

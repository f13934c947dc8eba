// The pattern table and its runner. Row order is priority: within one window an earlier
// row's match blocks every later overlapping match.
import { cardNumberValid, ibanValid, luhnValid } from './checksums';
import { routeLanguage } from './language';
import { courtWords, labelNameTest, nameTest, surnameFirstTest, titleNameTest } from './name_words';
import {
  ANY_WORD,
  CAP_WORD,
  CITY_TAIL,
  COMPANY_SUFFIX,
  GAP,
  HOUSE_NUMBER,
  INITIAL,
  NA,
  NAME_WORD,
  NB,
  NO_UNIT,
  PARTICLE,
  SALUTATION,
  STREET_PARTICLE,
  TITLE,
  UK_POSTCODE,
  US_SUFFIX,
  US_WORD,
  alt,
  nameRun,
} from './pattern_blocks';
import { sortCodeAt } from './sort_code';
import { SpanSet } from './span_set';
import { type EntityType, type Finding, type Proof, containsPlaceholder } from './types';

export interface PatternRule {
  type: EntityType;
  regex: RegExp;
  baseConfidence: number;
  proof?: Proof;
  captureGroup?: number | readonly number[];
  trim?: (text: string) => string;
  accept?: (candidate: string) => boolean;
  acceptAt?: (text: string, start: number, end: number) => boolean;
  untitledTitleCase?: boolean;
  // When a greedy match fails `accept`, the longest acceptable prefix of it (if any) is reported.
  narrow?: (candidate: string) => string | undefined;
}

const rx = (source: string, flags = '') => new RegExp(source, `gu${flags}`);
const digitCount = (s: string) => s.replace(/\D/g, '').length;
const digitsBetween = (low: number, high: number) => (s: string) => {
  const n = digitCount(s);
  return n >= low && n <= high;
};

// Grouped IBANs are matched greedily and may swallow a following word ("... 0130 00 BIC");
// the longest group-bounded prefix that passes mod-97 is the IBAN.
function longestValidIbanPrefix(candidate: string): string | undefined {
  const groups = candidate.split(/(?=[ \t])/);
  for (let n = groups.length - 1; n >= 3; n--) {
    const prefix = groups.slice(0, n).join('');
    if (ibanValid(prefix)) return prefix;
  }
  return undefined;
}

const CARD_PRE = '(?<![+\\d])(?<!\\d[-.])';
const CARD_POST = '(?![-.]?\\d)';
const card = (core: string, accept: (s: string) => boolean = cardNumberValid): PatternRule => ({
  type: 'CARD_NUMBER',
  regex: rx(`${CARD_PRE}(?:${core})${CARD_POST}`),
  baseConfidence: 0.95,
  proof: 'proven',
  accept,
});

// Row 12: blanks alone are a separator too, and a line break may stand before or after a separator.
const SSN_MARK = '[-\\u2010-\\u2015\\u00b7.|/]';
const SSN_BREAK = '\\r?\\n[ \\t]{0,2}';
const SSN_SEP =
  `(?:[ \\t]{0,2}${SSN_MARK}[ \\t]{0,2}(?:${SSN_BREAK})?` +
  `|[ \\t]{0,2}${SSN_BREAK}${SSN_MARK}[ \\t]{0,2}` +
  `|[ \\t]{1,3}(?:${SSN_BREAK})?` +
  `|${SSN_BREAK})`;
const SSN = `\\b(?!000|666|9\\d{2})\\d{3}${SSN_SEP}(?!00)\\d{2}${SSN_SEP}(?!0000)\\d{4}\\b`;

const PHONE_PRE = '(?<![\\d+€$£,./-])(?<!\\d )';
const PHONE_UNITS = alt(
  ['kr', 'zł', 'zl', 'eur', 'euro', 'euros', 'dkk', 'sek', 'nok', 'pln', 'chf', 'usd', 'km', 'kg', 'qm', 'stk', 'szt'],
  true,
);
const PHONE_POST = `(?!\\d)(?![.,/-]\\d)(?! \\d)(?![ \\t]?(?:[€$£%]|m²|${PHONE_UNITS}(?!\\p{L})))`;
const nationalDigits = (s: string) => {
  const d = s.replace(/\D/g, '');
  return d.length >= 8 && d.length <= 12 && !/^(\d)\1*$/.test(d);
};
const nationalCores = [
  '\\+\\d{2,3}[ ]?\\d{1,4}(?:[ ]?\\d{2,8}){1,3}',
  '0[1-9](?:[ .]\\d{2}){4}',
  '0[67]\\d{8}',
  '01[5-7]\\d{1,2}[ /-]?\\d{6,8}',
  '0[2-9]\\d{1,4}[ /-]\\d{4,8}',
  '06[ -]?\\d{8}',
  '07\\d{3}[ ]?\\d{6}',
  '[6789]\\d{2}(?: \\d{2}){3}',
  '[89]\\d (?:\\d{3})(?: \\d{2}){2}',
  // Portugal: 21 234 5678, 91 234 5678.
  '[29]\\d \\d{3} \\d{4}',
  // Italian mobiles, also with a slash: 333 1234567, 333/1234567.
  '3\\d{2}[ /]?\\d{6,7}',
  '\\d{3} \\d{3} \\d{3}',
  '\\d{2} \\d{3} \\d{2} \\d{2}',
  '\\(\\d{2}\\)[ ]?9?\\d{4}-\\d{4}',
  '\\d{2} \\d{2} \\d{2} \\d{2}',
  '[49]\\d{2} \\d{2} \\d{3}',
  '07\\d[- ]?\\d{3}[ ]?\\d{2}[ ]?\\d{2}',
  '0\\d{1,3}-\\d{2,3}[ ]?\\d{2,3}[ ]?\\d{2}',
  // The area code in brackets: (0 30) 12 34 56, (06) 1234 5678.
  '\\(0[ ]?\\d{1,4}\\)[ ]?\\d{2,8}(?:[ -]\\d{2,4}){0,3}',
  // Dutch mobiles and the 3-3-4 and 3-4-4 landlines: 06 1234 5678, 020 123 4567, 020 7946 0958.
  '06[ -]?\\d{4}[ ]\\d{4}',
  '0\\d{2}[ ]\\d{3,4}[ ]\\d{4}',
  // French pairs with slashes (04/72/18/33/90) and a Swedish area code before a slash (031/712 40 88).
  '0[1-9](?:/\\d{2}){4}',
  '0\\d{1,3}/\\d{2,3}(?:[ ]\\d{2}){2,3}',
  // An area code in brackets without its trunk zero: (93) 412 77 05, (22) 614 0837, (55) 31 20 84.
  '\\(\\d{2,3}\\)[ ]?\\d{2,4}(?:[ ]\\d{2,4}){1,3}',
];
const nationalPhone = (core: string): PatternRule => ({
  type: 'PHONE',
  regex: rx(`${PHONE_PRE}(?:${core})${PHONE_POST}`),
  baseConfidence: 0.86,
  proof: 'proposed',
  accept: nationalDigits,
});

function readsAsDate(eight: string): boolean {
  const m = /^(19|20)\d{2}(\d{2})(\d{2})$/.exec(eight);
  if (!m) return false;
  const month = Number(m[2]);
  const day = Number(m[3]);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

function dayFirstDate(s: string): boolean {
  const m = /^(\d{1,2})([./-])(\d{1,2})[./-]\d{4}$/.exec(s);
  if (!m) return false;
  const day = Number(m[1]);
  const month = Number(m[3]);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && (day > 12 || m[2] === '.');
}

const EN_MONTH =
  '(?:January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec)\\.?';
const DAY = '(?:0?[1-9]|[12]\\d|3[01])';
const ORD = '(?:st|nd|rd|th)?';
const YEAR4 = '(?:19|20)\\d{2}';
const OTHER_MONTH = alt([
  'janvier',
  'février',
  'fevrier',
  'mars',
  'avril',
  'mai',
  'juin',
  'juillet',
  'août',
  'aout',
  'septembre',
  'octobre',
  'novembre',
  'décembre',
  'decembre',
  'januari',
  'februari',
  'maart',
  'april',
  'mei',
  'juni',
  'juli',
  'augustus',
  'september',
  'oktober',
  'november',
  'december',
  'Januar',
  'Februar',
  'März',
  'Maerz',
  'Juni',
  'Juli',
  'Oktober',
  'Dezember',
]);

// A final blank and single lower-case letter after a digit is prose, not part of the address.
const trimAddress = (s: string) => s.replace(/(\d) \p{Ll}$/u, '$1').trim();
const street = (source: string, confidence: number, extra: Partial<PatternRule> = {}): PatternRule => ({
  type: 'ADDRESS',
  regex: rx(source),
  baseConfidence: confidence,
  proof: 'proven',
  trim: trimAddress,
  ...extra,
});

const ROMANCE_STREET = [
  // Catalan
  'carrer',
  'passeig',
  'plaça',
  'avinguda',
  'travessera',
  'camí',
  'carreró',
  'placeta',
  'calle',
  'c/',
  'avenida',
  'avda.',
  'avda',
  'av.',
  'paseo',
  'plaza',
  'pza.',
  'camino',
  'carretera',
  'ronda',
  'travesía',
  'travesia',
  'glorieta',
  'rambla',
  'via',
  'viale',
  'corso',
  'piazza',
  'piazzale',
  'largo',
  'vicolo',
  'strada',
  'lungomare',
  'contrada',
  'borgo',
  'laan',
  'aleje',
  'rua',
  'r.',
  'travessa',
  'praça',
  'praca',
  'alameda',
  'estrada',
  'rodovia',
  'ul.',
  'ulica',
  'al.',
  'aleja',
  'os.',
  'osiedle',
  'pl.',
  'plac',
];
const ROMANCE_SHORT_OK = new Set([
  'calle',
  'c/',
  'avenida',
  'avda',
  'avda.',
  'av.',
  'rua',
  'travessa',
  'alameda',
  'ul.',
  'ulica',
  'aleje',
  'aleja',
  'viale',
  'vicolo',
  'piazzale',
  'travesía',
  'glorieta',
  'laan',
]);
const ROMANCE_BLOCKERS = new Set(
  'at on in by for to the and or with por para con a las los el alle per e o y w na z à um zu met om til till'.split(
    ' ',
  ),
);
const ROMANCE_PARTICLES = new Set([
  'de',
  'del',
  'la',
  'los',
  'las',
  'da',
  'do',
  'dos',
  'das',
  'di',
  'della',
  'delle',
  'dei',
  'degli',
  'des',
  'du',
  'le',
  'les',
  "d'",
  "l'",
  'van',
  'von',
  'der',
  'den',
  'am',
  'an',
  'im',
  'zum',
  'zur',
  'e',
  'y',
]);
const romanceStreetWord = new RegExp(`^${alt(ROMANCE_STREET, true)}`, 'u');

function romanceStreetAccepted(candidate: string): boolean {
  const m = romanceStreetWord.exec(candidate);
  if (!m) return false;
  const streetWord = m[0].toLowerCase();
  const rest = candidate.slice(m[0].length).trim();
  const nameWords = rest.split(/[\s,]+/).filter((w) => w && !/^\d/.test(w));
  let i = 0;
  while (i < nameWords.length && ROMANCE_PARTICLES.has(nameWords[i].toLowerCase().replace('\u2019', "'"))) i++;
  const after = nameWords.slice(i);
  if (after.some((w) => ROMANCE_BLOCKERS.has(w.toLowerCase()))) return false;
  const name = after.join(' ');
  if (ROMANCE_SHORT_OK.has(streetWord)) return name.length >= 2;
  return /^\p{Lu}/u.test(name);
}

const FR_NAME = `(?:${STREET_PARTICLE}[ \\t]*)?${CAP_WORD}(?:[ \\t]+(?:${STREET_PARTICLE}[ \\t]*)?${CAP_WORD}){0,3}`;
const GERMANIC_ENDINGS = alt(
  [
    'straße',
    'strasse',
    'str.',
    'gasse',
    'allee',
    'chaussee',
    'straat',
    'gracht',
    'singel',
    'vej',
    'vejen',
    'gade',
    'gaden',
    'vænget',
    'vaenget',
    'allé',
    'alle',
    'stræde',
    'straede',
    'gata',
    'gatan',
    'vägen',
    'vagen',
    'väg',
    'vag',
    'veien',
    'vegen',
    'veg',
    'gaten',
    'gränd',
    'grand',
    'stien',
  ],
  true,
);
const CUE_ENDINGS = alt(
  [
    'weg',
    'platz',
    'damm',
    'ufer',
    'steig',
    'pfad',
    'laan',
    'plein',
    'kade',
    'dijk',
    'steeg',
    'torv',
    'plads',
    'backe',
    'backen',
    'plass',
    'plassen',
    'torget',
    'stigen',
    'gränd',
    'grand',
    'gränden',
    'granden',
    'liden',
    'höjden',
    'hojden',
    'bakken',
    'haugen',
    'lia',
    'åsen',
    'parken',
  ],
  true,
);
const LIVING_CUE = alt(
  [
    'wohne',
    'wohnt',
    'wohnen',
    'wohnhaft',
    'woon',
    'woont',
    'wonen',
    'bor',
    'bur',
    'bo',
    'på',
    'in der',
    'an der',
    'op',
    'ved',
    'vid',
    'adresse',
    'anschrift',
    'address',
    'adres',
    'adressen',
    'adressa',
  ],
  true,
);
const CUE_FILLER = alt(
  [
    'ist',
    'is',
    'er',
    'är',
    'jest',
    'lautet',
    'now',
    'nu',
    'jetzt',
    'glaub',
    'glaube',
    'wohl',
    'vermutlich',
    'probably',
    'i think',
  ],
  true,
);
// Where a street named without a type word (Nyhavn, Damrak, Aker Brygge) is still an address:
// after the words that say where someone lives or what their address is.
const FREE_STREET_CUE = alt(
  [
    'bor på',
    'bor i',
    'bor pa',
    'bur på',
    'bo på',
    'woon op',
    'woon aan',
    'woont op',
    'woont aan',
    'wonen op',
    'wonen aan',
    'adres is',
    'adresse ist',
    'anschrift ist',
    'dirección es',
    'direccion es',
    'adresse est',
    'indirizzo è',
    'endereço é',
    'adresse er',
    'adressen er',
    'adress är',
    'adressen är',
    'address is',
    'adreça és',
    'adresse',
    'adres',
    'adress',
    'adreça',
    'address',
  ],
  true,
);
// Up to two particles before a word: "Portal de l'Àngel".
const FREE_STREET = `${CAP_WORD}(?:[ \\t]+(?:${STREET_PARTICLE}[ \\t]*){0,2}${CAP_WORD}){0,3}`;
const CUE_STREET = `(?:${CAP_WORD}[ \\t]+)?(?:[\\p{L}-]+${CUE_ENDINGS}|(?=\\p{Lu})${CUE_ENDINGS})[ \\t]+${HOUSE_NUMBER}${NO_UNIT}`;
const NORDIC_WORDS = alt([
  'gate',
  'gata',
  'gatan',
  'väg',
  'vag',
  'vägen',
  'vagen',
  'vei',
  'veien',
  'veg',
  'vegen',
  'vej',
  'vejen',
  'gade',
  'allé',
  'alle',
  'allén',
  'allen',
  'plass',
  'plads',
  'torg',
  'torget',
  'torv',
  'gränd',
  'grand',
  'stig',
  'stigen',
  'backe',
  'backen',
]);
const POLISH_CUE = alt(['na ulicy', 'przy ulicy', 'na', 'przy', 'ulicy', 'ulicą', 'ulicę', 'ul.'], true);
const BRITISH_WORDS = alt([
  'Close',
  'Crescent',
  'Gardens',
  'Mews',
  'Terrace',
  'Grove',
  'Rise',
  'Row',
  'Walk',
  'Way',
  'Hill',
  'Green',
  'Park',
  'Square',
  'Place',
  'Lane',
  'Road',
  'Street',
  'Avenue',
  'Drive',
  'Court',
]);
const FRENCH_NUMBER = `\\d{1,4}(?:[ \\t]?${alt(['bis', 'ter'], true)})?,?`;

const PARTY_WORDS = alt(
  [
    'bailleur',
    'bailleurs',
    'bailleresse',
    'locataire',
    'locataires',
    'preneur',
    'preneurs',
    'lessor',
    'lessors',
    'lessee',
    'lessees',
    'landlord',
    'landlords',
    'tenant',
    'tenants',
    'vendeur',
    'vendeurs',
    'acquéreur',
    'acquereur',
    'acquéreurs',
    'acquereurs',
    'verkoper',
    'verkopers',
    'koper',
    'kopers',
    'huurder',
    'huurders',
    'verhuurder',
    'verhuurders',
    'seller',
    'sellers',
    'buyer',
    'buyers',
    'purchaser',
    'purchasers',
    'vendor',
    'vendors',
  ],
  true,
);
const FIRMS = alt([
  'JPMorgan Chase',
  'J.P. Morgan',
  'Goldman Sachs',
  'Morgan Stanley',
  'Bank of America',
  'Wells Fargo',
  'Citigroup',
  'Charles Schwab',
  'Merrill Lynch',
]);
const TITLE_BEFORE_SALUTED = `(?:${alt(['Herr', 'Frau', 'Dhr', 'Mevr', 'Heer', 'heer', 'Mrs', 'Mr', 'Ms', 'Dr'])}\\.?${GAP})?`;

export const defaultPatterns: readonly PatternRule[] = Object.freeze([
  // 1-2 IBAN
  {
    type: 'IBAN',
    regex: rx('\\b[A-Z]{2}\\d{2}[A-Z0-9]{11,30}\\b'),
    baseConfidence: 0.95,
    proof: 'proven',
    accept: ibanValid,
  },
  {
    type: 'IBAN',
    regex: rx('\\b[A-Z]{2}\\d{2}(?:[ \\t][A-Z0-9]{1,4}){2,8}\\b'),
    baseConfidence: 0.95,
    proof: 'proven',
    accept: ibanValid,
    narrow: longestValidIbanPrefix,
  },
  // 3-11 CARD_NUMBER
  card('\\d{4}([ .-])\\d{4}\\1\\d{4}\\1\\d{4}\\1\\d{1,3}'),
  card('\\d{6}[ .-]\\d{13}'),
  card('\\d{17,19}'),
  {
    type: 'CARD_NUMBER',
    regex: rx('\\b\\d{4}[\\s-]?\\d{4}[\\s-]?\\d{4}[\\s-]?\\d{4}\\b|\\b\\d{4}\\.\\d{4}\\.\\d{4}\\.\\d{4}\\b'),
    baseConfidence: 0.95,
    proof: 'proven',
    accept: luhnValid,
  },
  card('\\d{4}([ .-])\\d{6}\\1\\d{4,5}'),
  card('\\d{4}([ .-])\\d{4}\\1\\d{4}\\1\\d{4}\\1?\\d{1,3}'),
  card('\\d{4}([ .-])\\d{4}\\1\\d{5}'),
  card('\\d{4}([ .-])\\d{3}\\1\\d{3}\\1\\d{3}'),
  card('\\d{13,15}'),
  // 12 SSN
  { type: 'SSN', regex: rx(SSN), baseConfidence: 0.96, proof: 'proven' },
  // 13-15 PASSPORT_NUMBER
  {
    type: 'PASSPORT_NUMBER',
    regex: rx(
      '(?:passport(?:\\s+(?:no|number|#))?|travel\\s+document|document\\s+no\\.?)\\s*(?::|=|\\bis\\b|\\bwas\\b)?\\s*((?=[A-Z0-9]*\\d)[A-Z0-9]{6,12})\\b',
      'i',
    ),
    baseConfidence: 0.88,
    proof: 'proven',
    captureGroup: 1,
  },
  { type: 'PASSPORT_NUMBER', regex: rx('\\b[0-9]{2}[A-Z]{2}[0-9]{5}\\b'), baseConfidence: 0.82, proof: 'proposed' },
  { type: 'PASSPORT_NUMBER', regex: rx('\\b[A-Z]{1,3}[0-9]{6,9}\\b'), baseConfidence: 0.82, proof: 'proposed' },
  // 16 BANK_ACCOUNT sort code
  {
    type: 'BANK_ACCOUNT',
    regex: rx('\\b\\d{2}-\\d{2}-\\d{2}\\b'),
    baseConfidence: 0.88,
    proof: 'proposed',
    acceptAt: sortCodeAt,
  },
  // 17-19 DOC_REF
  {
    type: 'DOC_REF',
    regex: rx('\\b(?:n[°oº]|num(?:e|é)ro)?\\s*dossier\\s*:?\\s*([A-Z]{2,6}-\\d{2}-\\d{4,8})\\b', 'i'),
    baseConfidence: 0.9,
    captureGroup: 1,
  },
  { type: 'DOC_REF', regex: rx('\\bmatricule\\s*:?\\s*(\\d{11,13})\\b', 'i'), baseConfidence: 0.92, captureGroup: 1 },
  {
    type: 'DOC_REF',
    regex: rx('\\b(?:19|20)\\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\\d|3[01])\\d{4,6}\\b'),
    baseConfidence: 0.84,
  },
  // 20 EMAIL
  {
    type: 'EMAIL',
    // An apostrophe may sit inside the local part (o'brien@, d'argenio@).
    regex: rx("\\b[a-zA-Z0-9._%+-]+(?:'[a-zA-Z0-9._%+-]+)*@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}\\b"),
    baseConfidence: 0.99,
    proof: 'proven',
  },
  // 21-28 PHONE with a country code or North American shape; the trunk "(0)" after the code
  {
    type: 'PHONE',
    regex: rx('\\+\\d{1,3}[ \\t]?\\(0\\)[ \\t]?\\d{1,5}(?:[ \\t./-]?\\d{2,8}){1,4}\\b'),
    baseConfidence: 0.92,
    proof: 'proven',
    accept: digitsBetween(9, 16),
  },
  { type: 'PHONE', regex: rx('\\+49[\\s-]?\\d{2,5}[\\s-]?\\d{6,9}\\b'), baseConfidence: 0.92, proof: 'proven' },
  { type: 'PHONE', regex: rx('\\+33[\\s-]?[1-9](?:[\\s-]?\\d{2}){4}\\b'), baseConfidence: 0.92, proof: 'proven' },
  {
    type: 'PHONE',
    regex: rx('\\+\\(?\\d{1,3}\\)?(?:[\\s.-]\\d{2,6}){2,4}\\b'),
    baseConfidence: 0.9,
    proof: 'proven',
    accept: digitsBetween(10, 15),
  },
  {
    type: 'PHONE',
    regex: rx('\\+[1-9]\\d{7,14}\\b'),
    baseConfidence: 0.92,
    proof: 'proven',
    accept: digitsBetween(8, 15),
  },
  {
    type: 'PHONE',
    regex: rx('\\(\\+\\d{1,3}\\)[\\s.-]?\\d{2,4}[\\s.-]?\\d{4,8}\\b'),
    baseConfidence: 0.9,
    proof: 'proven',
    accept: digitsBetween(10, 15),
  },
  {
    type: 'PHONE',
    regex: rx('\\b[2-9]\\d{2}[\\s.-]\\d{5,6}\\b'),
    baseConfidence: 0.8,
    proof: 'proposed',
    accept: digitsBetween(8, 9),
  },
  {
    type: 'PHONE',
    regex: rx('(?:\\+?1[-.\\s]*)?\\(\\s*[2-9]\\d{2}\\s*\\)[\\s.-]*\\d{3}[-.\\s]\\d{4}\\b'),
    baseConfidence: 0.9,
    proof: 'proposed',
    accept: digitsBetween(10, 11),
  },
  { type: 'PHONE', regex: rx('\\b[2-9]\\d{2}[-.\\s]\\d{3}[-.\\s]\\d{4}\\b'), baseConfidence: 0.88, proof: 'proposed' },
  // 29-45 PHONE national shapes
  ...nationalCores.map(nationalPhone),
  // 46 BANK_ACCOUNT
  {
    type: 'BANK_ACCOUNT',
    regex: rx('\\b\\d{8}\\b'),
    baseConfidence: 0.78,
    proof: 'proposed',
    accept: (s: string) => !readsAsDate(s),
  },
  // 47-55 DATE
  {
    type: 'DATE',
    regex: rx('\\b(?:0?[1-9]|1[0-2])[/-](?:0?[1-9]|[12]\\d|3[01])[/-](?:19|20)\\d{2}\\b'),
    baseConfidence: 0.8,
  },
  { type: 'DATE', regex: rx('\\b(?:0?[1-9]|1[0-2])[/-](?:0?[1-9]|[12]\\d|3[01])[/-]\\d{2}\\b'), baseConfidence: 0.78 },
  {
    type: 'DATE',
    regex: rx('\\b(?:0?[1-9]|[12]\\d|3[01])[./-](?:0?[1-9]|1[0-2])[./-](?:19|20)\\d{2}\\b'),
    baseConfidence: 0.8,
    accept: dayFirstDate,
  },
  { type: 'DATE', regex: rx('\\b(?:19|20)\\d{2}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12]\\d|3[01])\\b'), baseConfidence: 0.8 },
  { type: 'DATE', regex: rx(`\\b${EN_MONTH}\\s+${DAY}${ORD},?\\s+${YEAR4}\\b`, 'i'), baseConfidence: 0.86 },
  { type: 'DATE', regex: rx(`\\b${EN_MONTH}\\s+${DAY}${ORD},?\\s+['\u2019]?\\d{2}\\b`, 'i'), baseConfidence: 0.8 },
  { type: 'DATE', regex: rx(`\\b${DAY}${ORD}\\s+${EN_MONTH},?\\s+${YEAR4}\\b`), baseConfidence: 0.86 },
  { type: 'DATE', regex: rx(`\\b${DAY}${ORD}\\s+${EN_MONTH},?\\s+['\u2019]?\\d{2}\\b`), baseConfidence: 0.8 },
  { type: 'DATE', regex: rx(`\\b${DAY}(?:er|re|e)?\\.?\\s+${OTHER_MONTH}\\s+${YEAR4}\\b`), baseConfidence: 0.86 },
  // 56-64 ADDRESS street rules
  street(
    `${NB}${alt(ROMANCE_STREET, true)}[ \\t]+(?:${STREET_PARTICLE}[ \\t]*)?${ANY_WORD}(?:[ \\t]+(?:${STREET_PARTICLE}[ \\t]*)?${ANY_WORD}){0,4},?[ \\t]+(?:${alt(['nº', 'no', 'n°', 'n.'], true)}[ \\t]*)?${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL}(?!\\d)`,
    0.86,
    { accept: romanceStreetAccepted },
  ),
  street(
    `${NB}${FRENCH_NUMBER}[ \\t]+${alt(['rue', 'avenue', 'av.', 'boulevard', 'bd', 'allée', 'allee', 'impasse', 'quai', 'chemin'], true)}[ \\t]+${FR_NAME}${CITY_TAIL}(?=[\\s\\p{P}]|$)`,
    0.86,
  ),
  street(
    // A bare ending word is a street only when capitalised ("Søndre Alle 4", not Italian "alle 10:30").
    `${NB}(?:[\\p{L}-]+${GERMANIC_ENDINGS}|(?=\\p{Lu})${GERMANIC_ENDINGS})(?:[ \\t]+${ANY_WORD})?[ \\t]+${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL}(?!\\d)`,
    0.86,
  ),
  street(
    `${NB}(?:${LIVING_CUE}(?:[ \\t]+${CUE_FILLER}){0,2}(?:[ \\t]*[:,][ \\t]*|[ \\t]+)(${CUE_STREET}${CITY_TAIL})|(${CUE_STREET},?[ \\t]+(?:\\d{4,5}|\\d{3} \\d{2})[ \\t]+${CAP_WORD}))`,
    0.84,
    { captureGroup: [1, 2] },
  ),
  street(
    `${NB}${FREE_STREET_CUE}(?:[ \\t]+(?:het|de|la|el))?(?:[ \\t]*:)?[ \\t]+(${FREE_STREET}[ \\t]+${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL})(?!\\d)`,
    0.84,
    { captureGroup: 1 },
  ),
  street(
    `${NB}${FRENCH_NUMBER}[ \\t]+${alt(['place', 'square', 'route', 'cours', 'passage', 'résidence', 'residence'], true)}[ \\t]+${FR_NAME}${CITY_TAIL}`,
    0.84,
  ),
  street(
    `${NB}(?:${CAP_WORD}[ \\t]+)?${CAP_WORD}[ \\t]+${NORDIC_WORDS}[ \\t]+${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL}`,
    0.84,
  ),
  street(
    `${NB}${POLISH_CUE}[ \\t]+(${CAP_WORD}(?:[ \\t]+${CAP_WORD})?[ \\t]+${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL})`,
    0.84,
    { captureGroup: 1 },
  ),
  street(`${NB}\\p{Lu}[\\p{L}-]*(?:gate|ring)[ \\t]+${HOUSE_NUMBER}${NO_UNIT}${CITY_TAIL}`, 0.84),
  street(
    `${NB}\\d{1,4}[A-Za-z]?[ \\t]+${CAP_WORD}(?:[ \\t]+${CAP_WORD}){0,2}[ \\t]+${BRITISH_WORDS}(?:,[ \\t]*${CAP_WORD})?(?:,?[ \\t]+${UK_POSTCODE})?${NA}`,
    0.86,
  ),
  // 65-68 ADDRESS other shapes
  { type: 'ADDRESS', regex: rx(`\\b${UK_POSTCODE}\\b`), baseConfidence: 0.9 },
  {
    type: 'ADDRESS',
    regex: rx(
      `\\b\\d{1,6}[A-Za-z]?[ \\t]+(?:[NSEW]\\.?[ \\t]+)?${US_WORD}(?:[ \\t]+${US_WORD}){0,4}[ \\t]+${US_SUFFIX}(?!\\p{L})`,
      'i',
    ),
    baseConfidence: 0.86,
    proof: 'proven',
  },
  {
    type: 'ADDRESS',
    regex: rx(`\\b(?:on|at)[ \\t]+(${US_WORD}(?:[ \\t]+${US_WORD}){0,3}[ \\t]+${US_SUFFIX})(?!\\p{L})`, 'i'),
    baseConfidence: 0.84,
    proof: 'proven',
    captureGroup: 1,
    accept: (s: string) => {
      const parts = s.split(/\s+/);
      return parts.length >= 2 && !parts.some((w) => courtWords.has(w.toLowerCase().replace(/\.$/, '')));
    },
  },
  {
    type: 'ADDRESS',
    regex: rx(`${NB}${CAP_WORD}(?:[ \\t]+${CAP_WORD}){0,3},[ \\t]*[A-Z]{2}[ \\t]+\\d{5}(?:-\\d{4})?\\b`),
    baseConfidence: 0.88,
  },
  // 69 LOCATION
  { type: 'LOCATION', regex: rx(`${NB}${CAP_WORD}[ \\t]+City${NA}`), baseConfidence: 0.82 },
  // 70-71 ORGANIZATION
  { type: 'ORGANIZATION', regex: rx(`${NB}${FIRMS}${NA}`), baseConfidence: 0.88 },
  {
    type: 'ORGANIZATION',
    regex: rx(`${NB}${NAME_WORD}(?:${GAP}${NAME_WORD}){0,4}${GAP}${COMPANY_SUFFIX}(?=[\\s.,;:]|$)`),
    baseConfidence: 0.84,
  },
  // 72-76 PERSON_NAME
  {
    type: 'PERSON_NAME',
    regex: rx(
      `${NB}(?:${alt(['le', 'la', 'les', 'the', 'de', 'het'], true)}[ \\t]+)?${PARTY_WORDS}[ \\t]*[:-]?[ \\t]*(${nameRun(1, 4, true)})${NA}`,
    ),
    baseConfidence: 0.86,
    captureGroup: 1,
    accept: labelNameTest,
  },
  {
    type: 'PERSON_NAME',
    regex: rx(`${NB}${TITLE}${GAP}${nameRun(1, 4, true)}${NA}`),
    baseConfidence: 0.78,
    accept: titleNameTest,
  },
  {
    type: 'PERSON_NAME',
    regex: rx(`${NB}${SALUTATION}${GAP}${TITLE_BEFORE_SALUTED}${nameRun(1, 4, false)}${NA}`),
    baseConfidence: 0.8,
    accept: titleNameTest,
  },
  {
    type: 'PERSON_NAME',
    regex: rx(
      `${NB}${NAME_WORD}(?:${GAP}(?:${NAME_WORD}|${PARTICLE})){0,3},\\s+${NAME_WORD}(?:${GAP}${NAME_WORD}){0,2}${NA}`,
    ),
    baseConfidence: 0.84,
    accept: surnameFirstTest,
  },
  {
    type: 'PERSON_NAME',
    regex: rx(`${NB}${NAME_WORD}(?:${GAP}(?:(?:${PARTICLE}|${INITIAL})${GAP}){0,2}${NAME_WORD}){1,3}${NA}`),
    baseConfidence: 0.75,
    untitledTitleCase: true,
    accept: nameTest,
  },
] satisfies PatternRule[]);

function candidateOf(rule: PatternRule, m: RegExpExecArray): { text: string; offset: number } | undefined {
  const groups =
    rule.captureGroup === undefined
      ? []
      : typeof rule.captureGroup === 'number'
        ? [rule.captureGroup]
        : rule.captureGroup;
  let raw = m[0];
  let offset = m.index;
  for (const g of groups) {
    if (m[g] !== undefined && m[g] !== '') {
      raw = m[g];
      offset = m.index + Math.max(0, m[0].indexOf(m[g]));
      break;
    }
  }
  const trimmed = (rule.trim ? rule.trim(raw) : raw).trim();
  if (trimmed === '') return undefined;
  const at = raw.indexOf(trimmed);
  return { text: trimmed, offset: offset + (at < 0 ? 0 : at) };
}

// Scans text[from, to) and reports findings that start before `limit`. Expressions see up
// to `lookahead` characters past `to`, so a value that straddles the cut is matched whole.
function scanWindow(
  text: string,
  from: number,
  to: number,
  limit: number,
  lookahead: number,
  table: readonly PatternRule[],
): Finding[] {
  const sliceStart = Math.max(0, from - 32);
  const sliceEnd = Math.min(text.length, to + lookahead);
  const view = text.slice(sliceStart, sliceEnd);
  let untitledOn = true;
  // Only the untitled-name rule reads the route; a table without it skips the routing.
  if (table.some((rule) => rule.untitledTitleCase)) {
    try {
      untitledOn = routeLanguage(text.slice(from, to)).untitledTitleCasePerson;
    } catch {
      untitledOn = true;
    }
  }
  const kept: Finding[] = [];
  const taken = new SpanSet();
  for (const rule of table) {
    if (rule.untitledTitleCase && !untitledOn) continue;
    const re = rule.regex;
    re.lastIndex = from - sliceStart;
    let m: RegExpExecArray | null;
    while ((m = re.exec(view)) !== null) {
      const matchStart = m.index + sliceStart;
      if (matchStart >= limit) break;
      const resumeAfterRefusal = () => {
        const ws = m![0].search(/\s/);
        re.lastIndex = m!.index + (ws < 0 ? 1 : ws + 1);
      };
      if (m[0] === '') {
        re.lastIndex = m.index + 1;
        continue;
      }
      const cand = candidateOf(rule, m);
      if (!cand) {
        resumeAfterRefusal();
        continue;
      }
      let candidate = cand.text;
      const start = cand.offset + sliceStart;
      if ((candidate.startsWith('[') && candidate.endsWith(']')) || containsPlaceholder(candidate)) {
        resumeAfterRefusal();
        continue;
      }
      if (rule.accept && !rule.accept(candidate)) {
        const narrowed = rule.narrow?.(candidate);
        if (narrowed === undefined || !rule.accept(narrowed)) {
          resumeAfterRefusal();
          continue;
        }
        candidate = narrowed;
      }
      const end = start + candidate.length;
      if (rule.acceptAt && !rule.acceptAt(text, start, end)) {
        resumeAfterRefusal();
        continue;
      }
      if (taken.isFree(start, end)) {
        taken.add(start, end);
        kept.push({
          start,
          end,
          type: rule.type,
          confidence: rule.baseConfidence,
          original: candidate,
          source: 'regex',
          ...(rule.proof ? { proof: rule.proof } : {}),
        });
      }
    }
  }
  return kept;
}

export const singleWindowLimit = 10_000;
export const windowSize = 5_000;
export const windowOverlap = 250;

export function patternWindows(length: number): Array<[number, number]> {
  if (length <= singleWindowLimit) return [[0, length]];
  const windows: Array<[number, number]> = [];
  let start = 0;
  for (;;) {
    const end = Math.min(length, start + windowSize);
    windows.push([start, end]);
    if (end >= length) return windows;
    start = end - windowOverlap;
  }
}

export function runPatterns(text: string, table: readonly PatternRule[] = defaultPatterns): Finding[] {
  const windows = patternWindows(text.length);
  const kept: Finding[] = [];
  const taken = new SpanSet();
  windows.forEach(([from, to], i) => {
    const last = i === windows.length - 1;
    // A finding that starts at or after this window's end belongs to the next window.
    const found = scanWindow(text, from, to, to, last ? 0 : windowOverlap, table);
    for (const f of found) {
      if (!taken.isFree(f.start, f.end)) continue;
      taken.add(f.start, f.end);
      kept.push(f);
    }
  });
  return kept.sort((a, b) => b.start - a.start || b.end - a.end);
}

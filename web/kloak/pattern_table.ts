// The pattern table. Row order is priority: within one window an earlier row's match blocks
// every later overlapping match.
import { ibanValid, luhnValid } from './checksums';
import { calendarWords, professionTitles } from './cue_words';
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
import {
  DAY,
  EN_MONTH,
  ORD,
  OTHER_MONTH,
  SSN,
  YEAR4,
  card,
  dayFirstDate,
  longestValidIbanPrefix,
  nationalCores,
  zeroZeroPhone,
  nationalPhone,
  readsAsDate,
} from './pattern_numbers';
import { type PatternRule, digitsBetween, rx } from './pattern_rule';
import {
  BRITISH_WORDS,
  CUE_FILLER,
  CUE_STREET,
  FREE_STREET,
  FREE_STREET_CUE,
  FRENCH_NUMBER,
  FR_NAME,
  GERMANIC_ENDINGS,
  LIVING_CUE,
  NORDIC_WORDS,
  POLISH_CUE,
  ROMANCE_STREET,
  romanceStreetAccepted,
  street,
} from './pattern_streets';
import { sortCodeAt } from './sort_code';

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

// A profession's title opening a run of capitalised words ("Sjuksköterskan Camilla Ek", "Doctor
// Cooper") is the cue of the name after it, never part of it: the name passes find that name.
function untitledNameTest(text: string): boolean {
  const first = /^[\p{L}]+/u.exec(text)?.[0].toLowerCase();
  return (first === undefined || !professionTitles.has(first)) && nameTest(text);
}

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
    // A code in brackets with its plus, "(+351) 21 …", is the bracket row's whole number.
    regex: rx('(?<!\\()\\+\\(?\\d{1,3}\\)?(?:[\\s.-]\\d{2,6}){2,4}\\b'),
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
    regex: rx('\\(\\+\\d{1,3}\\)[\\s.-]?\\d{2,4}(?:[\\s.-]?\\d{2,8}){1,3}\\b'),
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
  zeroZeroPhone,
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
    // A day or month before the word is a time ("Giovedì alle 10"), not a street.
    { accept: (candidate) => !calendarWords.has(candidate.split(/[ \t]+/u)[0].toLowerCase()) },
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
    accept: untitledNameTest,
  },
] satisfies PatternRule[]);

// The pieces of the pattern rows for numbers: IBAN prefixes, cards, social security numbers,
// national phone numbers and dates.
import { cardNumberValid, ibanValid } from './checksums';
import { alt } from './pattern_blocks';
import { type PatternRule, rx } from './pattern_rule';

export function longestValidIbanPrefix(candidate: string): string | undefined {
  const groups = candidate.split(/(?=[ \t])/);
  for (let n = groups.length - 1; n >= 3; n--) {
    const prefix = groups.slice(0, n).join('');
    if (ibanValid(prefix)) return prefix;
  }
  return undefined;
}

const CARD_PRE = '(?<![+\\d])(?<!\\d[-.])';
const CARD_POST = '(?![-.]?\\d)';
export const card = (core: string, accept: (s: string) => boolean = cardNumberValid): PatternRule => ({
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
export const SSN = `\\b(?!000|666|9\\d{2})\\d{3}${SSN_SEP}(?!00)\\d{2}${SSN_SEP}(?!0000)\\d{4}\\b`;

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
export const nationalCores = [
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
  // The area code before a slash with blanks around it or a split trunk (0171 / 123 45 67,
  // 0 30 / 12 34 56, 06/6982 1234), never a month and year (05/2024).
  '0[ ]?\\d{1,4}[ ]?/[ ]?(?!(?:19|20)\\d{2}(?!\\d))\\d{2,8}(?:[ ]\\d{2,4}){0,3}',
  // An area code without its trunk zero before a slash: 22/123 45 67, 91/555 12 34.
  '[1-9]\\d/\\d{3}(?:[ ]\\d{2}){2}',
  // The trunk zero and area code in brackets joined by a hyphen: (0-22) 123 45 67.
  '\\(0-\\d{1,4}\\)[ ]?\\d{2,8}(?:[ ]\\d{2,4}){0,3}',
  // The area code and a hyphen between blanks: 020 - 820 6921.
  '0\\d{1,3}[ ]-[ ]\\d{2,4}(?:[ ]\\d{2,4}){1,3}',
];
// International numbers dialled with 00 in place of "+", bare or in brackets: 0049 30 12345678,
// (0031) 20 123 4567. The country code stands apart, so a long run of digits is no such number.
export const zeroZeroPhone: PatternRule = {
  type: 'PHONE',
  regex: rx(
    `${PHONE_PRE}(?:\\(00[1-9]\\d{0,2}\\)[ ]?|00[1-9]\\d{0,2}[ ])(?:\\(0\\)[ ]?)?\\d{1,5}(?:[ ./-]?\\d{2,8}){1,4}${PHONE_POST}`,
  ),
  baseConfidence: 0.9,
  proof: 'proven',
  accept: (s: string) => {
    const d = s.replace(/\D/g, '').slice(2);
    return d.length >= 9 && d.length <= 15;
  },
};
// Never inside a number whose area code stands in brackets before it ("(02) 0486 0202"): the
// bracket shapes take the whole number. Read after a match, so no position pays for it.
const bracketedCodeBefore = /\((?:0[ -]?)?\d{1,5}\)[ ]?$/;
const notAfterBracketedCode = (text: string, start: number) =>
  !bracketedCodeBefore.test(text.slice(Math.max(0, start - 12), start));
export const nationalPhone = (core: string): PatternRule => ({
  type: 'PHONE',
  regex: rx(`${PHONE_PRE}(?:${core})${PHONE_POST}`),
  baseConfidence: 0.86,
  proof: 'proposed',
  accept: nationalDigits,
  acceptAt: notAfterBracketedCode,
});

export function readsAsDate(eight: string): boolean {
  const m = /^(19|20)\d{2}(\d{2})(\d{2})$/.exec(eight);
  if (!m) return false;
  const month = Number(m[2]);
  const day = Number(m[3]);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

export function dayFirstDate(s: string): boolean {
  const m = /^(\d{1,2})([./-])(\d{1,2})[./-]\d{4}$/.exec(s);
  if (!m) return false;
  const day = Number(m[1]);
  const month = Number(m[3]);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && (day > 12 || m[2] === '.');
}

export const EN_MONTH =
  '(?:January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec)\\.?';
export const DAY = '(?:0?[1-9]|[12]\\d|3[01])';
export const ORD = '(?:st|nd|rd|th)?';
export const YEAR4 = '(?:19|20)\\d{2}';
export const OTHER_MONTH = alt([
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

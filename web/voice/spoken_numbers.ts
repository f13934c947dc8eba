// Numbers spoken digit by digit ("zero six one two …") become digit runs, so a phone or account
// number reaches the composer, and masking, as a number. Text outside a replaced run stays
// exactly as it was.
import { ibanValid } from '../kloak/index';

type Vocabulary = {
  digits: ReadonlyMap<string, string>;
  repeats: ReadonlyMap<string, number>;
};

type LanguageWords = { digits: readonly (readonly string[])[]; repeats: Readonly<Record<string, number>> };

// Per language: the words of each digit 0 to 9, and the words that repeat the next digit.
export const SPOKEN_NUMBER_WORDS: Readonly<Record<string, LanguageWords>> = {
  en: {
    digits: [['zero'], ['one'], ['two'], ['three'], ['four'], ['five'], ['six'], ['seven'], ['eight'], ['nine']],
    repeats: { double: 2, triple: 3 },
  },
  nl: {
    digits: [['nul'], ['een', 'één'], ['twee'], ['drie'], ['vier'], ['vijf'], ['zes'], ['zeven'], ['acht'], ['negen']],
    repeats: { dubbel: 2, dubbele: 2 },
  },
  de: {
    digits: [
      ['null'],
      ['eins'],
      ['zwei', 'zwo'],
      ['drei'],
      ['vier'],
      ['fünf', 'fuenf'],
      ['sechs'],
      ['sieben'],
      ['acht'],
      ['neun'],
    ],
    repeats: { doppel: 2, doppelt: 2, doppelte: 2 },
  },
  fr: {
    digits: [
      ['zéro', 'zero'],
      ['un', 'une'],
      ['deux'],
      ['trois'],
      ['quatre'],
      ['cinq'],
      ['six'],
      ['sept'],
      ['huit'],
      ['neuf'],
    ],
    repeats: { double: 2, triple: 3 },
  },
  it: {
    digits: [['zero'], ['uno'], ['due'], ['tre'], ['quattro'], ['cinque'], ['sei'], ['sette'], ['otto'], ['nove']],
    repeats: { doppio: 2, triplo: 3 },
  },
  es: {
    digits: [
      ['cero'],
      ['uno', 'un', 'una'],
      ['dos'],
      ['tres'],
      ['cuatro'],
      ['cinco'],
      ['seis'],
      ['siete'],
      ['ocho'],
      ['nueve'],
    ],
    repeats: { doble: 2, triple: 3 },
  },
  pt: {
    digits: [
      ['zero'],
      ['um', 'uma'],
      ['dois', 'duas'],
      ['três', 'tres'],
      ['quatro'],
      ['cinco'],
      ['seis', 'meia'],
      ['sete'],
      ['oito'],
      ['nove'],
    ],
    repeats: { duplo: 2, triplo: 3 },
  },
  sv: {
    digits: [['noll'], ['ett', 'en'], ['två'], ['tre'], ['fyra'], ['fem'], ['sex'], ['sju'], ['åtta'], ['nio']],
    repeats: { dubbel: 2, dubbla: 2 },
  },
  da: {
    digits: [['nul'], ['en', 'et'], ['to'], ['tre'], ['fire'], ['fem'], ['seks'], ['syv'], ['otte'], ['ni']],
    repeats: { dobbelt: 2 },
  },
  nb: {
    digits: [
      ['null'],
      ['en', 'ett', 'ei'],
      ['to'],
      ['tre'],
      ['fire'],
      ['fem'],
      ['seks'],
      ['sju', 'syv'],
      ['åtte'],
      ['ni'],
    ],
    repeats: { dobbel: 2, dobbelt: 2 },
  },
  pl: {
    digits: [
      ['zero'],
      ['jeden', 'jedna', 'jedno'],
      ['dwa', 'dwie'],
      ['trzy'],
      ['cztery'],
      ['pięć'],
      ['sześć'],
      ['siedem'],
      ['osiem'],
      ['dziewięć'],
    ],
    repeats: { podwójne: 2, podwójna: 2 },
  },
};

const LANGUAGES = ['en', 'nl', 'de', 'fr', 'it', 'es', 'pt', 'sv', 'da', 'nb', 'pl'] as const;
const MIN_DIGITS = 7;
// Between two words of a run: spaces or tabs with at most one comma or dash.
const RUN_GAP = /^[ \t]*(?:[,\-\u2010-\u2015][ \t]*)?$/;
const SEPARATOR = /[,\-\u2010-\u2015]/;
const WORD = /[\p{L}\p{Nd}][\p{L}\p{M}\p{Nd}]*/gu;
const LETTERS_TOKEN = /^(?:[A-Z]{1,4}|(?=.*[A-Z])(?=.*[0-9])[A-Z0-9]{2,4})$/;

// Adds a language's words; `override` lets them replace words already there.
function addWords(digits: Map<string, string>, repeats: Map<string, number>, words: LanguageWords, override: boolean) {
  words.digits.forEach((forms, digit) => {
    for (const form of forms) if (override || !digits.has(form)) digits.set(form, String(digit));
  });
  for (const [form, times] of Object.entries(words.repeats))
    if (override || !repeats.has(form)) repeats.set(form, times);
}

const vocabularyCache = new Map<string, Vocabulary>();

/** The words in use for a language: its own and English, or, for any other language, all eleven. */
export function spokenNumberVocabulary(language: string): Vocabulary {
  const key = (LANGUAGES as readonly string[]).includes(language) ? language : '*';
  const known = vocabularyCache.get(key);
  if (known) return known;
  const digits = new Map<string, string>();
  const repeats = new Map<string, number>();
  if (key === '*') for (const each of LANGUAGES) addWords(digits, repeats, SPOKEN_NUMBER_WORDS[each]!, true);
  else {
    addWords(digits, repeats, SPOKEN_NUMBER_WORDS[key]!, false);
    addWords(digits, repeats, SPOKEN_NUMBER_WORDS.en!, false);
  }
  const vocabulary = { digits, repeats };
  vocabularyCache.set(key, vocabulary);
  return vocabulary;
}

function languageOf(locale: string): string {
  const language = locale.split(/[-_]/)[0]!.toLowerCase();
  return language === 'no' || language === 'nn' ? 'nb' : language;
}

type Word = { text: string; lower: string; start: number; end: number };
type Token = { text: string; letters: boolean; spoken: boolean; start: number; end: number; separated: boolean };

function wordsOf(text: string): Word[] {
  const out: Word[] = [];
  for (const match of text.matchAll(WORD)) {
    const start = match.index ?? 0;
    out.push({ text: match[0], lower: match[0].toLowerCase().normalize('NFC'), start, end: start + match[0].length });
  }
  return out;
}

const isNumber = (word: string) => /^[0-9]+$/.test(word);

// The run of tokens that starts at word `first`, and the index of the first word after it.
function gatherRun(text: string, words: readonly Word[], first: number, vocabulary: Vocabulary) {
  const tokens: Token[] = [];
  const gapAfter = (index: number) => text.slice(words[index]!.end, words[index + 1]?.start ?? text.length);
  const joins = (index: number) => index + 1 < words.length && RUN_GAP.test(gapAfter(index));
  let index = first;
  while (index < words.length) {
    if (index > first && !joins(index - 1)) break;
    const word = words[index]!;
    const separated = index > first && SEPARATOR.test(gapAfter(index - 1));
    const next = words[index + 1];
    const times = vocabulary.repeats.get(word.lower);
    const nextDigit =
      next && joins(index)
        ? (vocabulary.digits.get(next.lower) ?? (/^[0-9]$/.test(next.text) ? next.text : undefined))
        : undefined;
    if (times !== undefined && nextDigit !== undefined) {
      tokens.push({
        text: nextDigit.repeat(times),
        letters: false,
        spoken: true,
        start: word.start,
        end: next!.end,
        separated,
      });
      index += 2;
      continue;
    }
    const last = tokens[tokens.length - 1];
    if (
      word.lower === 'oh' &&
      last &&
      !last.letters &&
      next &&
      joins(index) &&
      (isNumber(next.text) || vocabulary.digits.has(next.lower))
    ) {
      tokens.push({ text: '0', letters: false, spoken: true, start: word.start, end: word.end, separated });
    } else if (isNumber(word.text)) {
      tokens.push({ text: word.text, letters: false, spoken: false, start: word.start, end: word.end, separated });
    } else if (vocabulary.digits.has(word.lower)) {
      const digit = vocabulary.digits.get(word.lower)!;
      tokens.push({ text: digit, letters: false, spoken: true, start: word.start, end: word.end, separated });
    } else if (LETTERS_TOKEN.test(word.text)) {
      tokens.push({ text: word.text, letters: true, spoken: false, start: word.start, end: word.end, separated });
    } else {
      break;
    }
    index += 1;
  }
  return { tokens, next: index };
}

type Replacement = { start: number; end: number; text: string };

const digitCount = (tokens: readonly Token[]) => tokens.reduce((n, t) => n + t.text.replace(/[^0-9]/g, '').length, 0);
const joined = (tokens: readonly Token[]) => tokens.map((t) => t.text).join('');

// What a gathered run becomes, if anything.
function evaluateRun(run: readonly Token[]): Replacement | undefined {
  let end = run.length;
  while (end > 0 && run[end - 1]!.letters) end -= 1;
  const tokens = run.slice(0, end);
  if (!tokens.some((t) => t.spoken) || digitCount(tokens) < MIN_DIGITS) return undefined;
  const lastEnd = tokens[tokens.length - 1]!.end;
  if (ibanValid(joined(tokens))) return { start: tokens[0]!.start, end: lastEnd, text: joined(tokens) };
  // Words before the account number ("IBAN N L nine one …"): the first later letters token
  // from which the rest is an IBAN starts it.
  for (let from = 1; from < tokens.length; from += 1) {
    if (!tokens[from]!.letters) continue;
    const rest = tokens.slice(from);
    if (ibanValid(joined(rest))) return { start: rest[0]!.start, end: lastEnd, text: joined(rest) };
  }
  let lead = 0;
  while (lead < tokens.length && tokens[lead]!.letters) lead += 1;
  const leading = tokens.slice(0, lead);
  const leadText = joined(leading);
  const dropLeading = lead > 0 && (leadText.length > 3 || leadText === 'I' || /[0-9]/.test(leadText));
  const kept = dropLeading ? tokens.slice(lead) : tokens;
  if (!kept.some((t) => t.spoken)) return undefined;
  const text = kept.map((t, i) => (i > 0 && t.separated ? '-' : '') + t.text).join('');
  return { start: kept[0]!.start, end: lastEnd, text };
}

/** The text with each spoken digit run of at least seven digits written as digits. */
export function normalizeSpokenNumbers(text: string, locale: string): string {
  if (text === '') return text;
  const words = wordsOf(text);
  if (words.length < 2) return text;
  const vocabulary = spokenNumberVocabulary(languageOf(locale));
  const replacements: Replacement[] = [];
  let index = 0;
  while (index < words.length) {
    const run = gatherRun(text, words, index, vocabulary);
    const replacement = evaluateRun(run.tokens);
    if (replacement) replacements.push(replacement);
    index = Math.max(index + 1, run.next);
  }
  if (replacements.length === 0) return text;
  let out = '';
  let at = 0;
  for (const r of replacements) {
    out += text.slice(at, r.start) + r.text;
    at = r.end;
  }
  return out + text.slice(at);
}

// What the dictionary pass knows of one text while it reads it: the words, their facts and
// left contexts, and the shape of the text around each word.
import { type PhraseList, fieldLabelSet, phraseEndAscii, phraseEndBits, strongNamingPhrases } from './cue_phrases';
import { namedThings } from '../cue_words';
import { SpellingFacts } from './word_facts';
import type { Word } from '../cue_text';
import { type CollectContext, answerCache, perText } from '../collect_context';

export interface PassContext {
  // The collect's context the pass was handed, if any.
  collect: CollectContext | undefined;
  text: string;
  words: Word[];
  languages: string[];
  // The languages whose ordinary words the text holds (see wordLanguages).
  wordLanguages: string[];
  german: boolean;
  // Whether the word at an index stands in chat written in lower case.
  casualAt: (i: number) => boolean;
  billText: () => boolean;
  // Worked out once per word and only when asked.
  lefts: Array<{ left: string; tails: string[] }>;
  // -1 while not asked.
  phraseEnds: Int8Array;
  // Per spelling, and per word position once asked.
  spellings: Map<string, SpellingFacts>;
  facts: Array<SpellingFacts | undefined>;
  // A number per key, in the order first met.
  keyIds: Map<string, number>;
}

export function passContext(
  collect: CollectContext | undefined,
  text: string,
  words: Word[],
  languages: string[],
  flags: PassFlags,
  wordLanguages: string[] = languages,
): PassContext {
  // A spelling's facts depend on it and the languages alone: the passes of a text, and the
  // pieces of a long one, share them.
  const spellings =
    answerCache<SpellingFacts>(collect, `spellingFacts:${languages.join('|')}:${wordLanguages.join('|')}`) ?? new Map();
  // The passes of a text share its split, so the facts each position takes are kept with them.
  const facts = perText(collect, spellings, text, () => new Array<SpellingFacts | undefined>(words.length));
  const phraseEnds = new Int8Array(words.length).fill(-1);
  // Numbered once per collect, as the spellings' facts that hold them are.
  const keyIds = answerCache<number>(collect, 'spellingKeyIds') ?? new Map();
  return { collect, text, words, languages, wordLanguages, ...flags, lefts: [], phraseEnds, spellings, facts, keyIds };
}

interface PassFlags {
  german: boolean;
  casualAt: (i: number) => boolean;
  // Asked only after a greeting, so worked out then.
  billText: () => boolean;
}

function factsOf(ctx: PassContext, w: Word): SpellingFacts {
  let facts = ctx.spellings.get(w.text);
  if (!facts) {
    let keyId = ctx.keyIds.get(w.key);
    if (keyId === undefined) {
      keyId = ctx.keyIds.size;
      ctx.keyIds.set(w.key, keyId);
    }
    facts = new SpellingFacts(w, ctx.languages, keyId, ctx.collect, ctx.wordLanguages);
    ctx.spellings.set(w.text, facts);
  }
  return facts;
}

// The facts of the word at `i`, which the pass asks for every word and its neighbours.
export function factsAt(ctx: PassContext, i: number): SpellingFacts {
  return (ctx.facts[i] ??= factsOf(ctx, ctx.words[i]));
}

// The left context of a word and its last one to four words, worked out once per word and
// only when asked: most words need neither.
export function leftTails(ctx: PassContext, i: number): { left: string; tails: string[] } {
  let hit = ctx.lefts[i];
  if (!hit) {
    const left = leftOf(ctx, ctx.words[i]);
    let tails: string[] | undefined;
    hit = {
      left,
      get tails() {
        tails ??= tailsOf(left);
        return tails;
      },
    };
    ctx.lefts[i] = hit;
  }
  return hit;
}

function tailsOf(left: string): string[] {
  const tokens = left.endsWith(' ') ? left.trimEnd().split(/\s+/).slice(-4) : [];
  if (tokens.length > 0 && tokens[tokens.length - 1] === '') tokens.pop();
  const tails: string[] = [];
  for (let k = 1; k <= tokens.length; k++) tails.push(tokens.slice(tokens.length - k).join(' '));
  return tails;
}

const isBlankOrBreak = (c: number) => c === 32 || c === 10 || c === 9;
export const isBlank = (c: number) => c === 32 || c === 9;

// Whether /\s/ matches the code unit; read back from every word, so no regular expression.
export function isSpaceCode(c: number): boolean {
  if (c < 128) return c === 32 || (c >= 9 && c <= 13);
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

// The phrase lists whose phrases may end with the token just before the word, as written (lower
// case), when a blank stands right before the word: a bit per list. Asked by every phrase list,
// so worked out once per word.
function phraseEndsBefore(ctx: PassContext, i: number): number {
  const w = ctx.words[i];
  const { text } = ctx;
  if (!isBlank(text.charCodeAt(w.start - 1))) return 0;
  let hit = ctx.phraseEnds[i];
  if (hit < 0) {
    // Within the 24 characters before the word: past the blanks, back to a blank or line break.
    const from = Math.max(0, w.start - 24);
    let end = w.start;
    while (end > from && isSpaceCode(text.charCodeAt(end - 1))) end--;
    const prev = ctx.words[i - 1];
    // Mostly the token is the word before, whose key is often its lower case already. A word
    // holds no blank, so it is the whole token when a blank, a line break or the window's edge
    // stands before it.
    const prevIsToken =
      !!prev &&
      prev.end === end &&
      prev.start >= from &&
      (prev.start === from ||
        isBlankOrBreak(text.charCodeAt(prev.start - 1)) ||
        (isApostrophe(text.charCodeAt(prev.start - 1)) && !!ctx.words[i - 2]?.elided));
    if (prevIsToken && factsAt(ctx, i - 1).keyIsLowerCase) hit = factsAt(ctx, i - 1).phraseEnds;
    else {
      let start = end;
      while (start > from && !isBlankOrBreak(text.charCodeAt(start - 1))) start--;
      hit = mayEndPhrase(text, start, end) ? (phraseEndBits.get(text.slice(start, end).toLowerCase()) ?? 0) : 0;
    }
    ctx.phraseEnds[i] = hit;
  }
  return hit;
}

// Whether text[start, end), lower-cased, may be one of the phrases' last words.
function mayEndPhrase(text: string, start: number, end: number): boolean {
  for (let j = start; j < end; j++) {
    const c = text.charCodeAt(j);
    if (c < 128 && phraseEndAscii[c] === 0) return false;
  }
  return true;
}

// Whether the word at `i` follows one of the phrases and one blank. The phrase's last word is
// checked first, so most words cost one lookup; the words before are then compared as they
// stand, and the left context is cut and split only when one of them is not a whole token.
export function endsWithPhrase(ctx: PassContext, i: number, list: PhraseList): boolean {
  if ((phraseEndsBefore(ctx, i) & list.bit) === 0) return false;
  return phraseInWordsBefore(ctx, i, list) ?? leftTails(ctx, i).tails.some((t) => list.phrases.has(t));
}

/** Whether a naming phrase stands before word `i` and names a person: after a thing's noun the
 * bare verb names the thing ("boken heter mörker"). */
export function namingPhraseBefore(ctx: PassContext, i: number): boolean {
  if (!endsWithPhrase(ctx, i, strongNamingPhrases)) return false;
  const subject = wordTokenBefore(ctx, i, 2);
  return subject === undefined || !namedThings.has(subject);
}

// Whether the tokens of the left context end with one of the phrases, read from the words
// before `i`; undefined when a token needed is not a whole word.
function phraseInWordsBefore(ctx: PassContext, i: number, list: PhraseList): boolean | undefined {
  const last = wordTokenBefore(ctx, i, 1);
  if (last === undefined) return undefined;
  const candidates = list.byLastWord.get(last);
  if (!candidates) return false;
  for (const back of candidates) {
    let k = 1;
    for (; k < back.length; k++) {
      const token = wordTokenBefore(ctx, i, k + 1);
      if (token === undefined) return undefined;
      if (token !== back[k]) break;
    }
    if (k === back.length) return true;
  }
  return false;
}

// The `k`-th token of the left context of word `i`, counted back, in lower case, when it is a
// whole word: within the context's 48 characters, with only spaces between it and the next word
// and a space or the context's start before it. Otherwise undefined.
function wordTokenBefore(ctx: PassContext, i: number, k: number): string | undefined {
  const j = i - k;
  if (j < 0) return undefined;
  const { text, words } = ctx;
  const from = Math.max(0, words[i].start - 48);
  const { start, end } = words[j];
  if (start < from || !spacesOnly(text, end, words[j + 1].start)) return undefined;
  // After an elided word the verb is a whole word too (d’appeler).
  if (start > from && !isSpaceCode(text.charCodeAt(start - 1)) && !isApostrophe(text.charCodeAt(start - 1)))
    return undefined;
  return factsAt(ctx, j).lowerCase;
}

const isApostrophe = (c: number) => c === 39 || c === 0x2019;

// Whether text[from, to) is one or more characters that /\s/ matches.
function spacesOnly(text: string, from: number, to: number): boolean {
  if (to <= from) return false;
  for (let j = from; j < to; j++) if (!isSpaceCode(text.charCodeAt(j))) return false;
  return true;
}

// Whether a field label may end before the colon that precedes word `i`. When only blanks and
// the colon follow the word before, the label's last word ends that word (in lower case), so a
// word that ends no such word is turned away without its left context.
export function mayFollowFieldLabel(ctx: PassContext, i: number): boolean {
  const prev = ctx.words[i - 1];
  if (!prev || !blanksAroundColon(ctx.text, prev.end, ctx.words[i].start)) return true;
  return factsAt(ctx, i - 1).endsLikeFieldLabel;
}

// Whether text[from, to) is blanks, one colon and blanks.
function blanksAroundColon(text: string, from: number, to: number): boolean {
  let j = from;
  while (j < to && isBlank(text.charCodeAt(j))) j++;
  if (j === to || text.charCodeAt(j) !== colonCode) return false;
  for (j++; j < to; j++) if (!isBlank(text.charCodeAt(j))) return false;
  return true;
}

// Whether the left context ends with a field label, a colon and blanks: the last one to three
// words of the run of letters and spaces before the colon, within its last 40 characters. The
// run is read back from the colon, as the leftmost match of /([\p{L} ]+?)[ \t]*:[ \t]*$/u would
// take it, without trying each start.
export function endsWithFieldLabel(left: string): boolean {
  let colon = left.length;
  while (colon > 0 && isBlank(left.charCodeAt(colon - 1))) colon--;
  if (colon === 0 || left.charCodeAt(colon - 1) !== colonCode) return false;
  colon--;
  const from = Math.max(0, left.length - 40);
  let start = colon;
  while (start > from) {
    const units = letterOrSpaceBefore(left, start, from);
    if (units === 0) break;
    start -= units;
  }
  if (start === colon) return false;
  const tokens = left.slice(start, colon).trim().split(/\s+/);
  for (let k = 1; k <= 3 && k <= tokens.length; k++)
    if (fieldLabelSet.has(tokens.slice(tokens.length - k).join(' '))) return true;
  return false;
}

const letter = /^\p{L}$/u;

// How many code units the letter or space ending at `at` takes, reading no further back than
// `from`; 0 when none ends there.
function letterOrSpaceBefore(text: string, at: number, from: number): number {
  const c = text.charCodeAt(at - 1);
  if (c === 32 || (c >= 97 && c <= 122) || (c >= 65 && c <= 90)) return 1;
  if (c < 128) return 0;
  if (c >= 0xdc00 && c <= 0xdfff && at - 2 >= from) {
    const high = text.charCodeAt(at - 2);
    if (high >= 0xd800 && high <= 0xdbff) return letter.test(text.slice(at - 2, at)) ? 2 : 0;
  }
  return letter.test(text[at - 1]) ? 1 : 0;
}

function leftOf(ctx: PassContext, w: Word): string {
  return ` ${ctx.text
    .slice(Math.max(0, w.start - 48), w.start)
    .toLowerCase()
    .replace(/[ \t]+/g, ' ')}`;
}

export const between = (ctx: PassContext, a: Word, b: Word) => ctx.text.slice(a.end, b.start);
// Asked for nearly every pair of words, so read in place rather than cut out.
export function joinedByBlank(ctx: PassContext, a: Word, b: Word): boolean {
  return blanksOnly(ctx.text, a.end, b.start);
}

// Whether text[from, to) is one or more blanks, as /^[ \t]+$/ would say of the slice.
export function blanksOnly(text: string, from: number, to: number): boolean {
  if (to <= from) return false;
  for (let j = from; j < to; j++) if (!isBlank(text.charCodeAt(j))) return false;
  return true;
}

// Whether a comma and one or more blanks, and nothing else, stand between two words.
export const commaThenBlanks = (ctx: PassContext, a: Word, b: Word) =>
  ctx.text.charCodeAt(a.end) === 44 && blanksOnly(ctx.text, a.end + 1, b.start);
// Only a bounded stretch before a word is read, so a long text costs linear time.
export const before = (ctx: PassContext, at: number, span = 80) => {
  const from = Math.max(0, at - span);
  return { head: from === 0, text: ctx.text.slice(from, at) };
};
// Whether the word opens the text or a sentence: within the eight characters before it, only
// blanks after the text's start, a line break, or a full stop, "!" or "?" and blanks.
export function sentenceStart(ctx: PassContext, w: Word): boolean {
  const { text } = ctx;
  const from = Math.max(0, w.start - 8);
  let j = w.start;
  for (; j > from; j--) {
    const c = text.charCodeAt(j - 1);
    if (c === 10) return true;
    if (!isSpaceCode(c)) break;
  }
  if (j === from) return from === 0;
  const c = text.charCodeAt(j - 1);
  return j < w.start && (c === 46 || c === 33 || c === 63);
}

// Whether the word opens a sentence or what stands as one: after a colon ("Tisdag: Sol"), an
// opening quotation mark ("« Soleil »") or a list bullet at a line start ("• Aneth"), a word is
// capitalised by its place as after a full stop.
export function opensClause(ctx: PassContext, w: Word): boolean {
  if (sentenceStart(ctx, w)) return true;
  const { text } = ctx;
  let j = w.start;
  const from = Math.max(0, w.start - 8);
  while (j > from && isSpaceCode(text.charCodeAt(j - 1))) j--;
  if (j === w.start && !isOpeningQuote(text.charCodeAt(j - 1))) return false;
  const c = text.charCodeAt(j - 1);
  if (c === colonCode || isOpeningQuote(c)) return true;
  if (!isBulletCode(c)) return false;
  let k = j - 1;
  while (k > 0 && isSpaceCode(text.charCodeAt(k - 1)) && text.charCodeAt(k - 1) !== newlineCode) k--;
  return k === 0 || text.charCodeAt(k - 1) === newlineCode;
}

// « " “ „ ‘ and the apostrophe-quote, as a title or a quoted sentence opens.
const isOpeningQuote = (c: number) => c === 0xab || c === 34 || c === 0x201c || c === 0x201e || c === 0x2018;
// • · * - – —, as a list's line opens.
const isBulletCode = (c: number) => c === 0x2022 || c === 0xb7 || c === 42 || c === 45 || c === 0x2013 || c === 0x2014;

export const newlineCode = 10;
export const colonCode = 58;
// - – — / ~
export const isDashCode = (c: number) => c === 45 || c === 0x2013 || c === 0x2014 || c === 47 || c === 126;

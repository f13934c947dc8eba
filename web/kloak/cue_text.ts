// Words of a text with their offsets and case, and the languages the cue passes read it in.
import { wordKey } from './dictionaries';
import { candidateLanguages, routeLanguage } from './language';
import { type CollectContext, answerCache, perText } from './collect_context';
import { SpanSet } from './span_set';
import type { Finding } from './types';
import { codePointBefore, codePointFrom } from '../lib/code_points';

export interface Word {
  start: number;
  end: number;
  text: string;
  key: string;
  capitalised: boolean;
  lower: boolean;
  elided: boolean;
  // Written in the letters A to Z alone.
  asciiLetters: boolean;
}

export const nameWordPattern = String.raw`\p{Lu}[\p{Ll}\p{M}]+(?:[-'’]\p{Lu}?[\p{Ll}\p{M}]+)*`;

const wordRe = /\p{L}[\p{L}\p{M}]*(?:['’-]\p{L}[\p{L}\p{M}]*)*/gu;
const elision = /^(d|l|j|n|s|c|qu|dell|all|dall|nell|sull)['’](?=\p{L})/iu;

export const isCapitalisedWord = (w: string): boolean => /^\p{Lu}/u.test(w) && w !== w.toUpperCase();

interface WordShape {
  key: string;
  capitalised: boolean;
  lower: boolean;
}

// Words repeat through a text, so each spelling's key and case are worked out once per collect.
function shapeOf(text: string, shapes: Map<string, WordShape> | undefined, ctx: CollectContext | undefined): WordShape {
  let shape = shapes?.get(text);
  if (!shape) {
    shape = {
      key: wordKey(text, ctx),
      capitalised: isCapitalisedWord(text),
      lower: text === text.toLowerCase() && /\p{L}/u.test(text),
    };
    shapes?.set(text, shape);
  }
  return shape;
}

// Built by a constructor rather than a literal: a text has thousands of words, and V8 tracks
// every literal site for pretenuring, which made the split several times slower.
class WordRecord implements Word {
  constructor(
    public start: number,
    public end: number,
    public text: string,
    public key: string,
    public capitalised: boolean,
    public lower: boolean,
    public elided: boolean,
    public asciiLetters: boolean,
  ) {}
}

// A word's letters as the split reads them: plain ASCII upper or lower case, other letters or
// marks, an apostrophe or a hyphen inside.
const upperAscii = 1;
const lowerAscii = 2;
const beyondAscii = 4;
const apostrophe = 8;
const hyphen = 16;
const letterBitsMask = 31;
const letterBitsSpan = 32;

// A plain ASCII word's key and case follow from its letter bits; any other is looked up by
// spelling, as the key of an accented word takes normalising.
function word(
  start: number,
  text: string,
  bits: number,
  shapes: Map<string, WordShape> | undefined,
  elided: boolean,
  ctx: CollectContext | undefined,
): Word {
  if ((bits & beyondAscii) !== 0) {
    const { key, capitalised, lower } = shapeOf(text, shapes, ctx);
    return new WordRecord(start, start + text.length, text, key, capitalised, lower, elided, false);
  }
  const lowered = (bits & upperAscii) !== 0 ? text.toLowerCase() : text;
  const key = (bits & apostrophe) !== 0 && lowered.endsWith("'s") ? lowered.slice(0, -2) : lowered;
  const first = text.charCodeAt(0);
  const hasLower = (bits & lowerAscii) !== 0;
  const capitalised = first <= 0x5a && hasLower;
  const lower = hasLower && (bits & upperAscii) === 0;
  const asciiLetters = (bits & (apostrophe | hyphen)) === 0;
  return new WordRecord(start, start + text.length, text, key, capitalised, lower, elided, asciiLetters);
}

// The words of a text; passes of one collect share one split, so none may change it.
export function splitWords(text: string, ctx?: CollectContext): Word[] {
  return perText(ctx, 'words', text, () => wordsOf(text, ctx));
}

// The index of the word of a split that starts at `at`, or -1.
export function wordStartingAt(words: readonly Word[], at: number): number {
  let lo = 0;
  let hi = words.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const start = words[mid].start;
    if (start === at) return mid;
    if (start < at) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// For each of the first code points, 0 when it is neither a letter nor a mark (by the same
// property tests as the word expression), else its letter bits with `isLetter` or `isMark`.
// Nearly every word of the eleven languages is written in these.
const tableEnd = 0x370;
const isLetter = 64;
const isMark = 128;
let classTableCache: Uint8Array | undefined;
function latinClasses(): Uint8Array {
  if (!classTableCache) {
    classTableCache = new Uint8Array(tableEnd);
    for (let c = 0; c < tableEnd; c++) {
      const s = String.fromCharCode(c);
      const bits = c >= 0x80 ? beyondAscii : c <= 0x5a ? upperAscii : lowerAscii;
      if (/\p{L}/u.test(s)) classTableCache[c] = isLetter | bits;
      else if (/\p{M}/u.test(s)) classTableCache[c] = isMark | bits;
    }
  }
  return classTableCache;
}

// What a hyphen or an apostrophe between two letters adds to a word's bits; -1 for any other.
const joinerBits = (c: number): number =>
  c === 0x2d ? hyphen : c === 0x27 ? apostrophe : c === 0x2019 ? apostrophe | beyondAscii : -1;

// The letter bits of a word the table did not read.
function bitsOf(text: string, classes: Uint8Array): number {
  let bits = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const joiner = joinerBits(c);
    bits |= joiner >= 0 ? joiner : c < tableEnd ? classes[c] : beyondAscii;
  }
  return bits & letterBitsMask;
}

// The word that opens with a letter at `start`, read through the table, as its end times
// `letterBitsSpan` plus its letter bits; -1 when a code point past the table is met, which
// leaves the word to the expression.
function readWord(text: string, start: number, classes: Uint8Array): number {
  let end = start + 1;
  let bits = classes[text.charCodeAt(start)];
  for (;;) {
    let c = end < text.length ? text.charCodeAt(end) : -1;
    let entry: number;
    while (c >= 0 && c < tableEnd && (entry = classes[c]) !== 0) {
      bits |= entry;
      c = ++end < text.length ? text.charCodeAt(end) : -1;
    }
    const joiner = c < 0 ? -1 : joinerBits(c);
    if (joiner < 0) return c < tableEnd ? end * letterBitsSpan + (bits & letterBitsMask) : -1;
    const after = end + 1 < text.length ? text.charCodeAt(end + 1) : -1;
    if (after >= tableEnd) return -1;
    if (after < 0 || (classes[after] & isLetter) === 0) return end * letterBitsSpan + (bits & letterBitsMask);
    bits |= joiner | classes[after];
    end += 2;
  }
}

// The word expression's matches, found by a scan of the table where it can tell, and by the
// expression itself from wherever it cannot.
function wordsOf(text: string, ctx: CollectContext | undefined): Word[] {
  const out: Word[] = [];
  const shapes = answerCache<WordShape>(ctx, 'wordShapes');
  const classes = latinClasses();
  let at = 0;
  while (at < text.length) {
    const c = text.charCodeAt(at);
    if (c < tableEnd && (classes[c] & isLetter) === 0) {
      at++;
      continue;
    }
    let start = at;
    let w: string;
    let bits: number;
    const read = c < tableEnd ? readWord(text, at, classes) : -1;
    if (read >= 0) {
      // The low bits survive the 32-bit cut of `&` at any length; the end is divided out exactly.
      bits = read & letterBitsMask;
      at = (read - bits) / letterBitsSpan;
      w = text.slice(start, at);
    } else {
      wordRe.lastIndex = at;
      const m = wordRe.exec(text);
      if (!m) break;
      start = m.index;
      w = m[0];
      at = start + w.length;
      bits = bitsOf(w, classes);
    }
    // Only a word with an apostrophe can open with an elision.
    const e = (bits & apostrophe) !== 0 ? elision.exec(w) : null;
    if (e) {
      const first = w.slice(0, e[0].length);
      const rest = w.slice(e[0].length);
      out.push(word(start, first, bitsOf(first, classes), shapes, true, ctx));
      out.push(word(start + e[0].length, rest, bitsOf(rest, classes), shapes, false, ctx));
    } else out.push(word(start, w, bits, shapes, false, ctx));
  }
  return out;
}

const letterOrNumber = /^[\p{L}\p{N}]$/u;

// Every place `surface` stands in the text with no letter or digit touching it on either side,
// without overlaps, from the left. A plain search with two checks: a long text's names are
// looked for one by one, and a regular expression per name read the text through each time.
export function wholeOccurrences(text: string, surface: string, first = false): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  if (surface.length === 0) return out;
  let at = text.indexOf(surface);
  while (at >= 0) {
    const end = at + surface.length;
    if (!letterOrNumber.test(codePointBefore(text, at)) && !letterOrNumber.test(codePointFrom(text, end))) {
      out.push([at, end]);
      if (first) return out;
      at = text.indexOf(surface, end);
    } else at = text.indexOf(surface, at + 1);
  }
  return out;
}

// Look-behinds an expression may open with, and the code point each one refuses.
const wordEdges: ReadonlyArray<readonly [string, RegExp]> = [
  [String.raw`(?<![\p{L}\p{N}])`, letterOrNumber],
  [String.raw`(?<![\p{L}])`, /^\p{L}$/u],
];
const withoutEdgeCache = new WeakMap<RegExp, { scan: RegExp; refused: RegExp }>();

// The matches `text.matchAll(re)` gives from the start of the text, for a global expression that
// opens with "no letter or digit before", found with that check made here instead: an expression that opens with a
// look-behind is tried at every position of the text, one without it only where its first
// letters stand, several times faster over a long text.
export function matchesAfterWordEdge(text: string, re: RegExp): RegExpExecArray[] {
  let split = withoutEdgeCache.get(re);
  if (!split) {
    const edge = re.global ? wordEdges.find(([source]) => re.source.startsWith(source)) : undefined;
    if (!edge) return [...text.matchAll(re)];
    split = { scan: new RegExp(re.source.slice(edge[0].length), re.flags), refused: edge[1] };
    withoutEdgeCache.set(re, split);
  }
  const { scan, refused } = split;
  const out: RegExpExecArray[] = [];
  scan.lastIndex = 0;
  for (let m = scan.exec(text); m; m = scan.exec(text)) {
    // An empty match steps as the expression itself would: rare, so left to it.
    if (m[0].length === 0) return [...text.matchAll(re)];
    if (refused.test(codePointBefore(text, m.index))) {
      // Nothing that is not empty starts inside a surrogate pair.
      scan.lastIndex = m.index + codePointFrom(text, m.index).length;
      continue;
    }
    out.push(m);
  }
  return out;
}

const polishLetters = /[ąćęłńśźżĄĆĘŁŃŚŹŻ]/u;

/** Asks `test` once per paragraph (text between blank lines) and tells for an offset what its
 * paragraph answered: a long text holds chat in lower case beside letters and lists. */
export function perParagraph(text: string, test: (paragraph: string) => boolean): (at: number) => boolean {
  const starts = [0, ...[...text.matchAll(/\n[ \t]*\n/gu)].map((m) => m.index! + m[0].length)];
  const answers = starts.map((start, i) => test(text.slice(start, starts[i + 1] ?? text.length)));
  if (answers.every((a) => a === answers[0])) return () => answers[0];
  return (at) => {
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const mid = Math.ceil((low + high) / 2);
      if (starts[mid] <= at) low = mid;
      else high = mid - 1;
    }
    return answers[low];
  };
}

export function cueLanguages(text: string, ctx?: CollectContext): string[] {
  return perText(ctx, 'cueLanguages', text, () => languagesOf(text, polishLetters, ctx));
}

// A Polish letter in a lower-case word: Polish words stand in the text, not only a person's
// name (Kuliński, Lucić) among words of another language.
const polishWordLetters = /(?<![\p{L}\p{M}])\p{Ll}[\p{L}\p{M}]*[ąćęłńśźż]/u;

/** The languages whose ordinary words the text is written in: as cueLanguages, but a Polish
 * letter only in names adds no Polish, so a Polish word (maja, filip) does not turn a Swedish
 * or Norwegian given name into a word. */
export function wordLanguages(text: string, ctx?: CollectContext): string[] {
  return perText(ctx, 'wordLanguages', text, () => languagesOf(text, polishWordLetters, ctx));
}

function languagesOf(text: string, polish: RegExp, ctx: CollectContext | undefined): string[] {
  const route = routeLanguage(text, ctx);
  const out = route.language === 'und' ? candidateLanguages(text, ctx) : [route.language];
  if (polish.test(text) && !out.includes('pl')) out.push('pl');
  return out;
}

// Keeps the earlier-listed of two overlapping findings: a pass never returns an overlap.
export function nonOverlapping(findings: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  const taken = new SpanSet();
  for (const f of findings) {
    if (f.end <= f.start || !taken.isFree(f.start, f.end)) continue;
    taken.add(f.start, f.end);
    out.push(f);
  }
  return out.sort((a, b) => a.start - b.start);
}

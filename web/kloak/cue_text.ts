// Words of a text with their offsets and case, and the languages the cue passes read it in.
import { candidateLanguages, routeLanguage } from './language';
import { perText, scopeCache } from './per_text';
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
function shapeOf(text: string, shapes: Map<string, WordShape> | undefined): WordShape {
  let shape = shapes?.get(text);
  if (!shape) {
    shape = {
      key: text
        .normalize('NFC')
        .toLowerCase()
        .replace(/['’]s$/u, ''),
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
  ) {}
}

function word(start: number, text: string, shapes: Map<string, WordShape> | undefined, elided = false): Word {
  const { key, capitalised, lower } = shapeOf(text, shapes);
  return new WordRecord(start, start + text.length, text, key, capitalised, lower, elided);
}

// The words of a text; passes of one collect share one split, so none may change it.
export function splitWords(text: string): Word[] {
  return perText('words', text, () => wordsOf(text));
}

function wordsOf(text: string): Word[] {
  const out: Word[] = [];
  const shapes = scopeCache<WordShape>('wordShapes');
  wordRe.lastIndex = 0;
  for (let m = wordRe.exec(text); m; m = wordRe.exec(text)) {
    const w = m[0];
    // Only a word with an apostrophe can open with an elision.
    const e = w.includes("'") || w.includes('’') ? elision.exec(w) : null;
    if (e) {
      out.push(word(m.index, w.slice(0, e[0].length), shapes, true));
      out.push(word(m.index + e[0].length, w.slice(e[0].length), shapes));
    } else out.push(word(m.index, w, shapes));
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
const withoutEdge = new WeakMap<RegExp, { scan: RegExp; refused: RegExp }>();

// The matches `text.matchAll(re)` gives from the start of the text, for a global expression that
// opens with "no letter or digit before", found with that check made here instead: an expression that opens with a
// look-behind is tried at every position of the text, one without it only where its first
// letters stand, several times faster over a long text.
export function matchesAfterWordEdge(text: string, re: RegExp): RegExpExecArray[] {
  let split = withoutEdge.get(re);
  if (!split) {
    const edge = re.global ? wordEdges.find(([source]) => re.source.startsWith(source)) : undefined;
    if (!edge) return [...text.matchAll(re)];
    split = { scan: new RegExp(re.source.slice(edge[0].length), re.flags), refused: edge[1] };
    withoutEdge.set(re, split);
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

export function cueLanguages(text: string): string[] {
  return perText('cueLanguages', text, () => languagesOf(text));
}

function languagesOf(text: string): string[] {
  const route = routeLanguage(text);
  const out = route.language === 'und' ? candidateLanguages(text) : [route.language];
  if (polishLetters.test(text) && !out.includes('pl')) out.push('pl');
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

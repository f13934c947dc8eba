// Words of a text with their offsets and case, and the languages the cue passes read it in.
import { candidateLanguages, routeLanguage } from './language';
import { perText, scopeCache } from './per_text';
import { SpanSet } from './span_set';
import type { Finding } from './types';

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
function shapeOf(text: string): WordShape {
  const shapes = scopeCache<WordShape>('wordShapes');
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

function word(start: number, text: string, elided = false): Word {
  const { key, capitalised, lower } = shapeOf(text);
  return new WordRecord(start, start + text.length, text, key, capitalised, lower, elided);
}

// The words of a text; passes of one collect share one split, so none may change it.
export function splitWords(text: string): Word[] {
  return perText('words', text, () => wordsOf(text));
}

function wordsOf(text: string): Word[] {
  const out: Word[] = [];
  for (const m of text.matchAll(wordRe)) {
    const e = elision.exec(m[0]);
    if (e) {
      out.push(word(m.index!, m[0].slice(0, e[0].length), true));
      out.push(word(m.index! + e[0].length, m[0].slice(e[0].length)));
    } else out.push(word(m.index!, m[0]));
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

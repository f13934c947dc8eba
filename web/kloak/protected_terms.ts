// My Protected Terms as the scrubber sees them: normalising the list, and finding each term in a
// text with the word-boundary rules (a Latin neighbour refuses, another script's letters extend
// the match to the whole inflected word).
import type { EntityType, Finding } from './types';
import { isFloorType, isPlaceholder, placeholderPrefix } from './types';
import { wirePlaceholder } from './placeholders';
import type { PlaceholderVault } from './vault';

export interface CustomTerm {
  term: string;
  type: EntityType;
}

const refusedWords = new Set(
  `the and for you your this that with from have will please about after before today tomorrow document summary
summarize attached file dear hello thanks thank`.split(/\s+/),
);
const cjk = /[\u3005\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uac00-\ud7a3]/u;

function normalizeEntry(raw: string): string | undefined {
  if (/[\r\n]/.test(raw.trim())) return undefined;
  const term = raw.replace(/\s+/g, ' ').trim().normalize('NFC');
  const minimum = cjk.test(term) ? 2 : 3;
  if ([...term].length < minimum || term.length > 80) return undefined;
  if (/^\[FILE:/i.test(term) || isPlaceholder(term) || refusedWords.has(term.toLowerCase())) return undefined;
  return term;
}

export function normalizeCustomTerms(
  input: string | readonly string[] | readonly CustomTerm[],
  type: EntityType = 'PERSON_NAME',
): CustomTerm[] {
  const entries: CustomTerm[] =
    typeof input === 'string'
      ? input.split(/\r?\n/).map((term) => ({ term, type }))
      : (input as readonly (string | CustomTerm)[]).map((e) => (typeof e === 'string' ? { term: e, type } : e));
  const seen = new Set<string>();
  const out: CustomTerm[] = [];
  for (const entry of entries) {
    if (typeof entry?.term !== 'string') continue;
    const term = normalizeEntry(entry.term);
    if (!term) continue;
    const folded = foldForMatch(term).text;
    if (seen.has(folded)) continue;
    seen.add(folded);
    out.push({ term, type: entry.type ?? type });
  }
  return out.sort((a, b) => b.term.length - a.term.length);
}

export interface Folded {
  text: string;
  // For each folded UTF-16 unit, the start and end offsets of the original characters.
  starts: number[];
  ends: number[];
}

const isMark = (c: string) => /[\p{M}\u1160-\u11ff]/u.test(c);

function foldCluster(cluster: string): string {
  let s = cluster.normalize('NFC').toLowerCase();
  s = s
    .replace(/ς/g, 'σ')
    .replace(/ß/g, 'ss')
    .replace(/ı/g, 'i')
    .replace(/i\u0307/g, 'i');
  if (/[\u0370-\u03ff\u1f00-\u1fff]/u.test(s))
    s = s
      .normalize('NFD')
      .replace(/[\u0300\u0301\u0342]/g, '')
      .normalize('NFC');
  return s;
}

export function foldForMatch(text: string): Folded {
  let out = '';
  const starts: number[] = [];
  const ends: number[] = [];
  const push = (piece: string, start: number, end: number) => {
    for (let k = 0; k < piece.length; k++) {
      starts.push(start);
      ends.push(end);
    }
    out += piece;
  };
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (/[^\S\r\n]/.test(c)) {
      let j = i + 1;
      while (j < text.length && /[^\S\r\n]/.test(text[j])) j++;
      push(' ', i, j);
      i = j;
      continue;
    }
    const cp = text.codePointAt(i)!;
    let j = i + (cp > 0xffff ? 2 : 1);
    while (j < text.length && isMark(text[j])) j++;
    const cluster = text.slice(i, j);
    if (/^[A-Za-z]$/.test(cluster)) push(cluster.toLowerCase(), i, j);
    else push(foldCluster(cluster), i, j);
    i = j;
  }
  return { text: out, starts, ends };
}

const latinOrDigit = (c: string | undefined) => !!c && /[A-Za-z0-9\u00c0-\u00ff]/.test(c) && c !== '×' && c !== '÷';
const otherLetter = (c: string | undefined) => !!c && /[\p{L}\p{M}\p{N}]/u.test(c);

function extendWord(text: string, start: number, end: number): [number, number] {
  let s = start;
  let e = end;
  if (otherLetter(text[s - 1]) && !latinOrDigit(text[s - 1])) while (s > 0 && otherLetter(text[s - 1])) s--;
  if (otherLetter(text[e]) && !latinOrDigit(text[e])) while (e < text.length && otherLetter(text[e])) e++;
  return [s, e];
}

function findIn(text: string, folded: Folded, needle: string, type: EntityType, out: Finding[]): void {
  if (!needle) return;
  let at = folded.text.indexOf(needle);
  while (at >= 0) {
    const last = at + needle.length - 1;
    const wholeStart = at === 0 || folded.starts[at - 1] !== folded.starts[at];
    const wholeEnd = last + 1 >= folded.text.length || folded.ends[last + 1] !== folded.ends[last];
    if (wholeStart && wholeEnd) {
      const start = folded.starts[at];
      const end = folded.ends[last];
      if (!latinOrDigit(text[start - 1]) && !latinOrDigit(text[end])) {
        let [s, e] = extendWord(text, start, end);
        const overlaps = (a: number, b: number) => out.some((f) => f.start < b && a < f.end);
        if (overlaps(s, e)) [s, e] = [start, end];
        if (!overlaps(s, e))
          out.push({
            start: s,
            end: e,
            type,
            confidence: 0.99,
            original: text.slice(s, e),
            source: 'custom',
            proof: 'proven',
          });
      }
    }
    at = folded.text.indexOf(needle, at + needle.length);
  }
}

export function findProtectedTerms(text: string, terms: readonly CustomTerm[]): Finding[] {
  if (terms.length === 0 || text.length === 0) return [];
  const folded = foldForMatch(text);
  const typeOf = new Map<string, EntityType>();
  for (const t of terms) {
    const key = foldForMatch(t.term).text;
    if (!typeOf.has(key)) typeOf.set(key, t.type);
  }
  const keys = [...typeOf.keys()].sort((a, b) => b.length - a.length);
  const out: Finding[] = [];
  for (const key of keys) findIn(text, folded, key, typeOf.get(key)!, out);
  if (/\p{M}/u.test(text)) {
    // Each character lower-cased on its own, so a term written without the marks still meets
    // a word that carries them.
    const plain: Folded = { text: '', starts: [], ends: [] };
    let i = 0;
    for (const ch of text) {
      const low = ch.toLowerCase();
      for (let k = 0; k < low.length; k++) {
        plain.starts.push(i);
        plain.ends.push(i + ch.length);
      }
      plain.text += low;
      i += ch.length;
    }
    for (const key of keys) findIn(text, plain, key, typeOf.get(key)!, out);
  }
  return out.sort((a, b) => a.start - b.start);
}

export function registerCustomTerms(vault: PlaceholderVault, terms: readonly CustomTerm[]): void {
  for (const t of terms) {
    if (vault.getByOriginal(t.term, t.type)) continue;
    vault.put({
      placeholder: wirePlaceholder(placeholderPrefix[t.type], vault.nextIndex(t.type)),
      original: t.term,
      type: t.type,
      rehydratable: !isFloorType(t.type),
      confidence: 0.99,
    });
  }
}

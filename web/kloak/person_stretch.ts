// The person's own stretch inside a longer run read as one name: "⟨Jade Petit⟩ Meilleurs Vœux",
// "Alla Sagra del Tartufo ⟨Giulia Bertoni⟩", "Midsommar, ⟨Elin Brandqvist⟩". When the run is
// dropped as a wish, a fair or a heading, this stretch is what stays masked.
import type { CollectContext } from './collect_context';
import { cueLanguages } from './cue_text';
import { isCommonWord, isGivenName, isSurname } from './dictionaries';
import { greetingStretches, isHolidayWord } from './ordinary_words';
import type { Finding } from './types';

const particles = new Set([
  'van',
  'von',
  'zu',
  'de',
  'der',
  'den',
  'da',
  'di',
  'del',
  'della',
  'do',
  'dos',
  'das',
  'du',
  'af',
  'ter',
  'ten',
]);
const capitalised = (w: string) => /^\p{Lu}/u.test(w);
const word = /\p{L}[\p{L}\p{M}'’-]*/gu;

/** Each given name and the surname after it on the same line, inside `f`. */
export function personStretchesIn(text: string, f: Finding, ctx: CollectContext): Finding[] {
  const languages = cueLanguages(text, ctx);
  const wishes = greetingStretches(text);
  // A wish's or a holiday's word is no part of the person ("Happy Thanksgiving Tamsin Quellby").
  const inWish = (at: number) => wishes.some(([s, e]) => s <= f.start + at && f.start + at < e);
  const words = [...f.original.matchAll(word)]
    .map((m) => ({ w: m[0], at: m.index }))
    .filter(({ w, at }) => !inWish(at) && !isHolidayWord(w));
  const blankBetween = (a: number, b: number) =>
    /^[ \t]+$/u.test(f.original.slice(words[a].at + words[a].w.length, words[b].at));
  // The first surname may be a word of the language ("Petit"); a later one is a surname only.
  const takesSurname = (w: string, first: boolean) =>
    capitalised(w) &&
    (first
      ? isSurname(w, languages, ctx) || !isCommonWord(w, languages, ctx)
      : isSurname(w, languages, ctx) && !isCommonWord(w, languages, ctx));
  const stretches: Finding[] = [];
  for (let i = 0; i < words.length - 1; i++) {
    if (!capitalised(words[i].w) || !isGivenName(words[i].w, languages, ctx)) continue;
    let end = i;
    for (let k = i + 1; k < words.length && blankBetween(k - 1, k); k++) {
      const w = words[k].w;
      if (particles.has(w) && k + 1 < words.length && blankBetween(k, k + 1)) continue;
      if (!takesSurname(w, end === i)) break;
      end = k;
    }
    if (end === i) continue;
    const start = f.start + words[i].at;
    const stop = f.start + words[end].at + words[end].w.length;
    stretches.push({ ...f, start, end: stop, original: text.slice(start, stop) });
    i = end;
  }
  return stretches;
}

/** The person's stretch inside `f` where the rest of `f` holds a wish or a holiday: "Happy Thanksgiving ⟨Tamsin Quellby⟩". */
export function personBesideWish(text: string, f: Finding, ctx: CollectContext): Finding | undefined {
  const stretches = personStretchesIn(text, f, ctx);
  if (stretches.length !== 1) return undefined;
  const person = stretches[0];
  if (person.start === f.start && person.end === f.end) return undefined;
  const outside = (s: number, e: number) => e <= person.start || person.end <= s;
  const wishes = greetingStretches(text).filter(([s, e]) => f.start <= s && e <= f.end && outside(s, e));
  if (wishes.length > 0) return person;
  const holiday = [...f.original.matchAll(word)].some(
    (m) => isHolidayWord(m[0]) && outside(f.start + m.index, f.start + m.index + m[0].length),
  );
  return holiday ? person : undefined;
}

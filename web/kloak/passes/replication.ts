// The other occurrences of the names and organisations already found in the text.
import { finding } from './name_finding';
import { cueLanguages, wholeOccurrences } from '../cue_text';
import * as cue from '../cue_words';
import { isAmbiguousName, isCommonWord, isGivenName, isPlaceText, wordKey } from '../dictionaries';
import { type CollectContext, perText } from '../collect_context';
import { SpanSet } from '../span_set';
import { type Finding, isPlaceholder } from '../types';

function addOccurrences(
  text: string,
  surfaces: Map<string, number>,
  findings: readonly Finding[],
  type: Finding['type'],
  source: Finding['source'],
  collect: CollectContext | undefined,
  accept: (surface: string, start: number, end: number) => boolean = () => true,
): Finding[] {
  if (surfaces.size === 0) return [];
  const taken = new SpanSet();
  // Merged findings come last start first; a span set takes spans in start order without
  // moving the ones it holds, and holds the same spans in any order.
  const descending = findings.length > 1 && findings[0].start > findings[findings.length - 1].start;
  for (let k = 0; k < findings.length; k++) {
    const f = findings[descending ? findings.length - 1 - k : k];
    taken.add(f.start, f.end);
  }
  const out: Finding[] = [];
  const occurrences = occurrencesIn(text, collect);
  for (const [surface, confidence] of surfaces) {
    let found = occurrences.get(surface);
    if (!found) {
      found = wholeOccurrences(text, surface);
      occurrences.set(surface, found);
    }
    for (const [s, e] of found) {
      if (!taken.isFree(s, e) || !accept(surface, s, e)) continue;
      taken.add(s, e);
      out.push(finding(text, s, e, confidence, source, type));
    }
  }
  return out;
}

// Where each name stands in the text, kept for the collect: both replications of a collect look
// for the same names.
const occurrencesIn = (text: string, collect: CollectContext | undefined) =>
  perText(collect, 'replicatedOccurrences', text, () => new Map<string, ReadonlyArray<readonly [number, number]>>());

const atSentenceStart = (text: string, at: number) =>
  /(?:^|[.!?:]\s+|\n\s*)$/u.test(text.slice(Math.max(0, at - 8), at));

// Whether a name found in the text may be copied onto the further mentions of its given name:
// only a name found as a person on its own merits. A lone capitalised word at a sentence start
// that no cue and no dictionary backs, an ordinary word of the text's language and a word the
// text also writes in lower case are not copied.
function replicable(
  text: string,
  f: Finding,
  given: string,
  languages: readonly string[],
  writtenLower: (word: string) => boolean,
  collect: CollectContext | undefined,
): boolean {
  if (f.source === 'custom' || f.source === 'vault' || f.source === 'self') return true;
  if (
    isCommonWord(given, languages, collect) ||
    isAmbiguousName(given, languages, collect) ||
    cue.functionWords.has(wordKey(given, collect))
  )
    return false;
  if (writtenLower(given)) return false;
  const uncued = f.source === 'regex' || f.source === 'contextual';
  return !(uncued && atSentenceStart(text, f.start) && !isGivenName(given, languages, collect));
}

// A surname found alone ("Ask Strand" listed, its given name read as the tree) copied onto a
// sentence or line start, joined by "and" to a lower-case noun, is the word there: "Rejsenoter:
// Strand og klitter", "Berg och dalar". Before a verb ("Strand ringer") it stays the person.
const andLowerWord = /^[ \t]+(?:and|und|och|og|en|et|e|y|i)[ \t]+\p{Ll}/u;
export function isWordOpeningClause(
  text: string,
  word: string,
  start: number,
  end: number,
  languages: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  if (!atSentenceStart(text, start) || isGivenName(word, languages, collect)) return false;
  return andLowerWord.test(text.slice(end, end + 30));
}

// A town copied after "in", "from" or "to" is the place there: "5003 Bergen" read in an address,
// "født i Bergen" in another message.
const wordBefore = /(\p{L}+)[ \t]+$/u;
export function isPlaceAfterPreposition(
  text: string,
  word: string,
  start: number,
  collect: CollectContext | undefined,
): boolean {
  const before = wordBefore.exec(text.slice(Math.max(0, start - 20), start))?.[1];
  return !!before && cue.placePrepositions.has(before.toLowerCase()) && isPlaceText(word, undefined, collect);
}

export function nameReplication(text: string, findings: readonly Finding[], collect?: CollectContext): Finding[] {
  const fullNames = new Map<string, Set<string>>();
  const best = new Map<string, number>();
  let languages: string[] | undefined;
  // A long text names the same people many times: each word's lower-case search runs once per
  // collect.
  const lowerSeen = perText(collect, 'replicatedWrittenLower', text, () => new Map<string, boolean>());
  const writtenLower = (word: string) => {
    let hit = lowerSeen.get(word);
    if (hit === undefined) {
      const lower = word.toLowerCase();
      hit = lower !== word && wholeOccurrences(text, lower, true).length > 0;
      lowerSeen.set(word, hit);
    }
    return hit;
  };
  for (const f of findings) {
    if (f.type !== 'PERSON_NAME' || isPlaceholder(f.original)) continue;
    const parts = f.original.trim().split(/\s+/);
    const given = parts[0].replace(/['’]s$/u, '');
    languages ??= cueLanguages(text, collect);
    if (!replicable(text, f, given, languages, writtenLower, collect)) continue;
    const minimum = parts.length === 1 ? 3 : 4;
    if ([...given].length < minimum || !/^\p{L}[\p{L}'’-]*$/u.test(given)) continue;
    if (!fullNames.has(given)) fullNames.set(given, new Set());
    if (parts.length > 1) fullNames.get(given)!.add(f.original.toLowerCase());
    best.set(given, Math.max(best.get(given) ?? 0, f.confidence));
  }
  const surfaces = new Map<string, number>();
  for (const [given, names] of fullNames) if (names.size <= 1) surfaces.set(given, best.get(given)! - 0.02);
  // A given name copied stands alone or before the surname found with it: before another
  // capitalised word it begins someone or something else ("Henrik Berg" found, "Henrik Ibsen"
  // read), which its own merits decide.
  const alone = (given: string, start: number, end: number) => {
    if (isWordOpeningClause(text, given, start, end, languages ?? [], collect)) return false;
    if (isPlaceAfterPreposition(text, given, start, collect)) return false;
    // Before a number it heads an item of a numbered list ("Dag 1:"), no person.
    if (/^[ \t]+\d/u.test(text.slice(end, end + 4))) return false;
    const next = /^[ \t]+(\p{Lu}[\p{L}'’-]*)/u.exec(text.slice(end, end + 40))?.[1];
    return !next || fullNames.get(given)!.has(`${given} ${next}`.toLowerCase());
  };
  return addOccurrences(text, surfaces, findings, 'PERSON_NAME', 'name_replication', collect, alone);
}

const companySuffix =
  /[ \t,]+(?:GmbH|AG|KG|OHG|AS|ASA|AB|A\/S|ApS|Oy|Ltd\.?|Limited|Inc\.?|LLC|plc|SAS|SARL|S\.r\.l\.|Srl|S\.p\.A\.|SpA|S\.L\.|SL|Lda|Ltda|B\.V\.|BV|N\.V\.|NV|S\.A\.|SA)$/u;
const genericFirstWords = new Set(
  `the a an and of for first second new old national american united federal general state county city
international global royal middle east west north south western eastern northern southern central district`.split(
    /\s+/,
  ),
);

export function organizationReplication(
  text: string,
  findings: readonly Finding[],
  collect?: CollectContext,
): Finding[] {
  const surfaces = new Map<string, number>();
  for (const f of findings) {
    if (f.type !== 'ORGANIZATION' || !companySuffix.test(f.original)) continue;
    const base = f.original.replace(companySuffix, '').trim();
    const words = base.split(/\s+/);
    if (words.length >= 2 && base.length >= 5) surfaces.set(base, Math.max(surfaces.get(base) ?? 0, f.confidence));
    const first = words[0];
    if (first.length >= 5 && !genericFirstWords.has(first.toLowerCase()))
      surfaces.set(first, Math.max(surfaces.get(first) ?? 0, Math.max(0.8, f.confidence - 0.02)));
  }
  return addOccurrences(text, surfaces, findings, 'ORGANIZATION', 'organization_replication', collect);
}

// People listed after a label (attendees, present, participants, cc in the 11 languages): each
// entry of a comma, semicolon or line list is one person, given name and surname, or
// "Surname, Given" where the list has that shape; and a given name of someone listed, written
// alone at the start of a later line ("Action: Greta to …") and not before a surname of another
// person, is that person too.
import { cueLanguages, nonOverlapping } from './cue_text';
import { isAmbiguousName, isCommonWord, isGivenName, isSurname } from './dictionaries';
import { functionWords, isPersonVerbIn, placePrepositions, possessives } from './cue_words';
import { isNounName } from './name_words';
import { isPlace, isPublicEntity } from './passes/public_entities';
import type { Finding } from './types';
import { type CollectContext, perText } from './collect_context';

const listLabels = [
  'attendees',
  'attendance',
  'present',
  'participants',
  'invitees',
  'cc',
  'bcc',
  'teilnehmer',
  'teilnehmende',
  'teilnehmerinnen',
  'anwesend',
  'anwesende',
  'présents',
  'présentes',
  'étaient présents',
  'invités',
  'partecipanti',
  'presenti',
  'erano presenti',
  'invitati',
  'asistentes',
  'participantes',
  'presentes',
  'invitados',
  'estiveram presentes',
  'convidados',
  'aanwezig',
  'aanwezigen',
  'deelnemers',
  'genodigden',
  'närvarande',
  'frånvarande',
  'anmälda',
  'deltagare',
  'kopia',
  'inbjudna',
  'til stede',
  'tilstede',
  'deltagere',
  'deltakere',
  'afbud',
  'fraværende',
  'tilmeldt',
  'tilmeldte',
  'forfall',
  'påmeldt',
  'påmeldte',
  'kopi',
  'inviterede',
  'inviterte',
  'obecni',
  'obecne',
  'uczestnicy',
  'dw',
  'do wiadomości',
  'zaproszeni',
];

// A label opening its line, then a colon or a dash, then the rest of the line.
const listLine = new RegExp(
  String.raw`(?:^|\n)[ \t]*(?:${listLabels.join('|')})[ \t]*(?:[:—–]|-(?=[ \t]))[ \t]*([^\n]*)`,
  'giu',
);
const andWords = /[ \t]+(?:and|&|und|et|e|y|en|och|og|i|oraz)[ \t]+/giu;
const nameWord = /^(?:\p{Lu}[\p{Ll}\p{M}'’]*(?:-\p{Lu}?[\p{Ll}\p{M}'’]+)*|(?:d|l)['’]\p{Lu}[\p{Ll}\p{M}]+)$/u;
const particles = String.raw`(?:van|von|der|den|de|del|della|da|dos|das|du|la|le|los|las|di|dal|ten|ter|zu|af|d)`;
const particleWord = new RegExp(String.raw`^(?:${particles}|'t|’t)$`, 'u');

interface Entry {
  start: number;
  end: number;
  given?: string;
}

// The words of an entry if it reads as a person's name: capitalised words, particles between
// them, a word the name lists hold, or no word of the language at all.
function personWords(entry: string, languages: readonly string[]): string[] | undefined {
  const words = entry.split(/[ \t]+/).filter(Boolean);
  if (words.length === 0 || words.length > 6) return undefined;
  if (!nameWord.test(words[0]) || !nameWord.test(words[words.length - 1])) return undefined;
  if (!words.every((w) => nameWord.test(w) || particleWord.test(w))) return undefined;
  const named = words.filter((w) => nameWord.test(w));
  const listedName = named.some((w) => isGivenName(w, languages) || isSurname(w, languages));
  if (!listedName && named.some((w) => isCommonWord(w, languages))) return undefined;
  if (isPublicEntity(entry)) return undefined;
  return words;
}

// Entry `raw` at `at` of the text, with the blanks around it left out.
function trimmed(raw: string, at: number): { text: string; start: number } {
  const lead = raw.length - raw.trimStart().length;
  return { text: raw.trim().replace(/[.;,]+$/u, ''), start: at + lead };
}

function readEntry(raw: string, at: number, surnameFirst: boolean, languages: readonly string[]): Entry | undefined {
  const { text, start } = trimmed(raw, at);
  if (text === '') return undefined;
  if (surnameFirst) {
    const comma = text.indexOf(',');
    if (comma < 0) return undefined;
    const surname = personWords(text.slice(0, comma), languages);
    const given = personWords(text.slice(comma + 1), languages);
    if (!surname || !given) return undefined;
    return { start, end: start + text.length, given: given[0] };
  }
  const words = personWords(text, languages);
  if (!words) return undefined;
  return { start, end: start + text.length, given: words.length > 1 ? words[0] : undefined };
}

// The parts of `line` (at `at` in the text) between the matches of `separators`.
function split(line: string, at: number, separators: readonly RegExp[]): Array<[string, number]> {
  const cuts: Array<[number, number]> = [];
  for (const separator of separators)
    for (const m of line.matchAll(separator)) cuts.push([m.index!, m.index! + m[0].length]);
  cuts.sort((a, b) => a[0] - b[0]);
  const parts: Array<[string, number]> = [];
  let from = 0;
  for (const [s, e] of cuts) {
    if (s < from) continue;
    parts.push([line.slice(from, s), at + from]);
    from = e;
  }
  parts.push([line.slice(from), at + from]);
  return parts;
}

const oneComma = /^[^,]+,[^,]+$/u;
const oneWordEachSide = /^[ \t]*[^\s,]+[ \t]*,[ \t]*[^\s,]+[ \t]*$/u;

// The entries of a list line: "Surname, Given" where every entry has that shape (a ; list, a
// line of its own, or two or more such pairs joined by and), else one person between commas.
function entriesOf(line: string, at: number, oneALine: boolean, languages: readonly string[]): Entry[] {
  let parts: Array<[string, number]>;
  let surnameFirst: boolean;
  if (line.includes(';')) {
    parts = split(line, at, [/;/g, andWords]);
    surnameFirst = parts.every(([p]) => p.trim() === '' || oneComma.test(p));
  } else if (oneALine && oneComma.test(line)) {
    parts = [[line, at]];
    surnameFirst = true;
  } else {
    const chunks = split(line, at, [andWords]);
    surnameFirst = chunks.length >= 2 && chunks.every(([p]) => oneWordEachSide.test(p.replace(/[.]+$/u, '')));
    parts = surnameFirst ? chunks : split(line, at, [/,/g, andWords]);
  }
  const out: Entry[] = [];
  for (const [raw, start] of parts) {
    const entry = readEntry(raw, start, surnameFirst, languages);
    if (entry) out.push(entry);
  }
  return out;
}

const finding = (text: string, start: number, end: number): Finding => ({
  start,
  end,
  type: 'PERSON_NAME',
  confidence: 0.9,
  original: text.slice(start, end),
  source: 'cue',
  proof: 'proposed',
  strength: 'strong',
});

// The lines after a label that stands alone on its line, up to a blank line.
function linesAfter(text: string, at: number): Array<[string, number]> {
  const out: Array<[string, number]> = [];
  let pos = at;
  while (pos < text.length && out.length < 40) {
    let end = text.indexOf('\n', pos);
    if (end < 0) end = text.length;
    const line = text.slice(pos, end).replace(/\r$/, '');
    if (line.trim() === '') break;
    out.push([line.replace(/^[ \t]*[-*•][ \t]*/u, (m) => ' '.repeat(m.length)), pos]);
    pos = end + 1;
  }
  return out;
}

export function peopleLists(text: string, collect?: CollectContext): Finding[] {
  if (text.length > 200_000) return [];
  return perText(collect, peopleLists, text, () => listedPeople(text, collect));
}

/** Whether the finding is exactly one person of a list after a people label: each entry there
 * is a person, even one whose surname ends like a role word (Deajah Begleiter). */
export function isListedPerson(text: string, f: Finding, collect?: CollectContext): boolean {
  return (
    f.type === 'PERSON_NAME' &&
    text.length <= 200_000 &&
    peopleLists(text, collect).some((e) => e.start === f.start && e.end === f.end && /\s/u.test(e.original))
  );
}

// A listed given name that is also a word of the language (Vår, Sol, Storm), opening a later line
// before a number or a lower-case word that is no verb of a person, is the word: "Vår nye nabo", "Vår i hagen",
// "Min nya kollega";
// so is a flower joined to another thing and a tree listed with other trees.
const pronouns = new Set(
  'jag jeg eg du vi hon han hun de dom ni dere dem me i you we he she they us him her them ich er sie wir'.split(' '),
);
/** Whether `word`, a given name that is also a word of the language, reads as that word before
 * `next`, a lower-case noun of the language that is no function word, pronoun or verb of a person. */
export function isWordBeforeItsNoun(
  word: string,
  next: string,
  languages: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  return (
    isAmbiguousName(word, languages, collect) &&
    isCommonWord(next, languages, collect) &&
    !functionWords.has(next) &&
    !pronouns.has(next) &&
    !isPersonVerbIn(next, languages)
  );
}

function isWordAtLineStart(
  text: string,
  given: string,
  end: number,
  languages: readonly string[],
  collect: CollectContext | undefined,
  labelled: boolean,
): boolean {
  // Before a number it heads an item of a numbered list: "Dag 1: Kiruna", "Dag 2: Abisko".
  if (/^[ \t]+\d/u.test(text.slice(end, end + 4))) return true;
  const next = /^[ \t]+(\p{Ll}+)/u.exec(text.slice(end, end + 30))?.[1];
  if (next && isCommonWord(given, languages, collect) && !isPersonVerbIn(next, languages)) return true;
  // In English, a given name that is also a word, before a lower-case noun it qualifies: "Amber
  // warning for wind" (not "Amber to send", "Amber will send", "Amber takes", "Amber ordered").
  if (next && languages[0] === 'en' && !/(?:s|ed)$/u.test(next) && isWordBeforeItsNoun(given, next, languages, collect))
    return true;
  // A possessive that is also a given name (Min, "my") opening a sentence before its noun: "Min nya
  // kollega"; after a label ("Åtgärd: Min skickar …") it is the person listed.
  if (next && !labelled && possessives.has(given.toLowerCase()) && !isPersonVerbIn(next, languages)) return true;
  // A plant or tree word before where it grows: "Björk vid staketet", "Ros i rabatten".
  if (next && isNounName(given, languages) && placePrepositions.has(next)) return true;
  // Or joined by "and" to a lower-case noun: "Roos en lavendel staan in bloei", "Stig och sten" (not
  // "Roos en ik", "Stig och jag").
  const pair = /^[ \t]+(?:and|und|en|et|e|y|och|og|i|oraz)[ \t]+(\p{Ll}+)/u.exec(text.slice(end, end + 30))?.[1];
  if (
    pair &&
    isAmbiguousName(given, languages, collect) &&
    !functionWords.has(pair) &&
    !pronouns.has(pair) &&
    !isPersonVerbIn(pair, languages)
  )
    return true;
  // Or a tree listed with other trees: "Björk, Ask och Lind växer".
  const joined = /^(?:,|[ \t]+(?:och|og|and))[ \t]+(\p{Lu}\p{Ll}+)/u.exec(text.slice(end, end + 30))?.[1];
  return !!joined && isNounName(given, languages) && isNounName(joined, languages);
}

function listedPeople(text: string, collect: CollectContext | undefined): Finding[] {
  const languages = cueLanguages(text, collect);
  const entries: Entry[] = [];
  for (const m of text.matchAll(listLine)) {
    const rest = m[1];
    const restAt = m.index! + m[0].length - rest.length;
    if (rest.trim() !== '') {
      const found = entriesOf(rest, restAt, false, languages);
      // One entry that does not read as a person among two or more: no list of people.
      if (found.length > 0) entries.push(...found);
      continue;
    }
    const lineEnd = text.indexOf('\n', restAt);
    if (lineEnd < 0) continue;
    for (const [line, at] of linesAfter(text, lineEnd + 1)) entries.push(...entriesOf(line, at, true, languages));
  }
  if (entries.length === 0) return [];
  const out = entries.map((e) => finding(text, e.start, e.end));
  // Each given name counts from the end of the first entry that holds it.
  const firstListed = new Map<string, number>();
  for (const e of entries) if (e.given && !firstListed.has(e.given)) firstListed.set(e.given, e.end);
  for (const [given, listed] of firstListed) {
    const atLineStart = new RegExp(
      String.raw`(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:\p{L}+[ \t]*:[ \t]*)?(${given.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')})(?![\p{L}\p{N}]|[ \t]+(?:\p{Lu}|${particles}[ \t'’]))`,
      'gu',
    );
    for (const m of text.matchAll(atLineStart)) {
      const start = m.index! + m[0].length - m[1].length;
      const labelled = m[0].includes(':');
      if (start > listed && !isWordAtLineStart(text, given, start + given.length, languages, collect, labelled))
        out.push(finding(text, start, start + given.length));
    }
  }
  return nonOverlapping(out.sort((a, b) => a.start - b.start));
}

/** The findings with every whole name (a list entry, a name written family name first) in place
 * of the names that overlap it: another pass may have read a list's comma as "Surname, Given",
 * or taken one syllable of a name. */
export function withWholeNames(findings: readonly Finding[], entries: readonly Finding[]): Finding[] {
  if (entries.length === 0) return [...findings];
  const overlapsEntry = (f: Finding) => entries.some((e) => e.start < f.end && f.start < e.end);
  const kept = findings.filter((f) => f.type !== 'PERSON_NAME' || !overlapsEntry(f) || f.source === 'custom');
  const free = entries.filter((e) => !kept.some((f) => f.start < e.end && e.start < f.end));
  const rests = findings.flatMap((f) => (kept.includes(f) ? [] : restsAfterComma(f, entries)));
  return [...kept, ...free, ...rests.filter((r) => !overlapsEntry(r))].sort((a, b) => a.start - b.start);
}

// What a name read across a list's comma holds past the entry it gave way to: "Mattia, Sofia
// Gallo" read as one name, where "Mattia" is an entry, still holds the person Sofia Gallo.
function restsAfterComma(f: Finding, entries: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  for (const e of entries) {
    if (e.start !== f.start || e.end >= f.end) continue;
    const after = /^[ \t]*,[ \t]*/u.exec(f.original.slice(e.end - f.start));
    if (!after) continue;
    const start = e.end + after[0].length;
    if (start < f.end) out.push({ ...f, start, original: f.original.slice(start - f.start) });
  }
  return out;
}

const entryWord = String.raw`(?:d['’])?\p{Lu}[\p{Ll}\p{M}'’]+(?:-\p{Lu}?[\p{Ll}\p{M}'’]+)*`;
const entryParticle = String.raw`(?:van|von|der|den|de|del|della|da|dos|das|du|la|le|los|las|di|dal|ten|ter|zu|af|['’]t)`;
const entry = String.raw`${entryWord}(?:[ \t]+(?:${entryParticle}[ \t]+){0,2}${entryWord}){0,2}`;
// The "and" first: a comma before it (Lena Hoffmann, und Aariel) belongs to it.
const entrySeparator = String.raw`(?:[ \t]*,?[ \t]+(?:and|und|et|e|y|en|och|og|i|oraz|&|or|oder|ou|o|eller|lub|sowie)[ \t]+|[ \t]*,[ \t]*)`;
const listOfThree = new RegExp(String.raw`(?<![\p{L}\p{M}-])${entry}(?:${entrySeparator}${entry}){2,}`, 'gu');
const separatorRe = new RegExp(entrySeparator, 'gu');

// Whether an entry of a list that holds a person is a person too: it opens with a given name,
// or no word of it is a word of the language, a place or a public entity; German capitalises its
// nouns, so there the list must also hold a full name found.
function companion(
  words: readonly string[],
  languages: readonly string[],
  fullNameListed: boolean,
  collect: CollectContext | undefined,
): boolean {
  // A given name that is also a place (Aurora) is the person beside a full name listed.
  if (isGivenName(words[0], languages, collect))
    return words.every((w) => !isPlace(w, collect) || (fullNameListed && words.length === 1));
  // In German, only beside a full name found in the list (Paul, Clara Hoffmann und Chedva).
  if (languages.includes('de') && !fullNameListed) return false;
  return words.every(
    (w) => !isCommonWord(w, languages, collect) && !isPlace(w, collect) && !isPublicEntity(w, collect),
  );
}

// The entry without the ordinary words that open it (a greeting or a verb before the list).
function withoutLeadingWords(
  part: { start: number; end: number; p: string },
  languages: readonly string[],
  collect: CollectContext | undefined,
): { start: number; end: number; p: string } {
  let { start, p } = part;
  for (let m = /^(\S+)[ \t]+/u.exec(p); m; m = /^(\S+)[ \t]+/u.exec(p)) {
    const word = m[1];
    if (isGivenName(word, languages, collect) || !isCommonWord(word, languages, collect)) break;
    start += m[0].length;
    p = p.slice(m[0].length);
  }
  return { start, end: part.end, p };
}

// The entry without the ordinary words that close it (Aariel Bescheid: the sentence goes on).
function withoutTrailingWords(
  part: { start: number; end: number; p: string },
  languages: readonly string[],
  collect: CollectContext | undefined,
): { start: number; end: number; p: string } {
  let { end, p } = part;
  for (let m = /[ \t]+(\S+)$/u.exec(p); m; m = /[ \t]+(\S+)$/u.exec(p)) {
    const word = m[1];
    if (isGivenName(word, languages, collect) || isSurname(word, languages, collect)) break;
    if (!isCommonWord(word, languages, collect)) break;
    end -= m[0].length;
    p = p.slice(0, p.length - m[0].length);
  }
  return { start: part.start, end, p };
}

// A list none of whose words is a word of the language, a place or a public entity, one entry a
// first and last name: people, with no name found (Trilok, Jabin Yerofeyeva und Tyffenn).
function readsAsPeople(
  parts: ReadonlyArray<{ p: string }>,
  languages: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  const wordsOf = (p: string) =>
    p
      .trim()
      .split(/[ \t]+/)
      .filter((w) => !particleWord.test(w));
  const plain = (w: string) =>
    [...w].length >= 3 && !isCommonWord(w, languages, collect) && !isPlace(w, collect) && !isPublicEntity(w, collect);
  return parts.some((x) => wordsOf(x.p).length >= 2) && parts.every((x) => wordsOf(x.p).every(plain));
}

function readsAsFullName(entry: string, languages: readonly string[], collect: CollectContext | undefined): boolean {
  const words = entry
    .trim()
    .split(/[ \t]+/)
    .filter((w) => !particleWord.test(w));
  if (words.some((w) => isPlace(w, collect) || isPublicEntity(w, collect))) return false;
  return isGivenName(words[0], languages, collect) || words.every((w) => !isCommonWord(w, languages, collect));
}

/** In a list of three or more (Jack, Harry Turner and Evie), where one entry was found as a
 * person, the others that read as people are found too; a name found across a comma of the list
 * (Hadama, Mia Zimmermann read as "Surname, Given") is its entries, each one person. */
export function withListCompanions(text: string, findings: readonly Finding[], collect?: CollectContext): Finding[] {
  const people = findings.filter((f) => f.type === 'PERSON_NAME' && f.source !== 'custom');
  if (text.length > 200_000) return [...findings];
  const languages = cueLanguages(text, collect);
  const dropped = new Set<Finding>();
  const added: Finding[] = [];
  for (const m of text.matchAll(listOfThree)) {
    const parts = split(m[0], m.index!, [separatorRe]).map(([p, at]) => ({ start: at, end: at + p.length, p }));
    // The list opens after the words of the sentence before it (Sag Kesaun, Lena Hoffmann und …).
    parts[0] = withoutLeadingWords(parts[0], languages, collect);
    parts[parts.length - 1] = withoutTrailingWords(parts[parts.length - 1], languages, collect);
    // Trees and flowers that are also given names, listed ("Björk, Ask och Lind växer"): no people.
    if (parts.every((x) => /^\p{Lu}\p{Ll}+$/u.test(x.p.trim()) && isNounName(x.p.trim(), languages))) continue;
    const isPerson = (start: number, end: number) => people.some((f) => f.start === start && f.end === end);
    const across = people.filter((f) => {
      const first = parts.findIndex((x) => x.start === f.start);
      const last = parts.findIndex((x) => x.end === f.end);
      // "Surname, Given" ends in a given name alone; "Hadama, Mia Zimmermann" in a full name.
      return first >= 0 && last > first && /\s/u.test(parts[last].p.trim());
    });
    if (
      across.length === 0 &&
      !parts.some((x) => isPerson(x.start, x.end)) &&
      !readsAsPeople(parts, languages, collect)
    )
      continue;
    for (const f of across) dropped.add(f);
    const insideDropped = (x: { start: number; end: number }) =>
      across.some((f) => f.start <= x.start && x.end <= f.end);
    // A full name listed: one found, or an entry of two words or more that opens with a given name
    // or holds no word of the language (Paul, Clara Hoffmann und Chedva).
    const fullNameListed = parts.some(
      (x) =>
        /\s/u.test(x.p.trim()) &&
        (isPerson(x.start, x.end) || insideDropped(x) || readsAsFullName(x.p, languages, collect)),
    );
    for (const x of parts) {
      if (insideDropped(x)) {
        added.push(finding(text, x.start, x.end));
        continue;
      }
      const overlapping = findings.filter((f) => f.start < x.end && x.start < f.end);
      // A person found as a part of the entry (Donaciano Preuss, Preuss found) is the whole entry.
      const partOf =
        overlapping.length > 0 && overlapping.every((f) => people.includes(f) && x.start <= f.start && f.end <= x.end);
      // Not where the rest is a word of the language (Kommen Aashni: a verb opening the question).
      const rest = () =>
        text
          .slice(x.start, x.end)
          .split(/[ \t]+/)
          .filter((w) => !overlapping.some((f) => f.original.split(/[ \t]+/).includes(w)));
      if (
        partOf &&
        overlapping.every((f) => f.end - f.start < x.end - x.start) &&
        rest().every((w) => particleWord.test(w) || !isCommonWord(w, languages, collect))
      ) {
        for (const f of overlapping) dropped.add(f);
        added.push(finding(text, x.start, x.end));
        continue;
      }
      if (overlapping.length > 0) continue;
      const words = x.p.split(/[ \t]+/).filter((w, k) => k === 0 || !particleWord.test(w));
      if (companion(words, languages, fullNameListed, collect)) added.push(finding(text, x.start, x.end));
    }
  }
  if (added.length === 0) return [...findings];
  return [...findings.filter((f) => !dropped.has(f)), ...added].sort((a, b) => a.start - b.start);
}

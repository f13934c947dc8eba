// Lower-case chat: two names joined by the language's "and" (anna and lars, jonas und mia), or
// both after its "with" or "at" (with khyan and wibke, hos mads og ida, at khyan with wibke). A
// name beside a name found is found too, and so are two words after "with" that are no word of
// any language, or such words joined by "and" in a text that opens in lower case.
import * as cue from './cue_words';
import { cueLanguages, perParagraph } from './cue_text';
import { isCommonWord, isGivenName } from './dictionaries';
import type { Finding } from './types';
import type { CollectContext } from './collect_context';

const andWord = String.raw`(?:and|und|et|y|e|en|och|og|i|oraz)`;
const withWord = String.raw`(?:with|at|mit|bei|avec|chez|con|com|met|bij|med|hos|z|ze|u)`;
const lowerWord = String.raw`\p{Ll}[\p{Ll}\p{M}]*(?:-\p{Ll}+)?`;
const pair = new RegExp(
  String.raw`(?<![\p{L}\p{M}'’-])(?:(${withWord})[ \t]+)?(${lowerWord})[ \t]+(${andWord})[ \t]+(?:(?:o|a)[ \t]+)?(${lowerWord})(?![\p{L}\p{M}'’-])`,
  'gu',
);
// Or joined by "with": after a "with", "at" or "to" (at khyan with wibke, da chiara con lorenzo,
// casa do tiago com a leonor), or beside a name found.
const towardWord = String.raw`(?:${withWord}|to|zu|da|de|do|til|till|naar|à)`;
const article = String.raw`(?:(?:o|a|la|el|il|le)[ \t]+)?`;
const withPair = new RegExp(
  String.raw`(?<![\p{L}\p{M}'’-])(${towardWord})[ \t]+(${lowerWord})(?:['’]s)?[ \t]+(${withWord})[ \t]+${article}(${lowerWord})(?![\p{L}\p{M}'’-])`,
  'gu',
);
// With no word before them, only "with" itself joins them, beside a name found.
const bareWithPair = new RegExp(
  String.raw`(?<![\p{L}\p{M}'’-])()(${lowerWord})[ \t]+(with|mit|avec|con|com|met|med|z|ze)[ \t]+${article}(${lowerWord})(?![\p{L}\p{M}'’-])`,
  'gu',
);

const allLanguages = ['en', 'de', 'fr', 'it', 'es', 'pt', 'nl', 'sv', 'da', 'nb', 'pl'];

// A lower-case word that may be a name beside a name found: a given name (mia, also a word), or
// no word of the language at all.
function mayBeName(word: string, languages: readonly string[], collect: CollectContext | undefined): boolean {
  if (word.length < 2 || cue.functionWords.has(word) || cue.calendarWords.has(word) || cue.conjunctions.has(word))
    return false;
  if (isGivenName(word, languages, collect)) return true;
  if (cue.possessives.has(word) || cue.relationWords.has(word) || cue.groupWords.has(word)) return false;
  return !isCommonWord(word, languages, collect);
}

// Two words after "with" and no name found: names only where neither is a word of any of the
// languages (with lemon and honey stays) and both are long enough to be more than a slang word.
function pairAfterWith(
  first: string,
  second: string,
  languages: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  const name = (w: string) =>
    isGivenName(w, languages, collect) || ([...w].length >= 4 && !isCommonWord(w, allLanguages, collect));
  return name(first) && name(second);
}

// Two lower-case words joined by "and" with no cue before them, in a text that opens in lower
// case: names where one is a given name of the lists that is no word of any language and the
// other may be a name (filip i thyno), or where neither is a word of any language (gwang-hwa i
// chesnie).
function pairWithoutCue(
  first: string,
  second: string,
  languages: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  const noWord = (w: string) => [...w].length >= 4 && !isCommonWord(w, allLanguages, collect);
  const plainGiven = (w: string) => isGivenName(w, languages, collect) && !isCommonWord(w, allLanguages, collect);
  if (plainGiven(first) || plainGiven(second))
    return noWord(first) || noWord(second) || (plainGiven(first) && plainGiven(second));
  return noWord(first) && noWord(second);
}

const opensInLowerCase = /^[^\p{L}]*\p{Ll}/u;

const finding = (text: string, start: number, end: number): Finding => ({
  start,
  end,
  type: 'PERSON_NAME',
  confidence: 0.8,
  original: text.slice(start, end),
  source: 'cue',
  proof: 'proposed',
});

/** The findings with the lower-case names paired with a name found, or after a "with" word. */
export function withPairedNames(text: string, findings: readonly Finding[], collect?: CollectContext): Finding[] {
  if (text.length > 200_000) return [...findings];
  const languages = cueLanguages(text, collect);
  const people = findings.filter((f) => f.type === 'PERSON_NAME' && f.source !== 'custom');
  const isPerson = (start: number, end: number) => people.some((p) => p.start === start && p.end === end);
  const free = (start: number, end: number) => !findings.some((f) => f.start < end && start < f.end);
  const added: Finding[] = [];
  // Lower-case chat is told by its paragraph.
  const casualAt = perParagraph(text, (paragraph) => opensInLowerCase.test(paragraph));
  // Names joined by "with" are read in lower-case chat only, where the scan is short.
  const withPairs = [...text.matchAll(withPair), ...text.matchAll(bareWithPair)].filter((m) => casualAt(m.index!));
  for (const m of [...text.matchAll(pair), ...withPairs]) {
    const [, withCue, first, joiner, second] = m;
    const casual = casualAt(m.index!);
    const withJoin = !cue.conjunctions.has(joiner);
    const firstAt = m.index! + m[0].indexOf(first, withCue ? withCue.length : 0);
    const secondAt = m.index! + m[0].length - second.length;
    const firstFound = isPerson(firstAt, firstAt + first.length);
    const secondFound = isPerson(secondAt, secondAt + second.length);
    if (withJoin && !withCue && !firstFound && !secondFound) continue;
    // With no word before, the word before "with" is a name only as a given name of the lists
    // (déjeuner avec louis stays a meal).
    const firstMayBe = withJoin && !withCue ? isGivenName(first, languages, collect) : true;
    const firstName = mayBeName(first, languages, collect);
    const secondName = mayBeName(second, languages, collect);
    const both =
      firstName &&
      secondName &&
      (withCue
        ? pairAfterWith(first, second, languages, collect)
        : casual && !withJoin && pairWithoutCue(first, second, languages, collect));
    if ((secondFound || both) && firstName && firstMayBe && free(firstAt, firstAt + first.length))
      added.push(finding(text, firstAt, firstAt + first.length));
    if ((firstFound || both) && secondName && free(secondAt, secondAt + second.length))
      added.push(finding(text, secondAt, secondAt + second.length));
  }
  return added.length === 0 ? [...findings] : [...findings, ...added].sort((a, b) => a.start - b.start);
}

// Lookups over the engine's word lists: every key is NFC lower case; a trailing 's is dropped.
import * as data from './dictionary_data';
import { type CollectContext, answerOnce } from './collect_context';
import { finished } from '../lib/step_by_step';
import { wordListInPieces, type WordList } from './word_list';

// Each list is built in pieces that yield between them (see wordListPieces).
type Build<T> = Generator<void, T>;
const PIECE_ENTRIES = 1024;
const PIECE_CHARACTERS = 16384;

const spaced = (s: string): Build<WordList> => wordListInPieces(s, ' ');
const barred = (s: string): Build<WordList> => wordListInPieces(s, '|');
// Entries name few distinct sets of languages, so each set is one shared array.
function* byLanguages(s: string): Build<ReadonlyMap<string, readonly string[]>> {
  const sets = new Map<string, readonly string[]>();
  const languages = (list: string) => {
    let set = sets.get(list);
    if (!set) {
      set = Object.freeze(list.split(','));
      sets.set(list, set);
    }
    return set;
  };
  const map = new Map<string, readonly string[]>();
  let from = 0;
  while (from < s.length) {
    for (let n = 0; n < PIECE_ENTRIES && from < s.length; n++) {
      let to = s.indexOf(' ', from);
      if (to < 0) to = s.length;
      if (to > from) {
        const entry = s.slice(from, to);
        const at = entry.lastIndexOf(':');
        map.set(entry.slice(0, at), languages(entry.slice(at + 1)));
      }
      from = to + 1;
    }
    yield;
  }
  return map;
}

// Plain ASCII has no accent to drop, and most words asked about are plain ASCII.
export function isPlainAscii(s: string): boolean {
  for (let i = 0; i < s.length; i++) if (s.charCodeAt(i) > 0x7f) return false;
  return true;
}
export const withoutAccents = (s: string): string =>
  isPlainAscii(s) ? s : s.normalize('NFD').replace(/\p{M}/gu, '').normalize('NFC');

interface WordLists {
  given: WordList;
  surnames: WordList;
  secondSurnames: WordList;
  ambiguous: ReadonlyMap<string, readonly string[]>;
  short: ReadonlyMap<string, readonly string[]>;
  publicEntities: WordList;
  publicPlain: WordList;
  places: WordList;
  multiPlaces: WordList;
  occupations: WordList;
  multiOccupations: WordList;
  organizationKinds: WordList;
  institutionWords: ReadonlySet<string>;
  commonWords: ReadonlyMap<string, WordList>;
}

// Marks never join across the bars, so the whole list loses its accents as each entry would,
// and as each run of whole entries does.
function* withoutAccentsInPieces(s: string): Build<string> {
  const parts: string[] = [];
  let from = 0;
  while (from < s.length) {
    const bar = s.indexOf('|', from + PIECE_CHARACTERS);
    const to = bar < 0 ? s.length : bar;
    parts.push(withoutAccents(s.slice(from, to)));
    from = to;
    yield;
  }
  return parts.join('');
}

function* commonWordsInPieces(): Build<ReadonlyMap<string, WordList>> {
  const byLanguage = new Map<string, WordList>();
  for (const [lang, list] of Object.entries(data.commonWordLists)) byLanguage.set(lang, yield* spaced(list));
  return byLanguage;
}

// eslint-disable-next-line require-yield -- a list too short to cut
function* institutionWordsInPieces(): Build<ReadonlySet<string>> {
  return new Set(data.institutionWordList.split(' ').filter(Boolean));
}

const listBuilders: { readonly [K in keyof WordLists]: () => Build<WordLists[K]> } = {
  given: () => spaced(data.givenNameList),
  surnames: () => spaced(data.surnameList),
  secondSurnames: () => spaced(data.secondSurnameList),
  ambiguous: () => byLanguages(data.ambiguousNameList),
  short: () => byLanguages(data.shortWordList),
  publicEntities: () => barred(data.publicEntityList),
  publicPlain: function* () {
    return yield* barred(yield* withoutAccentsInPieces(data.publicEntityList));
  },
  places: () => spaced(data.placeList),
  multiPlaces: () => barred(data.multiWordPlaceList),
  occupations: () => spaced(data.occupationList),
  multiOccupations: () => barred(data.multiWordOccupationList),
  organizationKinds: () => spaced(data.organizationKindList),
  institutionWords: institutionWordsInPieces,
  commonWords: commonWordsInPieces,
};

const listKeys = Object.keys(listBuilders) as (keyof WordLists)[];
const builtLists: Partial<WordLists> = {};
// Builds begun in pieces, by list.
const builds = new Map<keyof WordLists, Build<WordLists[keyof WordLists]>>();
let listsCache: WordLists | undefined;

function buildOf(key: keyof WordLists): Build<WordLists[keyof WordLists]> {
  let build = builds.get(key);
  if (!build) {
    build = listBuilders[key]();
    builds.set(key, build);
  }
  return build;
}

// Built on first use so that importing the engine costs nothing until it looks for names, and
// each list on its own first use: building them all at once is one long task on the page. A
// list whose build in pieces has begun is finished at once.
function lists(): WordLists {
  if (listsCache) return listsCache;
  const record = {} as WordLists;
  for (const key of listKeys)
    Object.defineProperty(record, key, { get: () => (builtLists[key] ??= finished(buildOf(key)) as never) });
  listsCache = record;
  return listsCache;
}

/** Builds every word list not built yet, one short piece per step of the iteration: the page
 * runs them ahead of the first look for names, taking its turn between pieces. */
export function* wordListPieces(): Generator<void> {
  for (const key of listKeys) {
    if (builtLists[key]) continue;
    const build = buildOf(key);
    let next = build.next();
    while (!next.done) {
      yield;
      // A lookup meanwhile finished the list.
      if (builtLists[key]) break;
      next = build.next();
    }
    if (next.done) builtLists[key] ??= next.value as never;
  }
}

// Plain ASCII, which most words are, is NFC already.
const nfcLowerCase = (s: string): string => (isPlainAscii(s) ? s : s.normalize('NFC')).toLowerCase();

// Asked for every key: most do not end in s, which one code unit tells.
function withoutPossessive(lower: string): string {
  const n = lower.length;
  if (n < 2 || lower.charCodeAt(n - 1) !== 0x73) return lower;
  const mark = lower.charCodeAt(n - 2);
  return mark === 0x27 || mark === 0x2019 ? lower.slice(0, -2) : lower;
}

// Every list asks for the key: one that takes normalising is made once per collect.
export function wordKey(word: string, ctx?: CollectContext): string {
  if (isPlainAscii(word)) return withoutPossessive(word.toLowerCase());
  return answerOnce(ctx, 'wordKey', word, normalizedKey);
}

const normalizedKey = (word: string): string => withoutPossessive(word.normalize('NFC').toLowerCase());

// The key of a name of one or more words: NFC lower case, each run of blanks one space, trimmed.
// Plain ASCII with single spaces between its words needs only the lower case.
export function phraseKey(text: string): string {
  if (isSpacedAscii(text)) return text.toLowerCase();
  return text.normalize('NFC').toLowerCase().replace(/\s+/g, ' ').trim();
}

function isSpacedAscii(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c > 0x7f || (c >= 0x09 && c <= 0x0d)) return false;
    if (c === 0x20 && (i === 0 || i === text.length - 1 || text.charCodeAt(i - 1) === 0x20)) return false;
  }
  return true;
}

function codePointCount(s: string): number {
  let n = s.length;
  for (let i = 0; i + 1 < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff) {
      const next = s.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        n--;
        i++;
      }
    }
  }
  return n;
}

const isCapitalised = (w: string) => /^\p{Lu}/u.test(w) && w !== w.toUpperCase();

// Endings of inflected given names and what each stands for in the base form.
const givenEndings: ReadonlyArray<readonly [string, string]> = [
  ['kowi', 'ek'],
  ['kiem', 'ek'],
  ['ku', 'ek'],
  ['owi', ''],
  ['iem', ''],
  ['em', ''],
  ['ą', 'a'],
  ['ę', 'a'],
  ['ie', 'a'],
  ['y', 'a'],
  ['i', 'a'],
  ['i', 'ia'],
];
const polishVowels = 'aeiouyąęó';

// The endings by their last code unit: most keys end in a letter no ending ends in.
const givenEndingsByLast = new Map<number, Array<readonly [string, string]>>();
for (const ending of givenEndings) {
  const last = ending[0].charCodeAt(ending[0].length - 1);
  givenEndingsByLast.set(last, [...(givenEndingsByLast.get(last) ?? []), ending]);
}

// Whether a base form of the key, read by its endings, is a given name.
function hasGivenBaseForm(key: string, polish: boolean, given: WordList): boolean {
  if (key.length < 4) return false;
  for (const [end, by] of givenEndingsByLast.get(key.charCodeAt(key.length - 1)) ?? [])
    if (key.endsWith(end) && given.has(key.slice(0, key.length - end.length) + by)) return true;
  if (!polish) return false;
  if (key.endsWith('ka') && given.has(`${key.slice(0, -2)}ek`)) return true;
  return key.endsWith('a') && !polishVowels.includes(key[key.length - 2]) && given.has(key.slice(0, -1));
}

const genitiveLanguages = new Set(['de', 'sv', 'nb', 'da']);

// A pass asks with one languages list for every word, so the list's key is worked out once.
const languageKeyCache = new WeakMap<readonly string[], string>();
function languagesKey(languages: readonly string[]): string {
  let key = languageKeyCache.get(languages);
  if (key === undefined) {
    key = languages.join(',');
    languageKeyCache.set(languages, key);
  }
  return key;
}

// Lookups repeat for every mention of a word, so answers are kept by languages and word, but
// only for the collect that asked: the words are the user's, and none of them outlives it.
const anyLanguage: readonly string[] = Object.freeze([]);
function memo<T>(name: string, fn: (word: string, languages: readonly string[]) => T) {
  const id = `${name}:`;
  // A pass asks with one list for every word: its cache key is built once, not per lookup.
  let lastLanguages: readonly string[] | undefined;
  let lastKey = '';
  return (word: string, languages: readonly string[] = anyLanguage, ctx?: CollectContext): T => {
    if (languages !== lastLanguages) {
      lastLanguages = languages;
      lastKey = id + languagesKey(languages);
    }
    return answerOnce(ctx, lastKey, word, fn, languages);
  };
}

export const isGivenName = memo('givenName', givenNameTest);

// Whether the word stands in the given-name list as written, not only through a Polish case ending.
export function isGivenNameAsWritten(word: string): boolean {
  const key = wordKey(word);
  return (
    lists().given.has(key) || (key.includes('-') && key.split('-').every((p) => p.length > 1 && lists().given.has(p)))
  );
}

function givenNameTest(word: string, languages: readonly string[]): boolean {
  const { given } = lists();
  const key = wordKey(word);
  if (given.has(key)) return true;
  if (key.includes('-')) {
    const parts = key.split('-');
    if (parts.every((p) => p.length > 1 && given.has(p))) return true;
  }
  const letters = codePointCount(key);
  if (letters >= 5 || (letters >= 4 && isCapitalised(word))) {
    if (hasGivenBaseForm(key, languages.includes('pl'), given)) return true;
  }
  if (languages.some((l) => genitiveLanguages.has(l)) && isCapitalised(word) && letters > 3 && key.endsWith('s'))
    return given.has(key.slice(0, -1));
  return false;
}

const polishSurnameEndings: Array<[string, string]> = [
  ['skiego', 'ski'],
  ['skiemu', 'ski'],
  ['skim', 'ski'],
  ['skich', 'ski'],
  ['skiej', 'ski'],
  ['ską', 'ski'],
  ['ska', 'ski'],
  ['ckiego', 'cki'],
  ['ckim', 'cki'],
  ['ckiej', 'cki'],
  ['cką', 'cki'],
  ['ckich', 'cki'],
  ['cka', 'cki'],
  ['owa', ''],
  ['ową', ''],
  ['owej', ''],
  ['ówna', ''],
  ['owie', ''],
  ['em', ''],
  ['owi', ''],
  ['a', ''],
];

export const isSurname = memo('surname', surnameTest);

function surnameTest(word: string, languages: readonly string[]): boolean {
  const { surnames } = lists();
  const key = wordKey(word);
  if (surnames.has(key)) return true;
  if (languages.includes('pl') && codePointCount(key) >= 5) {
    for (const [end, by] of polishSurnameEndings)
      if (key.endsWith(end) && surnames.has(key.slice(0, key.length - end.length) + by)) return true;
  }
  if (languages.includes('de') && isCapitalised(word) && key.length > 4 && key.endsWith('s'))
    return surnames.has(key.slice(0, -1));
  return false;
}

export const isSecondSurname = (word: string): boolean => lists().secondSurnames.has(wordKey(word));

// The languages in which the word is an ordinary word; undefined when it is no ambiguous name.
export function ambiguousIn(word: string): readonly string[] | undefined {
  const key = wordKey(word);
  return lists().ambiguous.get(key) ?? lists().short.get(key);
}

export const isAmbiguousName = memo('ambiguous', ambiguousTest);

function ambiguousTest(word: string, languages: readonly string[]): boolean {
  const where = ambiguousIn(word);
  if (!where) return false;
  return languages.length === 0 || languages.some((l) => where.includes(l));
}

// An entry of plain ASCII is itself in the list without accents, so a key of plain ASCII is
// asked of that list alone.
export function isPublicEntityText(text: string): boolean {
  const key = phraseKey(text);
  const { publicEntities, publicPlain } = lists();
  if (isPlainAscii(key)) return publicPlain.has(key);
  return publicEntities.has(key) || publicPlain.has(withoutAccents(key));
}

// Whether some public entity of several words begins with the word: a pair that begins with no
// such word is looked up in neither list.
export function beginsPublicEntityText(word: string): boolean {
  const first = nfcLowerCase(word);
  const { publicEntities, publicPlain } = lists();
  // An entry that begins with a word of plain ASCII begins with it without its accents too.
  if (isPlainAscii(first)) return publicPlain.beginsEntry(first);
  // Dropping accents keeps the blank after the word, so the plain list is asked the same.
  return publicEntities.beginsEntry(first) || publicPlain.beginsEntry(withoutAccents(first));
}

export const isPlaceText = memo('place', (text: string) => placeTest(text));

function placeTest(text: string): boolean {
  const key = phraseKey(text);
  const { places, multiPlaces } = lists();
  return places.has(key) || multiPlaces.has(key);
}

export const isOccupation = (text: string): boolean => {
  const key = phraseKey(text);
  return lists().occupations.has(key) || lists().multiOccupations.has(key);
};
export const isOrganizationKind = (word: string): boolean => lists().organizationKinds.has(wordKey(word));
export const institutionWordList = (): readonly string[] => [...lists().institutionWords];

// Whether the word is one of the frequent ordinary words of one of the languages (any of them
// when none is given). Names that the languages' own sources give are not among them.
export const isCommonWord = memo('common', (word: string, languages: readonly string[]): boolean => {
  const key = wordKey(word);
  const { commonWords } = lists();
  const where = languages.length > 0 ? languages : [...commonWords.keys()];
  return where.some((lang) => commonWords.get(lang)?.has(key) ?? false);
});

// How many of the words are frequent words of each language, for the router.
export function commonWordCounts(keys: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const [lang, set] of lists().commonWords)
    counts.set(
      lang,
      keys.reduce((n, k) => n + (set.has(k) ? 1 : 0), 0),
    );
  return counts;
}

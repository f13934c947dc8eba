// Person-name passes: the dictionary pass with its cues, self-introductions, salutations, form
// fields, relation words, the self-naming answer, mentions of names already in the store, and
// the replication of names and organisations already found.
import {
  cueLanguages,
  type Word,
  isCapitalisedWord,
  nameWordPattern,
  nonOverlapping,
  splitWords,
  wholeOccurrences,
  wordStartingAt,
} from './cue_text';
import * as cue from './cue_words';
import {
  beginsPublicEntityText,
  isAmbiguousName,
  isCommonWord,
  isGivenName,
  isOccupation,
  isPlaceText,
  isPublicEntityText,
  isSecondSurname,
  isSurname,
  wordKey,
} from './dictionaries';
import { beginsPublicFigure, isPublicFigure, isWineryName } from './name_words';
import { beginsCanonWork, isCanonWork } from './canon_works';
import { oncePerScope, perText, scopeCache } from './per_text';
import { SpanSet } from './span_set';
import type { Finding } from './types';
import { isPlaceholder } from './types';
import type { PlaceholderVault } from './vault';
import { hasAsciiDigit } from '../lib/code_points';

export interface StoreNameOptions {
  givenNames: boolean;
}

const dictionaryPassLimit = 16_000;

const sportsLeague =
  /^(?:premier league|bundesliga|la liga|serie a|champions league|ligue 1|eredivisie|allsvenskan|eliteserien|ekstraklasa|nba|nfl|nhl|mlb)$/i;

const finding = (
  text: string,
  start: number,
  end: number,
  confidence: number,
  source: Finding['source'] = 'cue',
  type: Finding['type'] = 'PERSON_NAME',
): Finding => ({
  start,
  end,
  type,
  confidence,
  original: text.slice(start, end),
  source,
  proof: 'proposed',
});

// Asked for every capitalised run; answered once per collect, which is as long as a user's
// wording may be held.
export function isPublicEntity(text: string): boolean {
  const t = text.trim();
  return oncePerScope(
    'isPublicEntity',
    t,
    () => isPublicEntityText(t) || isCanonWork(t) || isPublicFigure(t) || isWineryName(t) || sportsLeague.test(t),
  );
}

const leagueBeginnings = new Set(
  sportsLeague.source
    .slice(4, -2)
    .split('|')
    .filter((l) => l.includes(' '))
    .map((l) => l.split(' ')[0]),
);

// Whether a public entity of several words may begin with the word. Asked for every pair of a
// text, most of which begin none, so the whole pair's lookups are made only for the few that pass.
function beginsPublicPair(first: string): boolean {
  return oncePerScope(
    'beginsPublicEntity',
    first,
    () =>
      beginsPublicEntityText(first) ||
      beginsCanonWork(first) ||
      beginsPublicFigure(first) ||
      isWineryName(first) ||
      leagueBeginnings.has(first.toLowerCase()),
  );
}

export function isPlace(text: string): boolean {
  return isPlaceText(text.trim());
}

// A given name followed only by given names or second surnames is a private person even when
// the whole is also a public entity.
export function hasDictionarySurnamesAfterGivenName(text: string): boolean {
  const parts = text.trim().split(/\s+/);
  if (parts.length < 2 || !isGivenName(parts[0])) return false;
  return parts.slice(1).every((p) => isGivenName(p) || isSecondSurname(p));
}

// ---------------------------------------------------------------- dictionary name pass

interface PassContext {
  text: string;
  words: Word[];
  languages: string[];
  german: boolean;
  casual: boolean;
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

function passContext(text: string, words: Word[], languages: string[], flags: PassFlags): PassContext {
  // A spelling's facts depend on it and the languages alone: the passes of a text, and the
  // pieces of a long one, share them.
  const spellings = scopeCache<SpellingFacts>(`spellingFacts:${languages.join('|')}`) ?? new Map();
  // The passes of a text share its split, so the facts each position takes are kept with them.
  const facts = perText(spellings, text, () => new Array<SpellingFacts | undefined>(words.length));
  const phraseEnds = new Int8Array(words.length).fill(-1);
  // Numbered once per collect, as the spellings' facts that hold them are.
  const keyIds = scopeCache<number>('spellingKeyIds') ?? new Map();
  return { text, words, languages, ...flags, lefts: [], phraseEnds, spellings, facts, keyIds };
}

interface PassFlags {
  german: boolean;
  casual: boolean;
  // Asked only after a greeting, so worked out then.
  billText: () => boolean;
}

// Calendar, assistant, relation, title, greeting, sign-off, group and possessive words.
const neverNameWords: ReadonlySet<string> = new Set(
  [
    cue.calendarWords,
    cue.assistantNames,
    cue.relationWords,
    [...cue.titles].filter((t) => !cue.surnameTitles.has(t)),
    cue.greetings,
    cue.signOffs,
    cue.groupWords,
    cue.possessives,
  ].flatMap((set) => [...set]),
);

// The cue lists the pass asks about nearly every word and its neighbours, one bit each, so that
// one lookup per spelling answers them all.
const functionWord = 1 << 0;
const yesNoWord = 1 << 1;
const conjunction = 1 << 2;
const relationWord = 1 << 3;
const greeting = 1 << 4;
const surnameAfterWord = 1 << 5;
const placePreposition = 1 << 6;
const nameParticle = 1 << 7;
const reportingOrHasIsVerb = 1 << 8;
const saintWord = 1 << 9;
const notBesideAGivenName = 1 << 10;
const neverNameWord = 1 << 11;
const titleWord = 1 << 12;
// Looked up by the key without its full stop.
const dotlessBits = saintWord | titleWord;

// Every word of the lists with the bits of those it stands in: one lookup answers them all.
function bitsByWord(lists: ReadonlyArray<readonly [Iterable<string>, number]>): ReadonlyMap<string, number> {
  const bits = new Map<string, number>();
  for (const [list, bit] of lists) for (const word of list) bits.set(word, (bits.get(word) ?? 0) | bit);
  return bits;
}

const cueBitsByWord = bitsByWord([
  [cue.functionWords, functionWord],
  [cue.yesNoWords, yesNoWord],
  [cue.conjunctions, conjunction],
  [cue.relationWords, relationWord | notBesideAGivenName],
  [cue.greetings, greeting | notBesideAGivenName],
  [cue.surnameAfterWords, surnameAfterWord],
  [cue.placePrepositions, placePreposition],
  [cue.nameParticleWords, nameParticle],
  [cue.reportingVerbs, reportingOrHasIsVerb],
  [cue.hasIsVerbs, reportingOrHasIsVerb],
  [cue.saintWords, saintWord],
  [cue.calendarWords, notBesideAGivenName],
  [cue.signOffs, notBesideAGivenName],
  [[...cue.titles].filter((t) => !cue.surnameTitles.has(t)), notBesideAGivenName | titleWord],
  [cue.surnameTitles, titleWord],
  [cue.groupWords, notBesideAGivenName],
  [neverNameWords, neverNameWord],
]);

function cueBitsOf(key: string): number {
  const bits = cueBitsByWord.get(key) ?? 0;
  const dotless = withoutFullStop(key);
  const byDotless = dotless === key ? bits : (cueBitsByWord.get(dotless) ?? 0);
  return (bits & ~dotlessBits) | (byDotless & dotlessBits);
}

// What the pass asks about a spelling in the text's languages, each answer worked out once per
// spelling and only when asked: a text repeats most of its words, and each word is asked about
// many times.
class SpellingFacts {
  private given_?: boolean;
  private surname_?: boolean;
  private ambiguous_?: boolean;
  private common_?: boolean;
  private place_?: boolean;
  private publicEntity_?: boolean;
  private namePart_?: boolean;
  private letters_?: number;
  private neverAlone_?: boolean;
  private possessive_?: boolean;
  private keyIsLowerCase_?: boolean;
  private lowerCase_?: string;
  private phraseEnds_?: number;
  private endsLikeFieldLabel_?: boolean;
  private pairs_?: Map<SpellingFacts, boolean>;
  private cueBits_?: number;
  private opensPair_?: boolean;
  private closesPair_?: boolean;

  constructor(
    private readonly w: Word,
    private readonly languages: readonly string[],
    // The number of the key: spellings of one key (Anna, anna, Anna's) share it.
    readonly keyId: number,
  ) {}

  // Whether the key stands in the cue list of `bit`.
  is(bit: number): boolean {
    return ((this.cueBits_ ??= cueBitsOf(this.w.key)) & bit) !== 0;
  }
  get given(): boolean {
    return (this.given_ ??= isGivenName(this.w.text, this.languages));
  }
  get surname(): boolean {
    return (this.surname_ ??= isSurname(this.w.text, this.languages));
  }
  get ambiguous(): boolean {
    return (this.ambiguous_ ??= isAmbiguousName(this.w.text, this.languages));
  }
  get common(): boolean {
    return (this.common_ ??= isCommonWord(this.w.text, this.languages));
  }
  get place(): boolean {
    return (this.place_ ??= isPlace(this.w.text));
  }
  get publicEntity(): boolean {
    return (this.publicEntity_ ??= isPublicEntity(this.w.text));
  }
  // A digit, a cue word that is never a name, a public entity or an acronym.
  get neverAlone(): boolean {
    if (this.neverAlone_ === undefined) {
      const { text } = this.w;
      this.neverAlone_ =
        /\d/.test(text) ||
        this.is(neverNameWord) ||
        this.publicEntity ||
        (text.length <= 8 && /^\p{Lu}{2,4}$/u.test(text));
    }
    return this.neverAlone_;
  }
  // Two words joined by one blank may be a public entity only when the first may begin one or
  // the second names a winery.
  get opensPublicPair(): boolean {
    return (this.opensPair_ ??= beginsPublicPair(this.w.text));
  }
  get closesPublicPair(): boolean {
    return (this.closesPair_ ??= isWineryName(this.w.text));
  }
  get lowerCase(): string {
    return (this.lowerCase_ ??= this.w.text.toLowerCase());
  }
  // Whether the spelling in lower case ends with the last word of a field label.
  get endsLikeFieldLabel(): boolean {
    return (this.endsLikeFieldLabel_ ??= fieldLabelLastWords.some((last) => this.lowerCase.endsWith(last)));
  }
  // The phrase lists with a phrase that ends with the key.
  get phraseEnds(): number {
    return (this.phraseEnds_ ??= phraseEndBits.get(this.w.key) ?? 0);
  }
  get keyIsLowerCase(): boolean {
    return (this.keyIsLowerCase_ ??= this.w.key === this.lowerCase);
  }
  get possessive(): boolean {
    return (this.possessive_ ??= this.w.text.endsWith("'s") || this.w.text.endsWith('’s'));
  }
  get title(): boolean {
    return this.is(titleWord);
  }
  // Whether this word, a blank and the next word are a public entity; a text repeats its pairs.
  publicPairWith(next: SpellingFacts): boolean {
    if (!this.opensPublicPair && !next.closesPublicPair) return false;
    this.pairs_ ??= new Map();
    let answer = this.pairs_.get(next);
    if (answer === undefined) {
      answer = isPublicEntity(`${this.w.text} ${next.w.text}`);
      this.pairs_.set(next, answer);
    }
    return answer;
  }
  get letters(): number {
    return (this.letters_ ??= [...this.w.key].length);
  }
  // A word of the text's language that is no name: a frequent ordinary word (a German noun
  // among them) or a name the language also uses as a word.
  get ordinary(): boolean {
    return this.is(functionWord) || this.common || this.ambiguous;
  }
  // A short word the language also uses as an ordinary word.
  get commonShort(): boolean {
    return this.is(functionWord) || (this.w.key.length <= 3 && this.ambiguous);
  }
  // A capitalised word that may stand in a name beside a given name: no ordinary word, place,
  // public entity or calendar word.
  get namePart(): boolean {
    if (this.namePart_ === undefined) {
      this.namePart_ =
        this.w.capitalised &&
        this.letters >= 2 &&
        !this.ordinary &&
        !this.place &&
        !this.publicEntity &&
        !this.is(notBesideAGivenName);
    }
    return this.namePart_;
  }
}

function factsOf(ctx: PassContext, w: Word): SpellingFacts {
  let facts = ctx.spellings.get(w.text);
  if (!facts) {
    let keyId = ctx.keyIds.get(w.key);
    if (keyId === undefined) {
      keyId = ctx.keyIds.size;
      ctx.keyIds.set(w.key, keyId);
    }
    facts = new SpellingFacts(w, ctx.languages, keyId);
    ctx.spellings.set(w.text, facts);
  }
  return facts;
}

// The facts of the word at `i`, which the pass asks for every word and its neighbours.
function factsAt(ctx: PassContext, i: number): SpellingFacts {
  return (ctx.facts[i] ??= factsOf(ctx, ctx.words[i]));
}

// The left context of a word and its last one to four words, worked out once per word and
// only when asked: most words need neither.
function leftTails(ctx: PassContext, i: number): { left: string; tails: string[] } {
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
const isBlank = (c: number) => c === 32 || c === 9;

// Whether /\s/ matches the code unit; read back from every word, so no regular expression.
function isSpaceCode(c: number): boolean {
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
      (prev.start === from || isBlankOrBreak(text.charCodeAt(prev.start - 1)));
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

interface PhraseList {
  bit: number;
  phrases: ReadonlySet<string>;
  lastWords: ReadonlySet<string>;
  // The phrases of one to four words by their last word, each as its words from the last back:
  // the tails of the left context hold four words at most, one blank apart.
  byLastWord: ReadonlyMap<string, ReadonlyArray<readonly string[]>>;
}

function phraseList(list: readonly string[], bit: number): PhraseList {
  const byLastWord = new Map<string, string[][]>();
  for (const phrase of list) {
    const back = phrase.split(' ').reverse();
    if (back.length > 4 || back.some((w) => w === '' || /\s/.test(w))) continue;
    byLastWord.set(back[0], [...(byLastWord.get(back[0]) ?? []), back]);
  }
  return { bit, phrases: new Set(list), lastWords: new Set(list.map((p) => p.split(' ').pop()!)), byLastWord };
}

const strongNamingPhrases = phraseList(cue.strongNamingPhrases, 1 << 0);
const weakNamingPhrases = phraseList(cue.weakNamingPhrases, 1 << 1);
const requestVerbs = phraseList(cue.requestVerbs, 1 << 2);
const messageToPhrases = phraseList(cue.messageToPhrases, 1 << 3);
const eventCues = phraseList(cue.eventCues, 1 << 4);
const phraseEndBits = bitsByWord(
  [strongNamingPhrases, weakNamingPhrases, requestVerbs, messageToPhrases, eventCues].map(
    (list) => [list.lastWords, list.bit] as const,
  ),
);

// The plain ASCII characters of the phrases' last words, in either case: a token before a word
// that holds any other, such as a word and its comma, ends no phrase.
const phraseEndAscii = new Uint8Array(128);
for (const last of phraseEndBits.keys())
  for (const ch of last) {
    const c = ch.charCodeAt(0);
    if (c < 128) phraseEndAscii[c] = phraseEndAscii[ch.toUpperCase().charCodeAt(0)] = 1;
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
function endsWithPhrase(ctx: PassContext, i: number, list: PhraseList): boolean {
  if ((phraseEndsBefore(ctx, i) & list.bit) === 0) return false;
  return phraseInWordsBefore(ctx, i, list) ?? leftTails(ctx, i).tails.some((t) => list.phrases.has(t));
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
  if (start > from && !isSpaceCode(text.charCodeAt(start - 1))) return undefined;
  return factsAt(ctx, j).lowerCase;
}

// Whether text[from, to) is one or more characters that /\s/ matches.
function spacesOnly(text: string, from: number, to: number): boolean {
  if (to <= from) return false;
  for (let j = from; j < to; j++) if (!isSpaceCode(text.charCodeAt(j))) return false;
  return true;
}

const fieldLabelSet = new Set(cue.fieldLabels);
const fieldLabelLastWords = [...new Set(cue.fieldLabels.map((label) => label.split(' ').pop()!))];

// Whether a field label may end before the colon that precedes word `i`. When only blanks and
// the colon follow the word before, the label's last word ends that word (in lower case), so a
// word that ends no such word is turned away without its left context.
function mayFollowFieldLabel(ctx: PassContext, i: number): boolean {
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
function endsWithFieldLabel(left: string): boolean {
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

const between = (ctx: PassContext, a: Word, b: Word) => ctx.text.slice(a.end, b.start);
// Asked for nearly every pair of words, so read in place rather than cut out.
function joinedByBlank(ctx: PassContext, a: Word, b: Word): boolean {
  return blanksOnly(ctx.text, a.end, b.start);
}

// Whether text[from, to) is one or more blanks, as /^[ \t]+$/ would say of the slice.
function blanksOnly(text: string, from: number, to: number): boolean {
  if (to <= from) return false;
  for (let j = from; j < to; j++) if (!isBlank(text.charCodeAt(j))) return false;
  return true;
}

// Whether a comma and one or more blanks, and nothing else, stand between two words.
const commaThenBlanks = (ctx: PassContext, a: Word, b: Word) =>
  ctx.text.charCodeAt(a.end) === 44 && blanksOnly(ctx.text, a.end + 1, b.start);
// Only a bounded stretch before a word is read, so a long text costs linear time.
const before = (ctx: PassContext, at: number, span = 80) => {
  const from = Math.max(0, at - span);
  return { head: from === 0, text: ctx.text.slice(from, at) };
};
// Whether the word opens the text or a sentence: within the eight characters before it, only
// blanks after the text's start, a line break, or a full stop, "!" or "?" and blanks.
function sentenceStart(ctx: PassContext, w: Word): boolean {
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

// Asked for every word, so the full stop is cut without a regular expression.
const withoutFullStop = (key: string) => (key.endsWith('.') ? key.slice(0, -1) : key);

const mayBeNamePartAt = (ctx: PassContext, i: number): boolean => !!ctx.words[i] && factsAt(ctx, i).namePart;

// Whether each word can never be a name, worked out for a word when first asked.
function neverNames(ctx: PassContext): (i: number) => boolean {
  // 0 while not asked, else 1 for no and 2 for yes.
  const known = new Uint8Array(ctx.words.length);
  return (i) => {
    if (known[i] === 0) known[i] = neverName(ctx, i) ? 2 : 1;
    return known[i] === 2;
  };
}

// Possessives that are no other cue word: some are given names too (Mia, Min).
const possessivesOnly: ReadonlySet<string> = new Set(
  [...cue.possessives].filter((p) => !neverNameWordsBut(cue.possessives).has(p)),
);

function neverNameWordsBut(list: ReadonlySet<string>): ReadonlySet<string> {
  const others = [
    cue.calendarWords,
    cue.assistantNames,
    cue.relationWords,
    cue.titles,
    cue.greetings,
    cue.signOffs,
    cue.groupWords,
  ];
  return new Set(others.filter((set) => set !== list).flatMap((set) => [...set]));
}

// A capitalised possessive that is a given name is the name inside a sentence, or before a
// capitalised word (Ich habe Mia gesehen, Viele Grüße / Mia Neumann), not at a sentence start
// before a word (Mia madre arriva).
function possessiveAsName(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  if (!w.capitalised || !possessivesOnly.has(w.key) || !factsAt(ctx, i).given) return false;
  const next = ctx.words[i + 1];
  return !sentenceStart(ctx, w) || (!!next && next.capitalised && joinedByBlank(ctx, w, next));
}

function neverName(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  if (w.elided) return true;
  const facts = factsAt(ctx, i);
  if (facts.neverAlone && !possessiveAsName(ctx, i)) return true;
  const next = ctx.words[i + 1];
  if (next && joinedByBlank(ctx, w, next) && facts.publicPairWith(factsAt(ctx, i + 1))) return true;
  const prev = ctx.words[i - 1];
  return !!prev && factsAt(ctx, i - 1).is(saintWord) && joinedByBlank(ctx, prev, w);
}

const greetingAfter = /^[ \t]*(?:\p{Lu}[\p{L}'’-]*[ \t]*){0,2}(?:[,!:]|\r?\n|$)/u;

// Titles written with an inner full stop, which the word split cuts in two (sig.ra, dott.ssa).
const dottedTitle = /(?:^|[^\p{L}])(?:sig\.ra|sig\.na|dott\.ssa|dr\.ssa|prof\.ssa|avv\.to|sr\.ª|sra\.ª)[ \t]+$/iu;

// Whether a dotted title may stand in the twelve characters before `at`: blanks right before,
// after the last letter of one (a, o or ª), and a full stop further back.
function mayFollowDottedTitle(text: string, at: number): boolean {
  const from = Math.max(0, at - 12);
  let j = at;
  while (j > from && isBlank(text.charCodeAt(j - 1))) j--;
  if (j === at || j === from) return false;
  const last = text.charCodeAt(j - 1);
  if (last !== 97 && last !== 65 && last !== 111 && last !== 79 && last !== 0xaa) return false;
  for (let k = j - 2; k >= from; k--) if (text.charCodeAt(k) === 46) return true;
  return false;
}

// The code of the last character before `at` that is no blank, looking back at most four
// characters; -1 when there are only blanks.
function markBefore(text: string, at: number): number {
  for (let j = at - 1; j >= Math.max(0, at - 4); j--) {
    const c = text.charCodeAt(j);
    if (!isBlank(c)) return c;
  }
  return -1;
}

const newlineCode = 10;
const colonCode = 58;
// - – — / ~
const isDashCode = (c: number) => c === 45 || c === 0x2013 || c === 0x2014 || c === 47 || c === 126;

// After a title, a word in lower case is no name when it is a function word, a verb or another
// ordinary word that is no name: the doctor said, the nurse came.
function mayFollowTitle(ctx: PassContext, i: number): boolean {
  if (ctx.words[i].capitalised) return true;
  const facts = factsAt(ctx, i);
  if (facts.is(functionWord | reportingOrHasIsVerb)) return false;
  return !facts.common || facts.given || facts.surname;
}

// The strong cue that marks the word: a title, a field label or a naming phrase before it, or
// another cue, which counts only for a capitalised word or a given name and is looked for there.
function strongCue(ctx: PassContext, i: number): 'title' | 'label' | 'naming' | 'other' | undefined {
  const w = ctx.words[i];
  const prev = ctx.words[i - 1];
  // The French M. is a title only as written, capital and full stop.
  const lone = prev?.key === 'm' && !(prev.text === 'M' && ctx.text[prev.end] === '.');
  if (prev && !lone && factsAt(ctx, i - 1).title && mayFollowTitle(ctx, i)) {
    const abbreviated = ctx.text.charCodeAt(prev.end) === 46;
    if (
      blanksOnly(ctx.text, abbreviated ? prev.end + 1 : prev.end, w.start) &&
      (!abbreviated || !factsAt(ctx, i).commonShort)
    )
      return 'title';
  }
  if (
    mayFollowDottedTitle(ctx.text, w.start) &&
    dottedTitle.test(ctx.text.slice(Math.max(0, w.start - 12), w.start)) &&
    !factsAt(ctx, i).commonShort
  )
    return 'title';
  const mark = markBefore(ctx.text, w.start);
  if (mark === colonCode && mayFollowFieldLabel(ctx, i) && endsWithFieldLabel(leftTails(ctx, i).left)) return 'label';
  if (endsWithPhrase(ctx, i, strongNamingPhrases)) return 'naming';
  if (!w.capitalised && !factsAt(ctx, i).given) return undefined;
  // A line of a dash alone ends with the dash, a sign-off line with its line break.
  const afterDash = mark < 0 || isDashCode(mark);
  const afterLine = mark < 0 || mark === newlineCode;
  if (afterDash || afterLine) {
    const b = before(ctx, w.start);
    const lineBefore = b.head ? `\n${b.text}` : b.text;
    if (
      afterDash &&
      /\n[ \t]*[-–—/~][ \t]*$/.test(lineBefore) &&
      /^[ \t]*(?:\r?\n|$)/.test(ctx.text.slice(w.end, w.end + 8))
    )
      return 'other';
    const signOffLine = afterLine ? /\n[ \t]*([\p{L} ]{2,30})[,!.]?[ \t]*\r?\n[ \t]*$/u.exec(lineBefore) : null;
    if (
      signOffLine &&
      signOffLine[1].split(/\s+/).length <= 4 &&
      signOffLine[1]
        .toLowerCase()
        .split(/\s+/)
        .some((s) => cue.signOffs.has(s))
    )
      return 'other';
  }
  if (prev && factsAt(ctx, i - 1).is(greeting) && joinedByBlank(ctx, prev, w) && sentenceStart(ctx, prev)) {
    if (!ctx.billText() && greetingAfter.test(ctx.text.slice(w.end))) return 'other';
  }
  if (prev && factsAt(ctx, i - 1).is(relationWord) && joinedByBlank(ctx, prev, w)) return 'other';
  const before2 = ctx.words[i - 2];
  if (prev && before2 && factsAt(ctx, i - 2).is(relationWord) && /^(?:of|de|di|da|do|van|von|av|af|z)$/.test(prev.key))
    return 'other';
  const charAfter = ctx.text[w.end];
  // A comma after the word stands where a possessive ending would.
  if (charAfter === ',') {
    const after = ctx.text.slice(w.end, w.end + 40).toLowerCase();
    const rel = /^,[ \t]+(?:(?:the|a|an)[ \t]+)?(?:\p{L}+[ \t]+)?(\p{L}+)/u.exec(after);
    return rel && cue.relationWords.has(rel[1]) ? 'other' : undefined;
  }
  if (charAfter !== "'" && charAfter !== '’' && !factsAt(ctx, i).possessive) return undefined;
  const poss = /^(?:['’]s)?[ \t]+(\p{L}+)/u.exec(ctx.text.slice(w.end, w.end + 30));
  if (poss && /['’]s$/.test(w.text + ctx.text.slice(w.end, w.end + 2)) && cue.relationWords.has(poss[1].toLowerCase()))
    return 'other';
  return undefined;
}

function nextIsReporting(ctx: PassContext, i: number): boolean {
  const next = ctx.words[i + 1];
  return !!next && joinedByBlank(ctx, ctx.words[i], next) && cue.isPersonVerbIn(next.key, ctx.languages);
}

const amountTo = /\d[\d.,]*\s*(?:€|\$|£|kr|zł|eur|usd)?\s+(?:to|an|à|a|aan|till|til|dla)\s$/u;
const toBefore = /(?:to|an|à|a|aan|till|til|dla)\s+$/iu;

// An amount and "to" right before the word (50 € an Jonas). The left context is built only when
// the last letter of such a "to" and a digit stand before it, so most words cost a short scan.
function amountBefore(ctx: PassContext, i: number): boolean {
  const { start } = ctx.words[i];
  const from = Math.max(0, start - 48);
  if (!mayFollowTo(ctx.text, from, start) || !hasAsciiDigit(ctx.text, from, start)) return false;
  return toBefore.test(ctx.text.slice(from, start)) && amountTo.test(leftTails(ctx, i).left);
}

// Whether text[from, to) may end with one of the words of `toBefore` and blanks: its last
// letter (o, n, a, à or l, in either case) right before them.
function mayFollowTo(text: string, from: number, to: number): boolean {
  let j = to;
  while (j > from && isSpaceCode(text.charCodeAt(j - 1))) j--;
  if (j === to || j === from) return false;
  const c = text.charCodeAt(j - 1) | 0x20;
  return c === 111 || c === 110 || c === 97 || c === 0xe0 || c === 108;
}

function weakCueBefore(ctx: PassContext, i: number): boolean {
  return (
    endsWithPhrase(ctx, i, requestVerbs) ||
    endsWithPhrase(ctx, i, messageToPhrases) ||
    endsWithPhrase(ctx, i, eventCues) ||
    amountBefore(ctx, i)
  );
}

// The word follows "with", "mit", "from" and their like, which a person's name often follows.
function afterPersonWord(ctx: PassContext, i: number): boolean {
  const prev = ctx.words[i - 1];
  return !!prev && factsAt(ctx, i - 1).is(surnameAfterWord) && joinedByBlank(ctx, prev, ctx.words[i]);
}

// German puts the person first after the verb and its subject, before the thing given:
// "Kannst du Ottilie die Unterlagen schicken?" A bare noun never stands there.
const objectAfter =
  /^(?:der|die|das|den|dem|des|ein|eine|einen|einem|meine?[mn]?|deine?[mn]?|eure[mn]?|euer|unsere?[mn]?|ihre?[mn]?|seine?[mn]?)$/;
function germanPersonSlot(ctx: PassContext, i: number): boolean {
  if (!ctx.german || i < 2) return false;
  const [verb, subject, w, next] = ctx.words.slice(i - 2, i + 2);
  return (
    !!next &&
    /^(?:du|sie|ihr)$/.test(subject.key) &&
    joinedByBlank(ctx, verb, subject) &&
    joinedByBlank(ctx, subject, w) &&
    joinedByBlank(ctx, w, next) &&
    objectAfter.test(next.key) &&
    !factsAt(ctx, i).ordinary
  );
}

function birthdayAfter(ctx: PassContext, w: Word): boolean {
  const c = ctx.text.charCodeAt(w.end);
  if (c !== 39 && c !== 0x2019) return false;
  return /^['’]s[ \t]+(?:birthday|bday)/i.test(ctx.text.slice(w.end, w.end + 16));
}

function weakSignal(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  const prev = ctx.words[i - 1];
  const facts = factsAt(ctx, i);
  const given = facts.given;
  // Every signal below for a word that is no given name needs a capital, or lower case in
  // casual text: most words of a text stop here, before any cue is looked for.
  if (!given && !w.capitalised && !(ctx.casual && w.lower)) return false;
  if (!given) {
    const cued = weakCueBefore(ctx, i) || birthdayAfter(ctx, w) || germanPersonSlot(ctx, i);
    // German writes every noun with a capital, so there a cued word must be no ordinary word.
    const shapeOk =
      (w.capitalised && !ctx.german) ||
      (ctx.casual && w.lower) ||
      (w.capitalised && ctx.german && (facts.surname || !facts.ordinary));
    if (cued && shapeOk && facts.letters >= 3 && !facts.place && !facts.commonShort && !facts.ambiguous) return true;
    const afterPerson = afterPersonWord(ctx, i);
    if (w.capitalised && facts.surname && prev && (cued || afterPerson)) return !facts.place;
    // Two unknown capitalised words after "with", "mit", "from" ... are a first and last name,
    // and so are a word and a surname behind its particles (avec Dosty de la Lambert).
    const next = ctx.words[i + 1];
    return (
      afterPerson &&
      facts.letters >= 3 &&
      facts.namePart &&
      !!next &&
      joinedByBlank(ctx, w, next) &&
      (mayBeNamePartAt(ctx, i + 1) || surnameBehindParticles(ctx, i + 1))
    );
  }
  const ambiguous = facts.ambiguous;
  if (facts.letters < 3 || facts.is(functionWord)) return false;
  const prepBefore = prev && factsAt(ctx, i - 1).is(placePreposition) && joinedByBlank(ctx, prev, w);
  if (prepBefore && facts.place) return false;
  const anyCue =
    (prev && factsAt(ctx, i - 1).is(relationWord | greeting)) ||
    weakCueBefore(ctx, i) ||
    endsWithPhrase(ctx, i, weakNamingPhrases) ||
    endsWithPhrase(ctx, i, strongNamingPhrases) ||
    nextIsReporting(ctx, i);
  if (!anyCue && facts.place && amongPlaces(ctx, i)) return false;
  if (!ambiguous) {
    if (w.capitalised) return true;
    return w.lower && (ctx.casual || !!anyCue);
  }
  // An ambiguous name in lower case is the ordinary word unless the text is casual chat.
  if (w.lower && !ctx.casual) return false;
  if (anyCue) return true;
  if (prev && factsAt(ctx, i - 1).is(conjunction) && joinedByBlank(ctx, prev, w)) return w.capitalised;
  const next = ctx.words[i + 1];
  // Joined by "and" to a word that can only be a name (Mads og Azelice), it is the name too;
  // not in German, where the capital of a rare noun (Rose und Nelke) says nothing.
  const partner = ctx.words[i + 2];
  if (
    !ctx.german &&
    w.capitalised &&
    next &&
    partner &&
    factsAt(ctx, i + 1).is(conjunction) &&
    joinedByBlank(ctx, w, next) &&
    joinedByBlank(ctx, next, partner) &&
    mayBeNamePartAt(ctx, i + 2)
  )
    return true;
  if (w.capitalised && next && joinedByBlank(ctx, w, next) && next.capitalised && factsAt(ctx, i + 1).surname)
    return true;
  if (w.capitalised && prev && commaThenBlanks(ctx, prev, w) && factsAt(ctx, i - 1).surname) return true;
  if (ctx.german) {
    // A German noun that is also a name (die Tore) is the noun: an article or a capital is no cue.
    if (facts.common) return false;
    if (prev && /^(?:der|die|dem|den)$/.test(prev.key)) return true;
    return w.capitalised && !sentenceStart(ctx, w);
  }
  if (w.capitalised && !sentenceStart(ctx, w)) {
    if (prev && /^(?:of|di|de|d|von|van|av|af)$/.test(prev.key)) return true;
    if (/^(?:will|may|can)$/.test(w.key) && next && /^(?:you|we|i|they|he|she|it|not|be)$/.test(next.key)) return false;
    return !!next && !factsAt(ctx, i + 1).is(functionWord);
  }
  return false;
}

// Words that run a list on beside its commas and joins ("Porto, Coimbra, then Seville").
const listSteps = new Set(['then', 'dann', 'puis', 'luego', 'poi', 'depois', 'daarna', 'sedan', 'så', 'potem']);
const listGap = /^(?:[ \t]*,[ \t]*|[ \t]+)$/;

// A name that is also a place, in a list of capitalised items where some item is only a place
// and none is only a given name, is the place: "Lisbon, Porto, then Seville and Granada".
function amongPlaces(ctx: PassContext, i: number): boolean {
  let place = false;
  for (const step of [-1, 1]) {
    let at = i;
    for (let items = 0; items < 6;) {
      const next = at + step;
      const [a, b] = step < 0 ? [ctx.words[next], ctx.words[at]] : [ctx.words[at], ctx.words[next]];
      if (!a || !b || !listGap.test(between(ctx, a, b))) break;
      at = next;
      const item = ctx.words[at];
      if (factsAt(ctx, at).is(conjunction) || listSteps.has(item.key)) continue;
      if (!item.capitalised) break;
      const { given, place: isPlaceWord } = factsAt(ctx, at);
      if (given && !isPlaceWord) return false;
      place ||= isPlaceWord && !given;
      items++;
    }
  }
  return place;
}

function leadingLowerName(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  if (!w.lower || !ctx.casual || !factsAt(ctx, i).given) return false;
  const first =
    i === 0 ||
    (i === 1 &&
      ctx.words[0].start === 0 &&
      /^(?:a|o|la|il|el|lo|der|die)$/.test(ctx.words[0].key) &&
      !ctx.languages.includes('en'));
  if (!first || (i === 0 && w.start > 2)) return false;
  const next = ctx.words[i + 1];
  return !!next && /^(?:skal|ska|vil|kan|må|måste|har|hat|ist|is|er|är|var|was|will|wird|muss)$/.test(next.key)
    ? true
    : nextIsReporting(ctx, i);
}

export function dictionaryNamePass(text: string): Finding[] {
  if (text.length > dictionaryPassLimit) return [];
  const words = splitWords(text);
  if (words.length === 0) return [];
  const languages = cueLanguages(text);
  let billText: boolean | undefined;
  const ctx = passContext(text, words, languages, {
    german: languages.length === 1 && languages[0] === 'de',
    casual: isCasual(text),
    billText: () => (billText ??= cue.billWords.test(text)),
  });
  const marked = new Uint8Array(words.length);
  const strong = new Uint8Array(words.length);
  const skip = neverNames(ctx);
  for (let i = 0; i < words.length; i++) {
    const w = words[i];
    if (w.elided) continue;
    // The words that can never be a name are known for the cues a step finds: most words have
    // none. An elided article and a cue word are turned away at once.
    const facts = factsAt(ctx, i);
    if (facts.is(neverNameWord) && !possessiveAsName(ctx, i)) continue;
    // A function word is never marked by a strong cue, so its cues are not looked for.
    const s = facts.is(functionWord | yesNoWord) ? undefined : strongCue(ctx, i);
    if (s) {
      const placeOk = s === 'title' || s === 'label' || s === 'naming' || !facts.place;
      const shapeOk = s !== 'other' || w.capitalised || facts.given;
      if (placeOk && shapeOk) {
        if (!skip(i)) {
          marked[i] = 1;
          strong[i] = 1;
        }
        continue;
      }
    }
    if (endsInSBeforeCapital(ctx, i)) continue;
    if ((weakSignal(ctx, i) || leadingLowerName(ctx, i)) && !skip(i)) marked[i] = 1;
  }
  // A name joined by "and" to a marked given name is a name too: a given name, or a capitalised
  // word that is no ordinary word of the language (Przemek i Kasia).
  const joinable = (a: number, b: number) =>
    factsAt(ctx, b).given
      ? !factsAt(ctx, b).is(functionWord)
      : factsAt(ctx, a).given && factsAt(ctx, b).letters >= 3 && factsAt(ctx, b).namePart;
  // Only the conjunctions are visited, found once for both sweeps.
  const joins: number[] = [];
  for (let i = 1; i + 1 < words.length; i++) if (factsAt(ctx, i).is(conjunction)) joins.push(i);
  const join = (a: number, b: number) => {
    if (marked[a] && !marked[b] && !skip(b) && joinable(a, b)) marked[b] = 1;
  };
  for (let sweep = 0; sweep < 2; sweep++) {
    for (const i of joins) {
      join(i - 1, i + 1);
      join(i + 1, i - 1);
    }
  }
  // Every other occurrence of a marked word is marked too; a lower-case word marked by a cue
  // counts in lower case, so the same text scrubbed again finds nothing new. A word the text also
  // writes as an ordinary word, or an ordinary word of its language, is not copied: one weak
  // mark must not spread through a long text.
  // Asked for every word, so kept by the key's number: unmarked, marked with a capital alone, or
  // marked in lower case.
  const keyOf = new Int32Array(words.length);
  for (let i = 0; i < words.length; i++) keyOf[i] = factsAt(ctx, i).keyId;
  const markedKeys = new Uint8Array(ctx.keyIds.size);
  for (let i = 0; i < words.length; i++)
    if (marked[i] && markedKeys[keyOf[i]] !== markedInLowerCase)
      markedKeys[keyOf[i]] = words[i].lower ? markedInLowerCase : markedWithCapital;
  // Only a key marked with a capital alone asks whether the text writes it in lower case.
  const writtenLower = new Uint8Array(markedKeys.length);
  for (let i = 0; i < words.length; i++)
    if (words[i].lower && !marked[i] && markedKeys[keyOf[i]] === markedWithCapital) writtenLower[keyOf[i]] = 1;
  for (let i = 0; i < words.length; i++) {
    const mark = markedKeys[keyOf[i]];
    if (marked[i] || mark === 0 || skip(i)) continue;
    if (mark === markedWithCapital && (writtenLower[keyOf[i]] === 1 || factsAt(ctx, i).ordinary)) continue;
    if (words[i].capitalised || mark === markedInLowerCase || factsAt(ctx, i).given) marked[i] = 1;
  }
  return runsOf(ctx, marked, strong, skip);
}

const markedWithCapital = 1;
const markedInLowerCase = 2;

function endsInSBeforeCapital(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  const next = ctx.words[i + 1];
  // Asked for every word that reaches the weak signals, so its last letter is read by code.
  return (
    w.key.charCodeAt(w.key.length - 1) === 115 &&
    !!next &&
    next.capitalised &&
    joinedByBlank(ctx, w, next) &&
    !factsAt(ctx, i).given &&
    !factsAt(ctx, i + 1).surname
  );
}

// A surname written first: a capitalised word, a comma and a given name (Forsberg, Saga).
function surnameBefore(ctx: PassContext, i: number, skip: (i: number) => boolean): boolean {
  const w = ctx.words[i];
  const prev = ctx.words[i - 1];
  if (!prev || skip(i - 1) || !factsAt(ctx, i).given) return false;
  const before = factsAt(ctx, i - 1);
  if (before.given && !before.surname) return false;
  if (!commaThenBlanks(ctx, prev, w)) return false;
  return before.surname || before.namePart;
}

const sentenceOpening = /(?:^|[.!?]\s+|\n\s*)(\p{L})/gu;

// Casual text opens its first sentence, or most of them, in lower case. The openings are
// counted, not gathered.
function isCasual(text: string): boolean {
  let starts = 0;
  let capitals = 0;
  sentenceOpening.lastIndex = 0;
  for (let m = sentenceOpening.exec(text); m; m = sentenceOpening.exec(text)) {
    const c = m[1];
    const capital = c !== c.toLowerCase();
    if (starts === 0 && !capital) return true;
    starts++;
    if (capital) capitals++;
  }
  return starts === 0 || capitals < starts / 2;
}

// Particles that are also articles: alone before a capitalised word they make no surname of it.
const articleParticles = new Set(['der', 'den', 'dem', 'die', 'das', 'le', 'la', 'los', 'las', 't']);

// What may stand between a particle and the next word of a name: a blank, the apostrophe of
// van 't, nothing after d'.
function particleGap(ctx: PassContext, a: Word, b: Word): boolean {
  const gap = between(ctx, a, b);
  if (gap === ' ' || gap === '\t') return true;
  if (gap === '') return a.key === "d'" || a.key === 'd’';
  return b.key === 't' && (gap === " '" || gap === ' ’');
}

// Whether the particles from word `j` on (van 't, von der, de los, af, d') lead to a capitalised
// word of the name.
function particlesBeforeName(ctx: PassContext, j: number): boolean {
  return nameAfterParticles(ctx, j) >= 0;
}

// The index of the capitalised word the particles from word `j` on lead to, or -1.
function nameAfterParticles(ctx: PassContext, j: number): number {
  for (let k = j; k < ctx.words.length && k < j + 3 && factsAt(ctx, k).is(nameParticle); k++) {
    const next = ctx.words[k + 1];
    if (!next || !particleGap(ctx, ctx.words[k], next)) return -1;
    if (next.capitalised) return k + 1;
  }
  return -1;
}

// Whether the words from `j` on are particles and a word that may be a surname (de la Lambert;
// not du Louvre, del Sol).
function surnameBehindParticles(ctx: PassContext, j: number): boolean {
  if (articleParticles.has(ctx.words[j].key)) return false;
  const k = nameAfterParticles(ctx, j);
  if (k < 0) return false;
  // A surname that is a given name elsewhere (Lambert) or a word too (zu Richter) is still the
  // surname here.
  const facts = factsAt(ctx, k);
  return facts.letters >= 2 && !facts.place && !facts.publicEntity && !facts.is(notBesideAGivenName);
}

// Where a run that begins at word `i` starts: at the capitalised word before its particles
// (Halszka von der Klein) when that word may be part of a name, else at the word. Before a
// given name the particle is a preposition (Effi Briest von Theodor Fontane).
function givenBeforeParticles(ctx: PassContext, i: number, skip: (i: number) => boolean): number {
  const { words } = ctx;
  if (factsAt(ctx, i).given && !factsAt(ctx, i).surname) return words[i].start;
  let k = i - 1;
  while (k >= 0 && k > i - 4 && factsAt(ctx, k).is(nameParticle) && particleGap(ctx, words[k], words[k + 1])) k--;
  if (k === i - 1 || k < 0 || words[k + 1].key === 't') return words[i].start;
  return joinedByBlank(ctx, words[k], words[k + 1]) && !skip(k) && factsAt(ctx, k).namePart
    ? words[k].start
    : words[i].start;
}

function runsOf(ctx: PassContext, marked: Uint8Array, strong: Uint8Array, skip: (i: number) => boolean): Finding[] {
  const out: Finding[] = [];
  const { words, text } = ctx;
  let i = 0;
  while (i < words.length) {
    // A surname written before its given name joins the given name's run.
    if (!marked[i] || (marked[i + 1] && surnameBefore(ctx, i + 1, skip))) {
      i++;
      continue;
    }
    let last = i;
    let added = 0;
    let j = i + 1;
    let afterParticle = false;
    let chainOpener = '';
    while (j < words.length && added < 4) {
      const w = words[j];
      const joined = afterParticle ? particleGap(ctx, words[j - 1], w) : joinedByBlank(ctx, words[j - 1], w);
      const particle: boolean = (afterParticle || w.key !== 't') && particlesBeforeName(ctx, j);
      // An elided word is never a name alone, but d' inside one is its particle.
      if (!joined || (skip(j) && !(particle && w.elided))) break;
      const facts = factsAt(ctx, j);
      const surname = facts.surname && !facts.ambiguous;
      const followsParticle = afterParticle && !articleParticles.has(chainOpener);
      if (particle && !afterParticle) chainOpener = w.key;
      afterParticle = particle;
      let extends_ = false;
      if (words[i].lower) extends_ = surname;
      // A name begun with a capital goes on in lower case only through its particles.
      else if (!w.capitalised && !particle) extends_ = false;
      else if (marked[j] || surname) extends_ = true;
      else if (particle) extends_ = true;
      // The capitalised word after a particle is the surname, even where it is also a word;
      // not after an article alone (Wiebke Sonnleitner den Vertrag).
      else if (followsParticle) extends_ = w.capitalised && !facts.publicEntity;
      else if (w.capitalised && !facts.publicEntity && !facts.is(reportingOrHasIsVerb))
        extends_ =
          !ctx.german ||
          strong[i] === 1 ||
          facts.given ||
          // A capitalised word right after a found name or a given name is its surname unless it
          // is a word of the language (German nouns are capitalised too).
          ((j === i + 1 || factsAt(ctx, last).given) && facts.namePart);
      if (!extends_) break;
      if (!particle) last = j;
      added++;
      j++;
    }
    const start = surnameBefore(ctx, i, skip) ? words[i - 1].start : givenBeforeParticles(ctx, i, skip);
    const end = words[last].end;
    const surface = text.slice(start, end);
    if (!isPublicEntity(surface) || hasDictionarySurnamesAfterGivenName(surface)) {
      const f = finding(text, start, end, strong[i] ? 0.86 : 0.8);
      if (strong[i]) f.strength = 'strong';
      out.push(f);
    }
    i = last + 1;
  }
  return out;
}

// A name found by any source takes the surname written right before it with a comma (Okonkwo,
// Emeka) or right after it, when that word may be part of a name: otherwise the surname leaks.
export function withAdjoiningSurnames(text: string, findings: readonly Finding[]): Finding[] {
  const names = findings.filter((f) => f.type === 'PERSON_NAME' && f.source !== 'custom' && f.source !== 'vault');
  if (names.length === 0) return [...findings];
  const words = splitWords(text);
  const ctx = passContext(text, words, cueLanguages(text), {
    german: false,
    casual: false,
    billText: () => false,
  });
  const taken = (s: number, e: number, self: Finding) => findings.some((o) => o !== self && o.start < e && s < o.end);
  // Looked up per finding, so by set and by binary search over the words.
  const isName = new Set(names);
  return findings.map((f) => {
    if (!isName.has(f)) return f;
    const at = wordStartingAt(words, f.start);
    if (at < 0) return f;
    const prev = words[at - 1];
    // Most names have no comma before them: that is asked first.
    if (
      prev &&
      commaThenBlanks(ctx, prev, words[at]) &&
      !/\s/.test(f.original.trim()) &&
      factsAt(ctx, at - 1).namePart &&
      !taken(prev.start, f.start, f)
    )
      return { ...f, start: prev.start, original: text.slice(prev.start, f.end) };
    return f;
  });
}

// ---------------------------------------------------------------- self-introductions

interface IntroRow {
  kind: 'self' | 'title' | 'salutation' | 'label';
  re: RegExp;
  words: number;
  shape: 'capitalised' | 'caseless' | 'either';
}

const caselessName = String.raw`[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}\p{sc=Hangul}\p{sc=Arabic}\p{sc=Hebrew}\p{sc=Devanagari}\p{M}・ー-]`;

const introRows: IntroRow[] = [
  {
    kind: 'self',
    re: /(?:меня зовут|мене звати|με λένε|το όνομά μου είναι|nazywam się|mam na imię|jmenuji se|benim adım|adım|tên tôi là|tôi tên là)\s+/giu,
    words: 3,
    shape: 'capitalised',
  },
  { kind: 'self', re: /(?:اسمي|שמי|קוראים לי|मेरा नाम)\s+/gu, words: 3, shape: 'caseless' },
  { kind: 'self', re: /(?:我叫|我的名字是|我是|私の名前は|わたしは|僕は)/gu, words: 1, shape: 'caseless' },
  { kind: 'self', re: /(?:제 이름은|저는|나는)\s*/gu, words: 1, shape: 'caseless' },
  {
    kind: 'title',
    re: /(?:господин|госпожа|доктор|профессор|г-н|г-жа|κύριος|κυρία|κ\.|δρ\.?)\s+/giu,
    words: 3,
    shape: 'capitalised',
  },
  { kind: 'title', re: /(?:السيد|السيدة|الدكتور|מר|גברת|ד"ר|श्री|श्रीमती|डॉ\.?)\s+/gu, words: 2, shape: 'caseless' },
  {
    kind: 'salutation',
    re: /(?:^|\n)[ \t]*(?:здравствуйте|привет|добрый день|вітаю|привіт|γεια σου|αγαπητέ|αγαπητή|dzień dobry|cześć|ahoj|dobrý den|merhaba|sayın|xin chào|chào)[ \t]*,?[ \t]+/giu,
    words: 2,
    shape: 'capitalised',
  },
  {
    kind: 'label',
    re: /(?:^|\n)[ \t]*(?:full name|name|nom|nombre|nome|naam|姓名|名前|氏名|이름|الاسم|שם|नाम|имя|фио|imię i nazwisko|jméno|ad soyad|họ tên|όνομα)[ \t]*[:：][ \t]*/giu,
    words: 4,
    shape: 'either',
  },
];

// A pattern with `needs` finds nothing in a text that holds none of those strings; it is not
// tried there, as it would be at every blank of the text.
const suffixPatterns: Array<{ re: RegExp; kind: IntroRow['kind']; needs?: readonly string[] }> = [
  {
    re: /([\p{sc=Han}]{1,8}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=さん|様|さま|くん|ちゃん|氏)/gu,
    kind: 'title',
  },
  {
    re: /([\p{sc=Han}]{1,3}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=先生|女士|小姐|老师|老師|教授)/gu,
    kind: 'title',
  },
  {
    re: /([\p{sc=Han}]{1,8}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=と申します|といいます|と言います)/gu,
    kind: 'self',
  },
  { re: /([\p{sc=Hangul}]{2,4})(?=\s?씨)/gu, kind: 'title' },
  {
    re: /(?:^|[\s,])((?:\p{Lu}[\p{Ll}çğıöşü]+)(?:[ \t]+\p{Lu}[\p{Ll}çğıöşü]+)?)(?=[ \t]+(?:Bey|Hanım|Beyefendi|Hanımefendi)\b)/gu,
    kind: 'title',
    needs: ['Bey', 'Hanım'],
  },
  {
    re: /(?:שלום|היי|مرحبا|مرحباً|أهلا|أهلاً|नमस्ते|नमस्कार)[ \t]+([^\s,.!?:]+(?:[ \t]+[^\s,.!?:]+)?)(?=[ \t]*(?:[,.!?:]|\r?\n|$))/gu,
    kind: 'salutation',
  },
];

const notCaselessNames = new Set([
  '子',
  '小',
  '大',
  '方',
  '家族',
  '先生',
  '老师',
  '医生',
  '学生',
  '妈妈',
  '爸爸',
  '我',
  '你',
  '他',
  '她',
  '私',
  '彼',
  '彼女',
  '今日',
  '明日',
]);

const confidenceOf = { self: 0.93, title: 0.86, salutation: 0.86, label: 0.9 } as const;
const sourceOf = (kind: IntroRow['kind']): Finding['source'] => (kind === 'self' ? 'self' : 'cue');

// The expression that reads a name after a row's cue, built once per shape and length.
const nameAfterRes = new Map<string, RegExp>();
function nameAfterRe(row: IntroRow): RegExp {
  const id = `${row.shape}:${row.words}`;
  let re = nameAfterRes.get(id);
  if (!re) {
    const name =
      row.shape === 'caseless'
        ? `${caselessName}+`
        : row.shape === 'capitalised'
          ? String.raw`\p{Lu}[\p{Ll}\p{M}'’-]+`
          : String.raw`[\p{L}\p{M}'’-]+`;
    re = new RegExp(`^${name}(?:[ \\t]+${name}){0,${row.words - 1}}`, 'u');
    nameAfterRes.set(id, re);
  }
  return re;
}

function readNameAfter(text: string, at: number, row: IntroRow): [number, number] | undefined {
  const rest = text.slice(at, at + 200).split(/\r?\n/)[0];
  if (row.shape === 'caseless') {
    const m = nameAfterRe(row).exec(rest);
    if (!m) return undefined;
    let s = m[0];
    if (row.words === 1) s = s.replace(/(?:です|だ|입니다|이에요|예요|이라고.*|라고.*|입니다.*)$/u, '');
    return s ? [at, at + s.length] : undefined;
  }
  const m = nameAfterRe(row).exec(rest);
  return m ? [at, at + m[0].length] : undefined;
}

const caselessScriptOnly = new RegExp(`^(?:${caselessName}|[ \\t])+$`, 'u');
const caselessChar = new RegExp(caselessName, 'u');
const isCaselessScript = (s: string) => caselessScriptOnly.test(s) && [...s].length >= 2;

function repeatCaseless(text: string, found: Finding[], drop: number): Finding[] {
  const out = [...found];
  const names = new Set(found.map((f) => f.original).filter(isCaselessScript));
  for (const name of names) {
    const source = found.find((f) => f.original === name)!;
    let at = text.indexOf(name);
    while (at >= 0) {
      const end = at + name.length;
      const open = (c: string | undefined) => !c || !caselessChar.test(c);
      if (open(text[at - 1]) && open(text[end]) && !out.some((f) => f.start < end && at < f.end))
        out.push({ ...finding(text, at, end, source.confidence - drop, source.source), proof: source.proof });
      at = text.indexOf(name, end);
    }
  }
  return out;
}

export function selfIntroductions(text: string): Finding[] {
  const found: Finding[] = [];
  for (const row of introRows) {
    for (const m of text.matchAll(row.re)) {
      const span = readNameAfter(text, m.index! + m[0].length, row);
      if (!span) continue;
      const surface = text.slice(span[0], span[1]).trim();
      if (!surface || notCaselessNames.has(surface)) continue;
      found.push(finding(text, span[0], span[0] + surface.length, confidenceOf[row.kind], sourceOf(row.kind)));
    }
  }
  for (const p of suffixPatterns) {
    if (p.needs && !p.needs.some((s) => text.includes(s))) continue;
    for (const m of text.matchAll(p.re)) {
      const name = m[1];
      if (notCaselessNames.has(name)) continue;
      const start = m.index! + m[0].indexOf(name);
      found.push(finding(text, start, start + name.length, confidenceOf[p.kind], sourceOf(p.kind)));
    }
  }
  return repeatCaseless(text, nonOverlapping(found), 0.02);
}

// ---------------------------------------------------------------- salutations and fields

const formalSalutations = /^(?:dear|geachte|beste|cher|chère|estimad[oa]|gentile|prezad[oa]|sehr)/i;
const salutationHead =
  /(?:^|\n)[ \t]*(Dear|Hi|Hello|Hey|Geachte|Beste|Sehr geehrte[rs]?|Cher|Chère|Estimad[oa]|Gentile|Prezad[oa])[ \t]+(?:(?:Mr|Mrs|Ms|Miss|Dr|Prof|Herr|Frau|Monsieur|Madame|Mme|Sr|Sra|heer|mevrouw|Signor|Signora|Sig\.ra)\.?[ \t]+)?/giu;

function nameWordsAt(text: string, at: number, max: number): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const re = new RegExp(`(?:[ \\t]*(?:,|&|and|und|et|en|y|e|og|och|i)?[ \\t]*)(${nameWordPattern})`, 'yu');
  re.lastIndex = at;
  let m: RegExpExecArray | null;
  while (out.length < max && (m = re.exec(text))) {
    const start = m.index + m[0].length - m[1].length;
    if (cue.relationWords.has(m[1].toLowerCase())) continue;
    out.push([start, start + m[1].length]);
  }
  return out;
}

export function salutationNames(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(salutationHead)) {
    const at = m.index! + m[0].length;
    const parts = nameWordsAt(text, at, 4).filter(([s, e]) => !cue.functionWords.has(text.slice(s, e).toLowerCase()));
    if (parts.length === 0) continue;
    // Group adjacent words (joined by blanks) into names.
    const names: Array<[number, number]> = [];
    for (const p of parts) {
      const lastName = names[names.length - 1];
      if (lastName && /^[ \t]+$/.test(text.slice(lastName[1], p[0]))) lastName[1] = p[1];
      else names.push([p[0], p[1]]);
    }
    const after = text.slice(names[names.length - 1][1]);
    const counts = names.length >= 2 || formalSalutations.test(m[1]) || /^[ \t]*(?:[,:]|\r?\n)/.test(after);
    if (!counts) continue;
    for (const [s, e] of names) {
      if (isPublicEntity(text.slice(s, e))) continue;
      out.push(finding(text, s, e, 0.86));
    }
  }
  return nonOverlapping(out);
}

const personFieldLabel =
  /(?:^|[\n;|(]|[ \t]{2})[ \t]*(?:nom et prénom|nom du patient|nom|noms|prénom|patient|name|names|client|employé|employee|applicant|identité|concernée?|assurée?|bénéficiaire|requérante?|intimée?|subject)[ \t]*[:=#\-–][ \t]*/giu;

const finance = (s: string) =>
  s
    .toLowerCase()
    .split(/\s+/)
    .some((w) => cue.financeWords.has(w));

const fieldNameWord = String.raw`(?:\p{Lu}[\p{L}\p{M}'’-]*\.?|\p{Lu}\.)`;
const fieldNameParticle = String.raw`(?:van|von|der|den|de|del|della|da|dos|das|du|le|la|di|bin|al|ten|ter|zu)`;
// Read in place from the field's start: a run of its words holds no line break, so it ends
// where it would in the field's line cut out.
const fieldNameRun = new RegExp(
  `${fieldNameWord}(?:,?[ \\t]+(?:${fieldNameParticle}[ \\t]+)?${fieldNameWord}){0,5}`,
  'uy',
);

// The name of at most six words that opens a field at `at`.
function readFieldName(text: string, at: number): [number, number] | undefined {
  fieldNameRun.lastIndex = at;
  const m = fieldNameRun.exec(text);
  if (!m) return undefined;
  return [at, at + m[0].replace(/[,.\s]+$/u, '').length];
}

// The rest of the line from `at`, without its line break (\n or \r\n).
function restOfLine(text: string, at: number): string {
  let end = text.indexOf('\n', at);
  if (end < 0) end = text.length;
  else if (end > at && text.charCodeAt(end - 1) === 13) end--;
  return text.slice(at, end);
}

function acceptFieldName(surface: string): boolean {
  const letters = surface.replace(/[^\p{L}]/gu, '');
  const allCaps = letters === letters.toUpperCase();
  if (allCaps && letters.length < 4) return false;
  if (finance(surface)) return false;
  const words = surface.split(/\s+/);
  if (
    allCaps &&
    words.length > 2 &&
    !surface.includes(',') &&
    !words.some((w) => cue.nameParticleWords.has(w.toLowerCase()))
  )
    return false;
  return !isPublicEntity(surface);
}

export function labelledPersonFields(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(personFieldLabel)) {
    let at = m.index! + m[0].length;
    const breakAt = text.charCodeAt(at) === 13 ? at + 1 : at;
    if (text.charCodeAt(breakAt) === newlineCode) {
      at = breakAt + 1;
      while (isBlank(text.charCodeAt(at))) at++;
      const nextLine = restOfLine(text, at);
      if (nextLine !== nextLine.toUpperCase()) continue;
    }
    const span = readFieldName(text, at);
    if (!span) continue;
    const surface = text.slice(span[0], span[1]);
    if (acceptFieldName(surface)) out.push(finding(text, span[0], span[1], 0.9));
  }
  return nonOverlapping(out);
}

const nameFieldLine =
  /(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:full name|name|volledige naam|naam|nom complet|nom|nombre completo|nombre|nome completo|nome|vor- und nachname)[ \t]*:[ \t]*/giu;
const nameHeader =
  /^(?:full name|name|volledige naam|naam|nom complet|nom|nombre completo|nombre|nome completo|nome|vor- und nachname)$/i;

export function nameFields(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(nameFieldLine)) {
    const span = readFieldName(text, m.index! + m[0].length);
    if (span && acceptFieldName(text.slice(span[0], span[1]))) out.push(finding(text, span[0], span[1], 0.9));
  }
  out.push(...tableNameCells(text));
  return nonOverlapping(out);
}

function tableNameCells(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  let offset = 0;
  const starts = lines.map((l) => {
    const s = offset;
    offset += l.length + 1;
    return s;
  });
  for (let i = 0; i + 1 < lines.length; i++) {
    if (!/^\s*\|.*\|\s*$/.test(lines[i]) || !/^\s*\|[\s:|-]+\|\s*$/.test(lines[i + 1])) continue;
    const headers = lines[i]
      .split('|')
      .slice(1, -1)
      .map((h) => h.trim());
    const columns = headers.map((h, c) => (nameHeader.test(h) ? c : -1)).filter((c) => c >= 0);
    if (columns.length === 0) continue;
    for (let r = i + 2; r < lines.length && /^\s*\|/.test(lines[r]); r++) {
      const cells = cellSpans(lines[r]);
      for (const c of columns) {
        const cell = cells[c];
        if (!cell) continue;
        const span = readFieldName(text, starts[r] + cell[0]);
        if (span && span[1] <= starts[r] + cell[1] && acceptFieldName(text.slice(span[0], span[1])))
          out.push(finding(text, span[0], span[1], 0.9));
      }
    }
  }
  return out;
}

function cellSpans(line: string): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const bars = [...line.matchAll(/\|/g)].map((m) => m.index!);
  for (let k = 0; k + 1 < bars.length; k++) {
    const raw = line.slice(bars[k] + 1, bars[k + 1]);
    const lead = raw.length - raw.trimStart().length;
    out.push([bars[k] + 1 + lead, bars[k] + 1 + lead + raw.trim().length]);
  }
  return out;
}

// ---------------------------------------------------------------- self-naming answer, relations

const stopAnswerWords = new Set(['yes', 'yeah', 'ok', 'okay', 'thanks', 'thank', 'sure', 'and', 'but', 'so', 'please']);
const askedForName = /my name|your name|share it|sharing it|share your name|sharing your name|mind sharing/i;

function readNameRun(text: string, at: number, max: number): [number, number] | undefined {
  const re = new RegExp(
    `^(?:${nameWordPattern})(?:[ \\t]+(?:(?:van|von|der|den|de|del|della|da|dos|das|du|le|la|di|bin|al|ten|ter|zu)[ \\t]+)?(?:${nameWordPattern})){0,${max - 1}}`,
    'u',
  );
  const m = re.exec(text.slice(at));
  if (!m) return undefined;
  const parts = m[0].split(/([ \t]+)/);
  let len = 0;
  for (let k = 0; k < parts.length; k += 2) {
    if (stopAnswerWords.has(parts[k].toLowerCase())) break;
    len += (k > 0 ? parts[k - 1].length : 0) + parts[k].length;
  }
  return len > 0 ? [at, at + len] : undefined;
}

export function selfNamingAnswer(text: string, priorText: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(/(?:^|[^\p{L}])(?:my name is|my name's|i'm|i’m|i am)[ \t]+/giu)) {
    const span = readNameRun(text, m.index! + m[0].length, 4);
    if (!span) continue;
    const surface = text.slice(span[0], span[1]);
    const first = surface.split(/\s+/)[0];
    if (!/^\p{Lu}/u.test(first) && !isGivenName(first)) continue;
    if (cue.functionWords.has(first.toLowerCase())) continue;
    out.push(finding(text, span[0], span[1], 0.93, 'self'));
  }
  if (out.length === 0 && askedForName.test(priorText)) {
    const trimmed = text.trim();
    const lead = text.indexOf(trimmed);
    const whole = readNameRun(trimmed.replace(/[.!]$/, ''), 0, 4);
    if (whole && whole[1] === trimmed.replace(/[.!]$/, '').length && !stopAnswerWords.has(trimmed.toLowerCase()))
      out.push(finding(text, lead, lead + whole[1], 0.93, 'self'));
  }
  return repeatCaseless(text, nonOverlapping(out), 0.02);
}

export function relationNames(text: string): Finding[] {
  const out: Finding[] = [];
  const words = splitWords(text);
  for (let i = 0; i + 2 < words.length; i++) {
    if (!cue.possessives.has(words[i].key) || !cue.relationWords.has(words[i + 1].key)) continue;
    const at = words[i + 2];
    if (!/^[ \t,]+$/.test(text.slice(words[i + 1].end, at.start))) continue;
    if (cue.relationWords.has(at.key) || cue.yesNoWords.has(at.key) || cue.functionWords.has(at.key)) continue;
    if (!at.capitalised && !isGivenName(at.text)) continue;
    const span = readNameRun(text, at.start, 3);
    const end = span ? span[1] : at.end;
    const surface = text.slice(at.start, end);
    if (isPublicEntity(surface) || finance(surface) || cue.calendarWords.has(at.key)) continue;
    out.push(finding(text, at.start, end, 0.86));
  }
  return nonOverlapping(out);
}

// ---------------------------------------------------------------- store mentions

const latinOrDigit = /[A-Za-z0-9\u00c0-\u00ff]/;

// Endings a stored name takes in running text: possessives and the case endings of the eleven languages.
const inflection = /^(?:['’]s?|s|es|e|a|n|en|em|om|u|ie|owi|ego|emu|ą|ę|y|i|ys|as|os)$/u;

function storeOriginals(vault: PlaceholderVault) {
  return vault
    .all()
    .filter((m) => (m.type === 'PERSON_NAME' || m.type === 'ORGANIZATION') && m.original.length >= 2)
    .sort((a, b) => b.original.length - a.original.length);
}

function mentionsOf(text: string, vault: PlaceholderVault, stems: boolean): Finding[] {
  const out: Finding[] = [];
  const lower = text.toLowerCase();
  for (const m of storeOriginals(vault)) {
    const needle = m.original.toLowerCase();
    const oneWord = !/\s/.test(m.original);
    let at = lower.indexOf(needle);
    while (at >= 0) {
      const end = at + needle.length;
      const before = text[at - 1];
      const after = text[end];
      const next = at + needle.length;
      if (!(before && latinOrDigit.test(before))) {
        const runsOn = !!after && (/\p{L}/u.test(after) || (/['’]/.test(after) && /\p{L}/u.test(text[end + 1] ?? '')));
        const startsLonger = oneWord && /^[ \t]\p{Lu}/u.test(text.slice(end, end + 2));
        if (!runsOn && !startsLonger && !stems && (!after || !latinOrDigit.test(after)))
          out.push(finding(text, at, end, 0.92, 'vault', m.type));
        else if (runsOn && stems) {
          const rest = /^[\p{L}\p{M}'’]+/u.exec(text.slice(end))![0];
          const whole = text.slice(at, end + rest.length).toLowerCase();
          if (inflection.test(rest) && !cue.calendarWords.has(whole) && !cue.functionWords.has(whole))
            out.push(finding(text, at, end + rest.length, 0.92, 'vault', m.type));
        }
      }
      at = lower.indexOf(needle, next);
    }
  }
  return out;
}

function givenNameMentions(text: string, vault: PlaceholderVault, stems: boolean): Finding[] {
  const owners = new Map<string, Set<string>>();
  for (const m of storeOriginals(vault)) {
    if (m.type !== 'PERSON_NAME') continue;
    const parts = m.original.trim().split(/\s+/);
    if (parts.length < 2) continue;
    const given = parts[0].toLowerCase();
    if (!owners.has(given)) owners.set(given, new Set());
    owners.get(given)!.add(m.original.toLowerCase());
  }
  if (owners.size === 0) return [];
  const out: Finding[] = [];
  for (const w of splitWords(text)) {
    if (!w.capitalised) continue;
    const k = w.text.toLowerCase();
    if (!stems && owners.get(k)?.size === 1) out.push(finding(text, w.start, w.end, 0.8, 'vault'));
    if (stems)
      for (const [given, names] of owners)
        if (
          names.size === 1 &&
          k.length > given.length &&
          k.startsWith(given) &&
          /^\p{L}+$/u.test(k.slice(given.length))
        )
          out.push(finding(text, w.start, w.end, 0.8, 'vault'));
  }
  return out;
}

export function storeNames(text: string, vault: PlaceholderVault, options: StoreNameOptions): Finding[] {
  const exact = mentionsOf(text, vault, false);
  return nonOverlapping(options.givenNames ? [...exact, ...givenNameMentions(text, vault, false)] : exact);
}

export function storeStems(text: string, vault: PlaceholderVault, options: StoreNameOptions): Finding[] {
  const stems = mentionsOf(text, vault, true);
  return nonOverlapping(options.givenNames ? [...stems, ...givenNameMentions(text, vault, true)] : stems);
}

// ---------------------------------------------------------------- replication

function addOccurrences(
  text: string,
  surfaces: Map<string, number>,
  findings: readonly Finding[],
  type: Finding['type'],
  source: Finding['source'],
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
  const occurrences = occurrencesIn(text);
  for (const [surface, confidence] of surfaces) {
    let found = occurrences.get(surface);
    if (!found) {
      found = wholeOccurrences(text, surface);
      occurrences.set(surface, found);
    }
    for (const [s, e] of found) {
      if (!taken.isFree(s, e)) continue;
      taken.add(s, e);
      out.push(finding(text, s, e, confidence, source, type));
    }
  }
  return out;
}

// Where each name stands in the text, kept for the collect: both replications of a collect look
// for the same names.
const occurrencesIn = (text: string) =>
  perText('replicatedOccurrences', text, () => new Map<string, ReadonlyArray<readonly [number, number]>>());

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
): boolean {
  if (f.source === 'custom' || f.source === 'vault' || f.source === 'self') return true;
  if (isCommonWord(given, languages) || isAmbiguousName(given, languages) || cue.functionWords.has(wordKey(given)))
    return false;
  if (writtenLower(given)) return false;
  const uncued = f.source === 'regex' || f.source === 'contextual';
  return !(uncued && atSentenceStart(text, f.start) && !isGivenName(given, languages));
}

export function nameReplication(text: string, findings: readonly Finding[]): Finding[] {
  const fullNames = new Map<string, Set<string>>();
  const best = new Map<string, number>();
  let languages: string[] | undefined;
  // A long text names the same people many times: each word's lower-case search runs once per
  // collect.
  const lowerSeen = perText('replicatedWrittenLower', text, () => new Map<string, boolean>());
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
    languages ??= cueLanguages(text);
    if (!replicable(text, f, given, languages, writtenLower)) continue;
    const minimum = parts.length === 1 ? 3 : 4;
    if ([...given].length < minimum || !/^\p{L}[\p{L}'’-]*$/u.test(given)) continue;
    if (!fullNames.has(given)) fullNames.set(given, new Set());
    if (parts.length > 1) fullNames.get(given)!.add(f.original.toLowerCase());
    best.set(given, Math.max(best.get(given) ?? 0, f.confidence));
  }
  const surfaces = new Map<string, number>();
  for (const [given, names] of fullNames) if (names.size <= 1) surfaces.set(given, best.get(given)! - 0.02);
  return addOccurrences(text, surfaces, findings, 'PERSON_NAME', 'name_replication');
}

const companySuffix =
  /[ \t,]+(?:GmbH|AG|KG|OHG|AS|ASA|AB|A\/S|ApS|Oy|Ltd\.?|Limited|Inc\.?|LLC|plc|SAS|SARL|S\.r\.l\.|Srl|S\.p\.A\.|SpA|S\.L\.|SL|Lda|Ltda|B\.V\.|BV|N\.V\.|NV|S\.A\.|SA)$/u;
const genericFirstWords = new Set(
  `the a an and of for first second new old national american united federal general state county city
international global royal middle east west north south western eastern northern southern central district`.split(
    /\s+/,
  ),
);

export function organizationReplication(text: string, findings: readonly Finding[]): Finding[] {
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
  return addOccurrences(text, surfaces, findings, 'ORGANIZATION', 'organization_replication');
}

export { isOccupation, isCapitalisedWord, wordKey };

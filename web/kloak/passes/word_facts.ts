// The facts the name passes ask about a word: its cue lists, one bit each, and what the
// dictionaries say of its spelling in the text's languages.
import { bitsByWord, fieldLabelLastWords, phraseEndBits } from './cue_phrases';
import { beginsPublicPair, isPlace, isPublicEntity } from './public_entities';
import type { Word } from '../cue_text';
import * as cue from '../cue_words';
import { isAmbiguousName, isCommonWord, isGivenName, isGivenNameAsWritten, isSurname } from '../dictionaries';
import type { CollectContext } from '../collect_context';
import { isWineryName } from '../name_words';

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
export const functionWord = 1 << 0;
export const yesNoWord = 1 << 1;
export const conjunction = 1 << 2;
export const relationWord = 1 << 3;
export const greeting = 1 << 4;
export const surnameAfterWord = 1 << 5;
export const placePreposition = 1 << 6;
export const nameParticle = 1 << 7;
export const reportingOrHasIsVerb = 1 << 8;
export const saintWord = 1 << 9;
export const notBesideAGivenName = 1 << 10;
export const neverNameWord = 1 << 11;
const titleWord = 1 << 12;
// Looked up by the key without its full stop.
const dotlessBits = saintWord | titleWord;

// Every word of the lists with the bits of those it stands in: one lookup answers them all.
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
export class SpellingFacts {
  private given_?: boolean;
  private inflectedAbroad_?: boolean;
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
    // Where the answers of the collect that met the spelling are kept.
    private readonly collect: CollectContext | undefined,
    // The languages whose ordinary words the text holds, for what is also a word.
    private readonly wordLanguages: readonly string[] = languages,
  ) {}

  // Whether the key stands in the cue list of `bit`.
  is(bit: number): boolean {
    return ((this.cueBits_ ??= cueBitsOf(this.w.key)) & bit) !== 0;
  }
  get given(): boolean {
    return (this.given_ ??= isGivenName(this.w.text, this.languages, this.collect));
  }
  // A given name only through a Polish case ending ("Meny" of Mena) in a text with no Polish words.
  get inflectedAbroad(): boolean {
    return (this.inflectedAbroad_ ??=
      this.given && !this.wordLanguages.includes('pl') && !isGivenNameAsWritten(this.w.text));
  }
  get surname(): boolean {
    return (this.surname_ ??= isSurname(this.w.text, this.languages, this.collect));
  }
  get ambiguous(): boolean {
    return (this.ambiguous_ ??= isAmbiguousName(this.w.text, this.wordLanguages, this.collect));
  }
  get common(): boolean {
    return (this.common_ ??= isCommonWord(this.w.text, this.wordLanguages, this.collect));
  }
  get place(): boolean {
    return (this.place_ ??= isPlace(this.w.text, this.collect));
  }
  get publicEntity(): boolean {
    return (this.publicEntity_ ??= isPublicEntity(this.w.text, this.collect));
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
    return (this.opensPair_ ??= beginsPublicPair(this.w.text, this.collect));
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
      answer = isPublicEntity(`${this.w.text} ${next.w.text}`, this.collect);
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

// Asked for every word, so the full stop is cut without a regular expression.
const withoutFullStop = (key: string) => (key.endsWith('.') ? key.slice(0, -1) : key);

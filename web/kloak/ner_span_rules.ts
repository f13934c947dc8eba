// The rules a model span must pass to stand: it drops the spans no name can have (too short,
// lower case, a lone abbreviation, a calendar or common word, a public name) and mends the edges
// of English person spans. They read the engine's word lists, so they run where those lists are
// built already: on the page, never in the model's worker.
import { assistantNames, isPersonVerbIn, requestVerbs, titles } from './cue_words';
import { ambiguousIn, isCommonWord, isGivenName, isSurname, withoutAccents } from './dictionaries';
import { isPlace, isPublicEntity } from './passes/public_entities';
import { articleAfter, commonWords, documentWords, isWordNotName, months, publicish, weekdays } from './detector_words';
import { isUsStateOrCountry } from './filters';
import type { DetectorSpan } from './name_finder';
import type { ModelId } from './ner_decode';
import { wordListInPieces } from './word_list';

export const minSpanLength = 3;
export const otherLanguagePersonScore = 0.85;

/** The words the model's vocabulary holds whole, as far as the rules ask (see isEnglishWord). */
export interface KnownWords {
  has(word: string): boolean;
}

const isWholeWord = (token: string): boolean => /^\p{L}{3,}$/u.test(token);

// Lines of the vocabulary looked at between two yields.
const LINES_PER_PIECE = 4096;

/** The vocabulary's whole words of three letters or more (one token a line, as it ships): all
 * the rules ask of it, in a list a fraction of the size of the tokenizer's table. Built in pieces
 * that yield between them, so that a page can take its turn. */
export function* knownWordsInPieces(vocabulary: string): Generator<void, KnownWords> {
  const lines = vocabulary.split('\n');
  const words: string[] = [];
  for (let from = 0; from < lines.length; from += LINES_PER_PIECE) {
    yield;
    for (const line of lines.slice(from, from + LINES_PER_PIECE)) {
      const token = line.endsWith('\r') ? line.slice(0, -1) : line;
      if (isWholeWord(token)) words.push(token);
    }
  }
  yield;
  words.sort();
  yield;
  // A whole word holds no blank, and a list cut at blanks builds no table of first words.
  return yield* wordListInPieces(words.join(' '), ' ');
}

const particles = new Set(
  "van von der den de del della di da du des la le ter ten zu y e bin ibn al el dos das do d' st.".split(' '),
);

function hasNameShape(span: string): boolean {
  if (/\p{N}/u.test(span)) return false;
  const parts = span.split(/\s+/);
  if (parts.length === 1) return true;
  if (parts.length > 5) return false;
  return parts.every((w, i) => /^\p{Lu}/u.test(w) || (i > 0 && particles.has(w)));
}

const isCitation = (s: string): boolean => /\b(?:U\.?\s?S\.?\s?C|C\.?\s?F\.?\s?R)\b/.test(s);

const opensLine = (before: string): boolean => /(?:^|\n)[ \t]*$/.test(before);
const opensSentence = (before: string): boolean => opensLine(before) || /[.!?:;]\s+$/.test(before);
const isNamed = (word: string): boolean => isGivenName(word) || isSurname(word);

// An ordinary English word: a frequent one, or one the model's own vocabulary holds whole.
function isEnglishWord(word: string, vocab: KnownWords | undefined): boolean {
  if (isCommonWord(word, ['en'])) return true;
  const key = withoutAccents(word.toLowerCase());
  return vocab !== undefined && isWholeWord(key) && vocab.has(key);
}

// A place among places: the word next to it across a comma, "and", "then", "to" or "via" is one.
const placeLink = String.raw`(?:\s*[,;]\s*(?:(?:and|or|then)\s+)?|\s+(?:and|or|then|to|via)\s+)`;
// A fare or price after a place in a row ("Orlando 300 euros, Knox £1,200").
const priceAfterPlace = String.raw`(?:\s+(?:[$€£]\s?\d[\d.,]*|\d[\d.,]*(?:\s*(?:euros?|dollars?|pounds?|kr|zł|[$€£]))?))?`;
const placeBefore = new RegExp(String.raw`(\p{Lu}[\p{L}'’-]+)${priceAfterPlace}${placeLink}$`, 'u');
const placeAfter = new RegExp(String.raw`^${priceAfterPlace}${placeLink}(\p{Lu}[\p{L}'’-]+)`, 'u');
// "flights to Dublin", "the ferry from Bari": where a trip goes, a person never stands.
const travelBefore =
  /\b(?:flights?|fares?|trains?|ferry|ferries|bus|buses|coach|tickets?|trip|drive|route|journey)[ \t]+(?:to|from|via)[ \t]+$/iu;
// A word and its link fit in this much text either side; the rest of a long text is not read.
const placeReach = 120;

function isInPlaceRow(text: string, span: DetectorSpan, value: string): boolean {
  if (!isPlace(value)) return false;
  const before = placeBefore.exec(text.slice(Math.max(0, span.start - placeReach), span.start))?.[1];
  const after = placeAfter.exec(text.slice(span.end, span.end + placeReach))?.[1];
  return [before, after].some((w) => w !== undefined && isPlace(w) && !isGivenName(w));
}

// The English model takes a capitalised word standing where a name could for a person. One word
// that the dictionaries call ordinary (an English common word, a place that is no name or stands
// among places, an assistant), a label opening a line before its colon (with no name in the
// dictionaries), or a word opening a sentence before an article (an imperative) is no person,
// unless a title stands before it. Nor is a word the language knows (the model's vocabulary holds
// it whole) that no name list holds. At a sentence start the capital tells nothing, so there a
// name that is also an English word needs a verb after it.
function isOrdinaryWordSpan(text: string, span: DetectorSpan, value: string, vocab?: KnownWords): boolean {
  if (span.type !== 'PERSON_NAME') return false;
  // "Twelfth Night": words the language knows, none of them a name.
  if (/\s/.test(value)) return value.split(/\s+/).every((w) => !isNamed(w) && isEnglishWord(w, vocab));
  const before = text.slice(0, span.start);
  const previous = /(\p{L}+)\.?\s+$/u.exec(before)?.[1];
  if (previous && titles.has(previous.toLowerCase())) return false;
  const after = text.slice(span.end);
  const named = isNamed(value);
  // "Training:", "Seating plan:", "Assigned to:".
  if (opensLine(before) && /^(?:[ \t]+\p{Ll}+){0,2}:/u.test(after) && !named) return true;
  if (assistantNames.has(value.toLowerCase()) || isCommonWord(value, ['en'])) return true;
  if (isPlace(value) && (!named || isInPlaceRow(text, span, value) || travelBefore.test(before.slice(-40))))
    return true;
  if (!named && isEnglishWord(value, vocab)) return true;
  const next = /^\s+(\p{L}+)/u.exec(after)?.[1]?.toLowerCase();
  if (!opensSentence(before)) return false;
  if (next !== undefined && articleAfter.has(next)) return true;
  if (!named) return false;
  const verbAfter = next !== undefined && isPersonVerbIn(next, ['en']);
  return (ambiguousIn(value)?.includes('en') ?? false) && !verbAfter && !/^['’]s\b/u.test(after);
}

const requestVerbSet = new Set(requestVerbs);

// "Paradise" of "Paradise Lost", "Iliad" of "The Iliad": the span with the word before or after
// it is a title or brand the lists know.
function isInPublicTitle(text: string, span: DetectorSpan, value: string): boolean {
  const before = /(\p{L}+)[ \t]+$/u.exec(text.slice(Math.max(0, span.start - 40), span.start))?.[1];
  const after = /^[ \t]+(\p{L}+)/u.exec(text.slice(span.end, span.end + 40))?.[1];
  return (
    (before !== undefined && isPublicEntity(`${before} ${value}`)) ||
    (after !== undefined && isPublicEntity(`${value} ${after}`))
  );
}

// A word beside a person span that can only be part of the name: capitalised, joined by one blank
// or a hyphen, and no word the language knows, no place, title, calendar or public name.
function isNamePartOnly(word: string, vocab: KnownWords | undefined): boolean {
  if (!/^\p{Lu}\p{Ll}/u.test(word) || [...word].length < 2) return false;
  const lower = word.toLowerCase();
  if (weekdays.has(lower) || months.has(lower) || commonWords.has(lower) || titles.has(lower)) return false;
  if (isNamed(word)) return !isCommonWord(word, ['en']) && !isPlace(word);
  return !isEnglishWord(word, vocab) && !isPlace(word) && !publicish(word) && !isUsStateOrCountry(word);
}

const wordAfter = /^([ \t]|-)(\p{Lu}[\p{L}'’]*)(?![\p{L}\p{N}])/u;
const wordBefore = /(?<![\p{L}\p{N}'’-])(\p{Lu}[\p{L}'’]*)([ \t]|-)$/u;

// "Ezéckiel" of "Ezéckiel Getz", "Bendlowes" of "Touba Bendlowes": the model often stops a name
// one word short; the words beside it that can only be name parts are taken in, at most two.
function withNameParts(text: string, span: DetectorSpan, vocab: KnownWords | undefined): DetectorSpan {
  if (span.type !== 'PERSON_NAME') return span;
  let { start, end } = span;
  // Joined by a hyphen, a capitalised part belongs to the name (Capogna-Lodi) unless it is an
  // ordinary word.
  const takes = (word: string, join: string) =>
    join === '-' ? !isCommonWord(word, ['en']) && !commonWords.has(word.toLowerCase()) : isNamePartOnly(word, vocab);
  for (let k = 0; k < 2; k++) {
    const m = wordAfter.exec(text.slice(end, end + 40));
    if (!m || !takes(m[2], m[1])) break;
    end += m[0].length;
  }
  for (let k = 0; k < 2; k++) {
    const head = text.slice(Math.max(0, start - 40), start);
    const m = wordBefore.exec(head);
    if (!m || !takes(m[1], m[2])) break;
    // A capital at a sentence start tells nothing ("Ping Anna"): there only a hyphen joins.
    if (m[2] !== '-' && opensSentence(head.slice(0, head.length - m[0].length))) break;
    start -= m[0].length;
  }
  return start === span.start && end === span.end ? span : { ...span, start, end };
}

// "Reading Anna Berg ...", "Ping Anna ...": a sentence's first word that is a request verb, or
// that the language knows and no name list holds, is left out of an English person span after it.
function withoutOrdinaryOpening(text: string, span: DetectorSpan, vocab: KnownWords | undefined): DetectorSpan {
  if (span.type !== 'PERSON_NAME' || !opensSentence(text.slice(0, span.start))) return span;
  const m = /^(\p{L}+)\s+(?=\p{Lu})/u.exec(text.slice(span.start, span.end));
  if (!m) return span;
  const ordinary = requestVerbSet.has(m[1].toLowerCase()) || (!isNamed(m[1]) && isEnglishWord(m[1], vocab));
  return ordinary ? { ...span, start: span.start + m[0].length } : span;
}

/**
 * A model span as it can stand, or undefined when it cannot: an English person span loses an
 * ordinary opening word, then `keepsModelSpan` decides. `vocab` is the model's vocabulary.
 */
export function keptModelSpan(
  text: string,
  span: DetectorSpan,
  model: ModelId,
  vocab?: KnownWords,
): DetectorSpan | undefined {
  if (model !== 'contextual-ner') return keepsModelSpan(text, span, model, vocab) ? span : undefined;
  const trimmed = withoutOrdinaryOpening(text, span, vocab);
  if (!keepsModelSpan(text, trimmed, model, vocab)) return undefined;
  const whole = withNameParts(text, trimmed, vocab);
  return whole === trimmed || keepsModelSpan(text, whole, model, vocab) ? whole : trimmed;
}

/** Whether a model span can stand: the rules every model span passes, and more for other languages. */
export function keepsModelSpan(
  text: string,
  span: DetectorSpan,
  model: ModelId = 'contextual-ner',
  vocab?: KnownWords,
): boolean {
  const value = text.slice(span.start, span.end).trim();
  if ([...value].length < minSpanLength) return false;
  if (/^\[[A-Za-z_]+_\d+\]$/.test(value) || !/^\p{Lu}/u.test(value) || /^\p{Lu}{2,3}$/u.test(value)) return false;
  if (/^-\d/.test(text.slice(span.end))) return false;
  if (span.type === 'PERSON_NAME' && !hasNameShape(value)) return false;
  if (isCitation(value)) return false;
  const lower = value.toLowerCase();
  if (weekdays.has(lower) || months.has(lower) || commonWords.has(lower) || documentWords.has(lower)) return false;
  if (publicish(value) || isUsStateOrCountry(value) || isInPublicTitle(text, span, value)) return false;
  const next = /^\s+(\p{L}+)/u.exec(text.slice(span.end))?.[1];
  if (isWordNotName(value, next)) return false;
  if (model === 'contextual-ner' && isOrdinaryWordSpan(text, span, value, vocab)) return false;
  if (model !== 'contextual-ner') {
    if (span.type !== 'PERSON_NAME' || span.confidence < otherLanguagePersonScore || isPublicEntity(value))
      return false;
    const placeWord = (w: string) => (isPlace(w) || isUsStateOrCountry(w)) && !isGivenName(w);
    if (value.split(/\s+/).some(placeWord)) return false;
  }
  return true;
}

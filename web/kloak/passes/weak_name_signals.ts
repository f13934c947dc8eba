// The weaker signals that mark a dictionary name: a person word, an amount to, a verb after.
import { eventCues, messageToPhrases, requestVerbs, weakNamingPhrases } from './cue_phrases';
import { surnameBehindParticles } from './name_particles';
import {
  type PassContext,
  between,
  commaThenBlanks,
  endsWithPhrase,
  factsAt,
  isSpaceCode,
  joinedByBlank,
  leftTails,
  namingPhraseBefore,
  opensClause,
  sentenceStart,
} from './name_pass_context';
import { mayBeNamePartAt } from './strong_name_cues';
import { conjunction, functionWord, greeting, placePreposition, relationWord, surnameAfterWord } from './word_facts';
import type { Word } from '../cue_text';
import * as cue from '../cue_words';
import { hasAsciiDigit } from '../../lib/code_points';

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

// German puts the speaker after a quote or clause and its verb: "…, sagt Gustawa Röthlisberger."
// Only the verb's third person after a comma, a quote's end or its mark stands there.
const speechVerbsAfterQuote = new Set([
  'sagt',
  'sagte',
  'schreibt',
  'schrieb',
  'meint',
  'meinte',
  'fragt',
  'fragte',
  'erzählt',
  'erzählte',
  'antwortet',
  'antwortete',
  'erklärt',
  'erklärte',
  'berichtet',
  'ruft',
  'rief',
]);
// The same in Swedish, Danish and Norwegian: "Vi ses i morgen, siger Ida."
const nordicSpeechVerbs = new Set(
  `säger sa sade skriver frågar frågade svarar svarade berättar siger sagde spørger spurgte svarer svarede
fortæller sier spør spurte svarte forteller`.split(/\s+/),
);
const nordic = new Set(['sv', 'da', 'nb']);
// Swedish, Danish and Norwegian put the subject after the verb when "then" opens the clause: a
// given name there, ending the clause, is the person ("Og så lo Oscar.", "Och sedan skrattade Axel.").
const thenWords = new Set(['så', 'sedan', 'sen', 'då', 'da', 'derefter', 'deretter']);
function invertedSubject(ctx: PassContext, i: number): boolean {
  const [then, verb, w] = ctx.words.slice(i - 2, i + 1);
  if (i < 2 || !w?.capitalised || !thenWords.has(then.key) || verb.capitalised) return false;
  if (!ctx.languages.some((l) => nordic.has(l)) || !factsAt(ctx, i).given) return false;
  if (!joinedByBlank(ctx, then, verb) || !joinedByBlank(ctx, verb, w)) return false;
  return /^[ \t]*(?:[.!?,;]|$)/u.test(ctx.text.slice(w.end, w.end + 4));
}

// Swedish, Danish and Norwegian put the subject after the verb behind "then", so a capitalised
// word that is also a word right after "sedan"/"så", or after a semicolon, before a word that does
// not read as a verb, is the word ("; Sol hela dagen", "sedan Storm från havet"); "; Ida spiller
// orgel" is the person, and "så lo Oscar" is read by invertedSubject.
function wordAfterSemicolonOrThen(ctx: PassContext, i: number): boolean {
  if (i < 1 || !ctx.languages.some((l) => nordic.has(l))) return false;
  const [prev, w, next] = ctx.words.slice(i - 1, i + 2);
  if (!prev || !next || !next.lower || readsAsNordicVerb(next.key)) return false;
  if (thenWords.has(prev.key) && joinedByBlank(ctx, prev, w)) return true;
  return /;[ \t]*$/u.test(ctx.text.slice(Math.max(0, w.start - 4), w.start));
}

// The present and past tenses end so (kommer, spiller, ringde, tente), and the modal verbs.
const nordicModals = new Set(['kan', 'ska', 'skal', 'vil', 'vill', 'må', 'måste', 'bør', 'bör', 'får', 'fikk', 'fick']);
const readsAsNordicVerb = (key: string) => /(?:r|de|te)$/u.test(key) || nordicModals.has(key);

// A good wish and its sender: "Frohe Weihnachten wünscht Rhoikos Schiavon."
const wishVerbs = new Set(['wünscht', 'wünschen', 'grüßt', 'grüßen']);
const quoteOrClauseEnd = /(?:,|[?!]["“”»«’]|["“”»«’],?)[ \t]*$/u;
export function speakerAfterQuote(ctx: PassContext, i: number): boolean {
  const verb = ctx.words[i - 1];
  if (!verb || !joinedByBlank(ctx, verb, ctx.words[i])) return false;
  if (nordicSpeechVerbs.has(verb.key) && ctx.languages.some((l) => nordic.has(l)))
    return quoteOrClauseEnd.test(ctx.text.slice(Math.max(0, verb.start - 4), verb.start));
  if (!ctx.german || !(speechVerbsAfterQuote.has(verb.key) || wishVerbs.has(verb.key))) return false;
  return wishVerbs.has(verb.key) || quoteOrClauseEnd.test(ctx.text.slice(Math.max(0, verb.start - 4), verb.start));
}

function weakCueBefore(ctx: PassContext, i: number): boolean {
  return (
    speakerAfterQuote(ctx, i) ||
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

// German and Dutch put the person before the infinitive of a request: "Gokan anzurufen",
// "Gokan zu fragen", "om Nadiha te bellen".
const zuInfinitives = new Set(['anzurufen', 'einzuladen', 'abzuholen', 'anzuschreiben', 'zurückzurufen']);
const verbsAfterZu = new Set(['fragen', 'schreiben', 'besuchen', 'treffen', 'erinnern', 'informieren', 'kontaktieren']);
const verbsAfterTe = new Set([
  'bellen',
  'vragen',
  'mailen',
  'appen',
  'schrijven',
  'bezoeken',
  'herinneren',
  'feliciteren',
]);
function requestAfter(ctx: PassContext, i: number): boolean {
  // The Dutch verbs after "te" are no words of another language: asked whatever the languages.
  const german = ctx.languages.includes('de');
  const { words } = ctx;
  const w = words[i];
  const next = words[i + 1];
  const then = words[i + 2];
  if (!next || !joinedByBlank(ctx, w, next)) return false;
  if (german && zuInfinitives.has(next.key)) return true;
  const verbs = next.key === 'zu' && german ? verbsAfterZu : next.key === 'te' ? verbsAfterTe : undefined;
  return !!verbs && !!then && joinedByBlank(ctx, next, then) && verbs.has(then.key);
}

// German capitalises its nouns, yet two capitalised words in a row that are no word of the text's
// languages, no place and no public entity, before a lower-case verb or the sentence's end, are a
// given name and a surname: "hat Venna Cardone gepflanzt", "Tyon Pregl kauft ein".
const sentenceEndAfter = /^[ \t]*(?:[.!?;,]|$)/u;
export function germanUnknownPair(ctx: PassContext, i: number): boolean {
  const { words } = ctx;
  const [w, next, after] = [words[i], words[i + 1], words[i + 2]];
  if (!ctx.german || !next || !joinedByBlank(ctx, w, next)) return false;
  const [first, second] = [factsAt(ctx, i), factsAt(ctx, i + 1)];
  if (!first.namePart || !second.namePart || first.letters < 3 || second.letters < 3) return false;
  const prev = words[i - 1];
  if (prev && joinedByBlank(ctx, prev, w) && factsAt(ctx, i - 1).namePart) return false;
  if (after && joinedByBlank(ctx, next, after)) return after.lower && !factsAt(ctx, i + 2).is(functionWord);
  return sentenceEndAfter.test(ctx.text.slice(next.end, next.end + 4));
}

function birthdayAfter(ctx: PassContext, w: Word): boolean {
  const c = ctx.text.charCodeAt(w.end);
  if (c !== 39 && c !== 0x2019) return false;
  return /^['’]s[ \t]+(?:birthday|bday)/i.test(ctx.text.slice(w.end, w.end + 16));
}

export function weakSignal(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  const prev = ctx.words[i - 1];
  const facts = factsAt(ctx, i);
  const given = facts.given;
  // Every signal below for a word that is no given name needs a capital, or lower case in
  // casual text: most words of a text stop here, before any cue is looked for.
  if (!given && !w.capitalised && !(ctx.casualAt(i) && w.lower)) return false;
  if (!given) {
    if (germanUnknownPair(ctx, i)) return true;
    const cued = weakCueBefore(ctx, i) || birthdayAfter(ctx, w) || germanPersonSlot(ctx, i) || requestAfter(ctx, i);
    // German writes every noun with a capital, so there a cued word must be no ordinary word.
    const shapeOk =
      (w.capitalised && !ctx.german) ||
      (ctx.casualAt(i) && w.lower) ||
      (w.capitalised && ctx.german && (facts.surname || !facts.ordinary));
    if (cued && shapeOk && facts.letters >= 3 && !facts.place && !facts.commonShort && !facts.ambiguous) return true;
    const afterPerson = afterPersonWord(ctx, i);
    if (w.capitalised && facts.surname && prev && (cued || afterPerson)) return !facts.place;
    // Two unknown capitalised words after "with", "mit", "from" ... are a first and last name,
    // and so are a word and a surname behind its particles (avec Dosty de la Lambert).
    const next = ctx.words[i + 1];
    // A word that may be a name before particles and a surname is a name wherever it stands
    // (Kesaun von der Richter, Oili das Fernandes).
    if (w.capitalised && facts.letters >= 3 && facts.namePart && next && joinedByBlank(ctx, w, next))
      if (surnameBehindParticles(ctx, i + 1)) return true;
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
  // German folds the article into "im", "am", "ins", "vom": what follows is a noun ("Im Winter
  // ist der Weg gesperrt"), never a person.
  if (ctx.german && prev && /^(?:im|am|ins|ans|vom)$/.test(prev.key) && joinedByBlank(ctx, prev, w)) return false;
  const prepBefore = prev && factsAt(ctx, i - 1).is(placePreposition) && joinedByBlank(ctx, prev, w);
  if (prepBefore && facts.place) return false;
  const anyCue =
    (prev && factsAt(ctx, i - 1).is(relationWord | greeting)) ||
    weakCueBefore(ctx, i) ||
    endsWithPhrase(ctx, i, weakNamingPhrases) ||
    namingPhraseBefore(ctx, i) ||
    nextIsReporting(ctx, i) ||
    invertedSubject(ctx, i);
  if (!anyCue && facts.place && (amongPlaces(ctx, i) || aloneAfterStageLabel(ctx, i))) return false;
  if (!ambiguous) {
    // A given name that is also a word of the text's language, capitalised only because it opens
    // the sentence and with no cue, is the word ("Data tysiąc" is a date).
    if (w.capitalised)
      return !!anyCue || !((facts.common && opensClause(ctx, w)) || (facts.inflectedAbroad && headingWord(ctx, w)));
    return w.lower && (ctx.casualAt(i) || !!anyCue);
  }
  // An ambiguous name in lower case is the ordinary word unless the text is casual chat.
  if (w.lower && !ctx.casualAt(i)) return false;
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
  // Before particles and a surname it is the given name (Pablo de los Gómez).
  if (w.capitalised && next && joinedByBlank(ctx, w, next) && surnameBehindParticles(ctx, i + 1)) return true;
  if (w.capitalised && !opensClause(ctx, w)) {
    if (wordAfterSemicolonOrThen(ctx, i)) return false;
    if (prev && /^(?:of|di|de|d|von|van|av|af)$/.test(prev.key)) return true;
    if (/^(?:will|may|can)$/.test(w.key) && next && /^(?:you|we|i|they|he|she|it|not|be)$/.test(next.key)) return false;
    // The next word of its own clause or list: a word-name that ends its sentence ("poi Sole.",
    // "for Summer:") has nothing beside it that reads it as a person; a comma goes on to the
    // next entry of a list ("Bedankt Sara, Mila de Vries en …").
    return (
      !!next && (joinedByBlank(ctx, w, next) || commaThenBlanks(ctx, w, next)) && !factsAt(ctx, i + 1).is(functionWord)
    );
  }
  return false;
}

// A word that opens its line with at most one lower-case word after it ("Meny, lördag", "Meny
// lørdag:"): a heading.
const headingRest = /^[ \t]*,?[ \t]*(?:\p{Ll}+[ \t]*)?[:.]?[ \t]*(?:\n|$)/u;
function headingWord(ctx: PassContext, w: Word): boolean {
  const lineStart = ctx.text.lastIndexOf('\n', w.start - 1) + 1;
  if (ctx.text.slice(lineStart, w.start).trim() !== '') return false;
  return headingRest.test(ctx.text.slice(w.end, w.end + 40));
}

// A travel diary's day or stage label opening the line ("Dag 2:", "Day 3:", "Etappe 4:").
const stageLabel =
  /(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:day|dag|tag|jour|día|dia|giorno|dzień|etappe|etapp|etapa|tappa|étape|stage)[ \t]+\d{1,2}[ \t]*:[ \t]*$/iu;
// What ends the label's value: a stop, a comma or the line's end.
const valueEnd = /^[ \t]*(?:[.,;!]|\n|$)/u;

// A place that is also a given name, the whole value of a travel diary's day label ("Dag 2:
// Senja."), is the place the day went to.
function aloneAfterStageLabel(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  return (
    valueEnd.test(ctx.text.slice(w.end, w.end + 2)) &&
    stageLabel.test(ctx.text.slice(Math.max(0, w.start - 24), w.start))
  );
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

export function leadingLowerName(ctx: PassContext, i: number): boolean {
  const w = ctx.words[i];
  if (!w.lower || !ctx.casualAt(i) || !factsAt(ctx, i).given) return false;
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

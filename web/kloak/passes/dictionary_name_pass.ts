// The dictionary pass: words the name lists hold, marked by their cues, copied to their other
// occurrences and joined into runs with their surnames.
import { finding } from './name_finding';
import { isNounName } from '../name_words';
import { isPlaceAfterPreposition, isWordOpeningClause } from './replication';
import { givenBeforeParticles, opensAsArticle, particleGap, particlesBeforeName } from './name_particles';
import { type PassContext, commaThenBlanks, factsAt, joinedByBlank, passContext } from './name_pass_context';
import { hasDictionarySurnamesAfterGivenName, isPublicEntity } from './public_entities';
import { neverNames, possessiveAsName, strongCue } from './strong_name_cues';
import { germanUnknownPair, leadingLowerName, speakerAfterQuote, weakSignal } from './weak_name_signals';
import { conjunction, functionWord, neverNameWord, reportingOrHasIsVerb, yesNoWord } from './word_facts';
import { type Word, cueLanguages, perParagraph, splitWords, wordLanguages, wordStartingAt } from '../cue_text';
import type { CollectContext } from '../collect_context';
import * as cue from '../cue_words';
import type { Finding } from '../types';

const dictionaryPassLimit = 16_000;

export function dictionaryNamePass(text: string, collect?: CollectContext): Finding[] {
  if (text.length > dictionaryPassLimit) return [];
  const words = splitWords(text, collect);
  if (words.length === 0) return [];
  const languages = cueLanguages(text, collect);
  let billText: boolean | undefined;
  const ctx = passContext(
    collect,
    text,
    words,
    languages,
    {
      // A Polish letter in a name (Łukaszewski) adds Polish to a German text: it stays German.
      german: languages[0] === 'de' && languages.every((l) => l === 'de' || l === 'pl'),
      // Told per paragraph: chat in lower case in one message of a long text (or on the line a
      // piece of it opens with) makes no lower-case word of the next message a name.
      casualAt: casualWords(text, words),
      billText: () => (billText ??= cue.billWords.test(text)),
    },
    wordLanguages(text, collect),
  );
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
      // German writes every name and noun with a capital: a lower-case word after a title there
      // is the verb ("Der Richter vertagte die Sache"), outside chat in lower case.
      const lowerAfterGermanTitle = s === 'title' && ctx.german && !ctx.casualAt(i) && !w.capitalised;
      const shapeOk = (s !== 'other' && !lowerAfterGermanTitle) || w.capitalised || facts.given;
      if (placeOk && shapeOk) {
        if (!skip(i)) {
          marked[i] = 1;
          strong[i] = 1;
        }
        continue;
      }
    }
    // The speaker after a quote is the subject, never a genitive (sagt Ulyses Cavriani), and so
    // is a pair of words that are no German words before the verb (hat Clodius Szilágyi gepflanzt).
    if (endsInSBeforeCapital(ctx, i) && !speakerAfterQuote(ctx, i) && !germanUnknownPair(ctx, i)) continue;
    if ((weakSignal(ctx, i) || leadingLowerName(ctx, i)) && !skip(i)) marked[i] = 1;
  }
  // Swedish, Danish and Norwegian given names that are also words of English, before a surname:
  // "skriver Ask Lind", "med Ask Lind".
  if (languages.some((l) => l === 'sv' || l === 'da' || l === 'nb'))
    for (let i = 0; i + 1 < words.length; i++)
      if (
        !marked[i] &&
        marked[i + 1] &&
        words[i].capitalised &&
        isNounName(words[i].text, languages) &&
        joinedByBlank(ctx, words[i], words[i + 1]) &&
        factsAt(ctx, i + 1).surname &&
        !skip(i)
      )
        marked[i] = 1;
  // A name joined by "and" to a marked given name is a name too: a given name, or a capitalised
  // word that is no ordinary word of the language (Przemek i Kasia). A lower-case word joins a
  // capitalised name only in lower-case chat: "Dinner was lovely and Anna cooked" names Anna alone.
  const joinable = (a: number, b: number) =>
    words[b].lower && !ctx.casualAt(b) && !words[a].lower
      ? false
      : factsAt(ctx, b).given
        ? !factsAt(ctx, b).is(functionWord)
        : factsAt(ctx, a).given && factsAt(ctx, b).letters >= 3 && factsAt(ctx, b).namePart;
  // Only the conjunctions are visited, found once for both sweeps.
  // The Swedish, Danish and Norwegian "i" is "in", no "and": "hos Karin i Visby" (the Polish "i" is "and").
  const inNotAnd = languages.some((l) => l === 'sv' || l === 'da' || l === 'nb') && !languages.includes('pl');
  const joins: number[] = [];
  for (let i = 1; i + 1 < words.length; i++)
    if (factsAt(ctx, i).is(conjunction) && !(inNotAnd && words[i].key === 'i')) joins.push(i);
  // Swedish, Danish and Norwegian write a comma before "och"/"og" where a new clause begins ("Søndag:
  // Sol, og Clara hjalp"): the name after it makes no name of the word that ends the clause before.
  // German writes that comma only there too ("Die Rose braucht Dünger, und Leon Wolf …"). A
  // Polish letter in a name adds Polish to the languages.
  const nordic = (l: string) => l === 'sv' || l === 'da' || l === 'nb';
  const clauseComma =
    ctx.german || (languages.length > 0 && nordic(languages[0]) && languages.every((l) => nordic(l) || l === 'pl'))
      ? (i: number) => text.slice(words[i - 1].end, words[i].start).includes(',')
      : () => false;
  const join = (a: number, b: number) => {
    if (marked[a] && !marked[b] && !skip(b) && joinable(a, b)) marked[b] = 1;
  };
  for (let sweep = 0; sweep < 2; sweep++) {
    for (const i of joins) {
      join(i - 1, i + 1);
      if (!clauseComma(i)) join(i + 1, i - 1);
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
    // Nor onto a clause opened by the word and a lower-case noun ("Berg og daler"), as replication.
    if (isWordOpeningClause(text, words[i].text, words[i].start, words[i].end, languages, collect)) continue;
    if (isPlaceAfterPreposition(text, words[i].text, words[i].start, collect)) continue;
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
  // The last word of a full name before it is the end of the list's entry before, in a list of
  // given names and surnames ("Amelia Roberts, Tamsin Penhallow, George Clarke").
  const entry = ctx.words[i - 2];
  if (entry && entry.capitalised && joinedByBlank(ctx, entry, prev) && !particlesBeforeName(ctx, i - 2)) return false;
  return before.surname || before.namePart;
}

// A dash or quote that opens a line of speech comes before the sentence's first letter.
const sentenceOpening = /(?:^|[.!?]\s+|\n\s*)[—–\-"'«»„“”‘’]*[ \t]*(\p{L})/gu;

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

function casualWords(text: string, words: readonly Word[]): (i: number) => boolean {
  const at = perParagraph(text, isCasual);
  return (i) => at(words[i].start);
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
      const followsParticle = afterParticle && !opensAsArticle(ctx, chainOpener);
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
          // A text read as German among other languages keeps its nouns too (Lena Bescheid).
          (!ctx.german && !(facts.common && !facts.surname && ctx.languages.includes('de'))) ||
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
    if (!isPublicEntity(surface, ctx.collect) || hasDictionarySurnamesAfterGivenName(surface, ctx.collect)) {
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
export function withAdjoiningSurnames(text: string, findings: readonly Finding[], collect?: CollectContext): Finding[] {
  const names = findings.filter((f) => f.type === 'PERSON_NAME' && f.source !== 'custom' && f.source !== 'vault');
  if (names.length === 0) return [...findings];
  const words = splitWords(text, collect);
  const ctx = passContext(
    collect,
    text,
    words,
    cueLanguages(text, collect),
    { german: false, casualAt: () => false, billText: () => false },
    wordLanguages(text, collect),
  );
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

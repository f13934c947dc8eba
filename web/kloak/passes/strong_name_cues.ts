// The cues that mark a word as a name by themselves: a title, a label, a naming phrase.
import {
  type PassContext,
  before,
  blanksOnly,
  colonCode,
  endsWithFieldLabel,
  factsAt,
  isBlank,
  isDashCode,
  joinedByBlank,
  leftTails,
  mayFollowFieldLabel,
  namingPhraseBefore,
  newlineCode,
  sentenceStart,
} from './name_pass_context';
import { titleOverParticles } from './name_particles';
import { functionWord, greeting, nameParticle, relationWord, reportingOrHasIsVerb, saintWord } from './word_facts';
import * as cue from '../cue_words';
import type { Word } from '../cue_text';

export const mayBeNamePartAt = (ctx: PassContext, i: number): boolean => !!ctx.words[i] && factsAt(ctx, i).namePart;

// Whether each word can never be a name, worked out for a word when first asked.
export function neverNames(ctx: PassContext): (i: number) => boolean {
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
export function possessiveAsName(ctx: PassContext, i: number): boolean {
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
// A dash line beside another dash line is an item of a list ("- Milch\n- Brot"), no signature.
function inDashList(text: string, start: number, end: number): boolean {
  const lineStart = text.lastIndexOf('\n', start - 1);
  const before = text.slice(Math.max(0, text.lastIndexOf('\n', lineStart - 1) + 1), Math.max(0, lineStart));
  const nextEnd = text.indexOf('\n', end);
  const after = nextEnd < 0 ? '' : text.slice(nextEnd + 1, nextEnd + 80).split('\n', 1)[0];
  const item = /^[ \t]*[-–—•*][ \t]+\S/u;
  return (lineStart > 0 && item.test(before)) || item.test(after);
}

// A given name that ends a sign-off line of its own ("Kram från Siv", "Kærlig hilsen Rut"): the
// words before it on the line, at most three, hold a sign-off word and no capital past the first.
const signOffLead = /(?:^|\n)[ \t]*(\p{L}+(?:[ \t]+\p{Ll}+){0,2})[ \t]+$/u;
function endsSignOffLine(ctx: PassContext, w: Word): boolean {
  if (!/^[ \t]*[.!]?[ \t]*(?:\r?\n|$)/u.test(ctx.text.slice(w.end, w.end + 8))) return false;
  const lead = signOffLead.exec(ctx.text.slice(Math.max(0, w.start - 40), w.start))?.[1];
  return (
    !!lead &&
    lead
      .toLowerCase()
      .split(/[ \t]+/u)
      .some((s) => cue.signOffs.has(s))
  );
}

export function strongCue(ctx: PassContext, i: number): 'title' | 'label' | 'naming' | 'other' | undefined {
  const w = ctx.words[i];
  const prev = ctx.words[i - 1];
  // The French M. is a title only as written, capital and full stop.
  const lone = prev?.key === 'm' && !(prev.text === 'M' && ctx.text[prev.end] === '.');
  // A title written after a given name is that person's surname, and a lower-case word after
  // it the sentence's verb ("Mia Richter hilft").
  const given = ctx.words[i - 2];
  const verbAfter =
    !w.capitalised &&
    !!prev?.capitalised &&
    !!given?.capitalised &&
    joinedByBlank(ctx, given, prev) &&
    factsAt(ctx, i - 2).given;
  if (prev && !lone && !verbAfter && factsAt(ctx, i - 1).title && mayFollowTitle(ctx, i)) {
    const abbreviated = ctx.text.charCodeAt(prev.end) === 46;
    if (
      blanksOnly(ctx.text, abbreviated ? prev.end + 1 : prev.end, w.start) &&
      (!abbreviated || !factsAt(ctx, i).commonShort)
    )
      return 'title';
  }
  if (w.capitalised && prev && factsAt(ctx, i - 1).is(nameParticle) && titleOverParticles(ctx, i)) return 'title';
  if (
    mayFollowDottedTitle(ctx.text, w.start) &&
    dottedTitle.test(ctx.text.slice(Math.max(0, w.start - 12), w.start)) &&
    !factsAt(ctx, i).commonShort
  )
    return 'title';
  const mark = markBefore(ctx.text, w.start);
  if (mark === colonCode && mayFollowFieldLabel(ctx, i) && endsWithFieldLabel(leftTails(ctx, i).left)) return 'label';
  if (namingPhraseBefore(ctx, i)) return 'naming';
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
      /^[ \t]*(?:\r?\n|$)/.test(ctx.text.slice(w.end, w.end + 8)) &&
      !inDashList(ctx.text, w.start, w.end)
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
  if (factsAt(ctx, i).given && endsSignOffLine(ctx, w)) return 'other';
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
    // After a street's noun the word is the street: "ulica Długa, klucze ma Anna" ("ma", has).
    if (cue.streetNounBefore.test(ctx.text.slice(Math.max(0, w.start - 12), w.start))) return undefined;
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

// Organisations by their cues: a legal form after the name, an employer after a work phrase, a
// company in a signature.
import { found } from './cue_finding';
import { type RunStarts, cueMatches, letterRuns, startsOfAny } from './cue_runs';
import {
  atWords,
  capitalFormSite,
  employerCue,
  kindLinks,
  legalFormRunAt,
  legalForms,
  lowerFormEnds,
  lowerFormSite,
  orgNameWord,
  orgWord,
} from './cue_tables';
import { type Word, matchesAfterWordEdge, nonOverlapping, splitWords, wordStartingAt } from '../cue_text';
import { signOffs } from '../cue_words';
import { isOccupation, isOrganizationKind } from '../dictionaries';
import type { Finding } from '../types';

// The places one of the sites stands, each one after the blank or comma before it.
function formSites(text: string, site: RegExp, into: number[]): void {
  site.lastIndex = 0;
  for (let m = site.exec(text); m; m = site.exec(text)) {
    into.push(m.index + 1);
    site.lastIndex = m.index + 1;
  }
}

const legalFormAt = new RegExp(
  String.raw`(?:${orgWord}[ \t]+){0,3}${orgWord}[ \t,]+(?:${legalForms})(?![\p{L}])`,
  'uy',
);

const isBlank = (c: string) => c === ' ' || c === '\t';
const isWordEnd = (c: string) => c === ' ' || c === '\t' || c === ',' || c === '\n';

// No run ending in a legal form at `form` starts before this: it holds at most four words, none
// with a blank, comma or line break, with blanks between them and blanks or commas after them.
function earliestRunStart(text: string, form: number): number {
  let at = form;
  while (at > 0 && (isBlank(text[at - 1]) || text[at - 1] === ',')) at--;
  for (let words = 0; words < 4; words++) {
    while (at > 0 && !isWordEnd(text[at - 1])) at--;
    while (at > 0 && isBlank(text[at - 1])) at--;
  }
  return at;
}

// Whether an organisation word may start here: a capital, "&" or a digit, never the second
// half of a surrogate pair.
function mayStartOrgWord(text: string, at: number): boolean {
  const c = text.charCodeAt(at);
  if (c < 0x80) return (c >= 0x41 && c <= 0x5a) || (c >= 0x30 && c <= 0x39) || c === 0x26;
  return !(c >= 0xdc00 && c <= 0xdfff && at > 0 && (text.charCodeAt(at - 1) & 0xfc00) === 0xd800);
}

// The matches of `legalFormRun` over the text, tried only a few words before each place a legal
// form stands: the expression itself would be tried at every capital and digit of the text.
export function legalFormRuns(text: string, runs?: RunStarts): RegExpExecArray[] {
  const forms: number[] = [];
  formSites(text, capitalFormSite, forms);
  if (!runs || lowerFormEnds.some((end) => runs.has(end))) {
    const capitalised = forms.length;
    formSites(text, lowerFormSite, forms);
    // A place holds a form of one kind only, as the kinds open with different letters.
    if (forms.length > capitalised && capitalised > 0) forms.sort((a, b) => a - b);
  }
  // A place needs trying when any form after it is close enough, not only the next one.
  const from = forms.map((form) => earliestRunStart(text, form));
  for (let i = from.length - 2; i >= 0; i--) from[i] = Math.min(from[i], from[i + 1]);
  const out: RegExpExecArray[] = [];
  let next = 0;
  for (let i = 0; i < forms.length; i++) {
    for (let at = Math.max(next, from[i], i > 0 ? forms[i - 1] : 0); at < forms[i]; at++) {
      if (!mayStartOrgWord(text, at)) continue;
      legalFormRunAt.lastIndex = at;
      const m = legalFormRunAt.exec(text);
      if (!m) continue;
      out.push(m);
      next = at + m[0].length;
      at = next - 1;
    }
  }
  return out;
}

function legalFormOrganizations(
  text: string,
  runs: RunStarts | undefined,
  languages: { de: () => boolean; nordic: () => boolean },
): Finding[] {
  const out: Finding[] = [];
  for (const m of legalFormRuns(text, runs)) {
    const form = m[2];
    if ((form === 'AS' || form === 'AB' || form === 'ASA') && !languages.nordic()) continue;
    if ((form === 'AG' || form === 'KG') && !languages.de()) continue;
    if (/^(?:SA|SL|NV|BV)$/.test(form) && !/\p{Ll}/u.test(m[1])) continue;
    out.push(found(text, m.index, m.index + m[0].length, 'ORGANIZATION', 0.88));
  }
  return out;
}

const kindOfName = new RegExp(
  String.raw`(?<![\p{L}])(\p{Lu}\p{Ll}+)[ \t]+(?:${kindLinks.join('|')})[ \t]+(?:the[ \t]+)?\p{Lu}[\p{L}-]+(?:[ \t]+\p{Lu}[\p{L}-]+){0,2}`,
  'gu',
);

// Whether a linking word stands in lower case after a blank, as every kind-of name holds one:
// a text without one skips that scan, which is tried at every capital.
export function mayHoldKindOfName(text: string, runs: RunStarts | undefined): boolean {
  if (!runs) return true;
  for (const link of kindLinks)
    for (const at of runs.get(link) ?? [])
      if (at > 0 && isBlank(text[at - 1]) && text.startsWith(link, at)) return true;
  return false;
}

const employerName = new RegExp(
  String.raw`(?:(?:the|die|der|la|le|el|il|de|het)[ \t]+)?(${orgNameWord}(?:[ \t]+(?:of|de|van|der|von|di|do|da|du|des|&)?[ \t]*${orgNameWord}){0,3})`,
  'uy',
);

// The indexes of the words an at-word may follow with a word after it, in order: every one
// where the text has no run index, else only where the index has an at-word start a word.
export function wordsBeforeAtWords(words: readonly Word[], runs: RunStarts | undefined): number[] {
  const out: number[] = [];
  if (!runs) {
    for (let i = 0; i + 2 < words.length; i++) out.push(i);
    return out;
  }
  for (const start of startsOfAny(runs, [...atWords])) {
    const at = wordStartingAt(words, start);
    if (at > 0 && at + 1 < words.length) out.push(at - 1);
  }
  return out;
}

// A name read after a cue ends where its sentence does: "hos Berg i ⟨Dalarna⟩. Till Jul åker vi"
// (a word of three letters or more, a full stop, a blank). "St. Mary's" and "J. Smith" go on.
const sentenceEndInName = /(?<=\p{Ll}{2})\.(?=[ \t])/u;
export const untilSentenceEnd = (surface: string) => {
  const end = sentenceEndInName.exec(surface);
  return end ? surface.slice(0, end.index) : surface;
};

function employerOrganizations(text: string, words: readonly Word[], runs: RunStarts | undefined): Finding[] {
  const out: Finding[] = [];
  const name = employerName;
  for (const m of cueMatches(text, employerCue, runs)) {
    name.lastIndex = m.index! + m[0].length;
    const n = name.exec(text);
    if (!n) continue;
    const start = n.index + n[0].length - n[1].length;
    // A legal form after the name belongs to it, dots and all ("B.V.", "Sp. z o.o.").
    legalFormAt.lastIndex = start;
    const formed = legalFormAt.exec(text);
    const surface = formed ? formed[0] : untilSentenceEnd(n[1]).replace(/[ \t.,]+$/, '');
    const first = surface.split(/\s+/)[0];
    if (/^(?:home|the|a|an|my|our|i|we)$/i.test(first)) continue;
    out.push(found(text, start, start + surface.length, 'ORGANIZATION', 0.9));
  }
  // A job title followed by at/bei/chez and an organisation.
  for (const i of wordsBeforeAtWords(words, runs)) {
    const at = words[i + 1];
    if (!atWords.has(at.key) || !/^(?:at|bei|chez|presso|bij|hos)$/i.test(at.text) || !isOccupation(words[i].text))
      continue;
    name.lastIndex = words[i + 2].start;
    const n = name.exec(text);
    if (!n) continue;
    const start = n.index + n[0].length - n[1].length;
    const surface = untilSentenceEnd(n[1]).replace(/[ \t.,]+$/, '');
    out.push(found(text, start, start + surface.length, 'ORGANIZATION', 0.87));
  }
  // An organisation-kind word followed by of/de/van and a capitalised name.
  if (!mayHoldKindOfName(text, runs)) return out;
  for (const m of matchesAfterWordEdge(text, kindOfName)) {
    if (!isOrganizationKind(m[1])) continue;
    out.push(found(text, m.index!, m.index! + m[0].length, 'ORGANIZATION', 0.85));
  }
  return out;
}

const fiveWords = /\s+\S+\s+\S+\s+\S+\s/;

export function signatureOrganizations(text: string): Finding[] {
  const out: Finding[] = [];
  // A sign-off counts only among the last eight lines, and what it signs stands below it: only
  // those lines are cut out.
  let from = 0;
  for (let n = 0, at = text.length; n < 8; n++) {
    const lineBreak = at > 0 ? text.lastIndexOf('\n', at - 1) : -1;
    if (lineBreak < 0) {
      from = 0;
      break;
    }
    at = lineBreak;
    from = lineBreak + 1;
  }
  const lines = text.slice(from).split('\n');
  const starts: number[] = [];
  let offset = from;
  for (const l of lines) {
    starts.push(offset);
    offset += l.length + 1;
  }
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim().replace(/[,!.]$/, '');
    // A line of five words or more signs nothing off: told before it is lower-cased and split.
    if (fiveWords.test(line)) continue;
    const words = line.toLowerCase().split(/\s+/);
    const isSignOff = words.length <= 4 && words.some((w) => signOffs.has(w));
    // The name stands right below the sign-off: a blank line there ends a thanks, not a signature.
    if (!isSignOff || !lines[i + 1]?.trim()) continue;
    // name line, then up to three lines of job title and organisation; a blank line ends the
    // signature (in a long text the next message's heading follows it).
    for (let k = i + 2; k <= i + 4 && k < lines.length; k++) {
      const line = lines[k].trim();
      if (!line) break;
      if (/\d|@/.test(line)) continue;
      if (isOccupation(line) || line.split(/\s+/).some((w) => isOccupation(w) && line.split(/\s+/).length <= 3))
        continue;
      if (!/^\p{Lu}/u.test(line) || line.split(/\s+/).length > 6) continue;
      const lead = lines[k].length - lines[k].trimStart().length;
      out.push(found(text, starts[k] + lead, starts[k] + lead + line.length, 'ORGANIZATION', 0.85));
      break;
    }
  }
  return out;
}

export function organizationCues(
  text: string,
  words: readonly Word[] = splitWords(text),
  runs = letterRuns(text, words),
): Finding[] {
  // Read only when a form that needs them stands in the text: each reads all of it.
  let de: boolean | undefined;
  let nordic: boolean | undefined;
  const languages = {
    de: () => (de ??= /\b(?:und|der|die|das|ist|nicht|ich|bei)\b/i.test(text)),
    nordic: () => (nordic ??= /\b(?:och|og|är|er|jeg|jag|ikke|inte|hos|på)\b/i.test(text)),
  };
  return nonOverlapping([
    ...employerOrganizations(text, words, runs),
    ...legalFormOrganizations(text, runs, languages),
    ...signatureOrganizations(text),
  ]);
}

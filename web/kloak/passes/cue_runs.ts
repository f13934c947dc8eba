// The runs of letters a text holds, so that a cue scan whose expression opens with a word the
// text does not hold is skipped.
import { atWords, kindLinks, lowerFormEnds, plannedBy, skippableCues } from './cue_tables';
import { type Word, matchesAfterWordEdge } from '../cue_text';
import { type CollectContext, perText } from '../collect_context';

// An expression that opens with "no letter before" and a literal word can match only where that
// word stands as a whole run of letters, so a text none of whose runs it names skips the scan:
// most label expressions find nothing in most texts, yet each read all of it.

// One piece of an expression, as far as its opening letters are concerned.
type Piece =
  | { kind: 'char'; char: string; min: number; max: number }
  | { kind: 'choice'; options: Piece[][]; min: number; max: number }
  | { kind: 'runEnd' }
  | { kind: 'zeroWidth' }
  | { kind: 'unknown' };

const runEnd = '\u0000';
const letterRefusals = new Set([String.raw`[\p{L}\p{N}]`, String.raw`[\p{L}]`, String.raw`\p{L}`]);
const letterEdges = [String.raw`(?<![\p{L}\p{N}])`, String.raw`(?<![\p{L}])`];

class UnreadPattern extends Error {}

// The characters a class names one by one, or undefined for a negation, a range, a class escape
// or a long list.
function classMembers(body: string): string[] | undefined {
  const chars = [...body];
  if (chars[0] === '^') return undefined;
  const members: string[] = [];
  for (let i = 0; i < chars.length; i++) {
    let c = chars[i];
    if (c === '\\') {
      const e = chars[++i] ?? '';
      c = e === 't' ? '\t' : e === 'n' ? '\n' : /^[^\p{L}\p{N}\s]$/u.test(e) ? e : '';
      if (!c) return undefined;
    } else if (c === '-' && i > 0 && i < chars.length - 1) return undefined;
    members.push(c);
  }
  return members.length > 0 && members.length <= 8 ? members : undefined;
}

// Reads the part of the expression language the cue tables use; anything else is not guessed at.
function readPieces(source: string, at: number): { options: Piece[][]; end: number } {
  const options: Piece[][] = [[]];
  let i = at;
  while (i < source.length && source[i] !== ')') {
    const c = source[i];
    if (c === '|') {
      options.push([]);
      i++;
      continue;
    }
    let piece: Piece;
    if (c === '(') {
      const look = /^\(\?<?[=!]/.exec(source.slice(i, i + 4));
      const open = look ? look[0].length : source.startsWith('(?:', i) ? 3 : source[i + 1] === '?' ? -1 : 1;
      if (open < 0) throw new UnreadPattern();
      const inner = readPieces(source, i + open);
      if (source[inner.end] !== ')') throw new UnreadPattern();
      if (look) {
        const refusesLetter = look[0] === '(?!' && letterRefusals.has(source.slice(i + open, inner.end));
        piece = { kind: refusesLetter ? 'runEnd' : 'zeroWidth' };
      } else piece = { kind: 'choice', options: inner.options, min: 1, max: 1 };
      i = inner.end + 1;
    } else if (c === '[') {
      let close = i + 1;
      while (close < source.length && source[close] !== ']') close += source[close] === '\\' ? 2 : 1;
      if (close >= source.length) throw new UnreadPattern();
      const body = source.slice(i + 1, close);
      // A short class of single characters is a choice of them; any other class ends the opening.
      const members = classMembers(body);
      piece = members
        ? { kind: 'choice', options: members.map((char) => [{ kind: 'char', char, min: 1, max: 1 }]), min: 1, max: 1 }
        : { kind: 'unknown' };
      i = close + 1;
    } else if (c === '\\') {
      const e = source[i + 1] ?? '';
      if (/^[pP]$/.test(e) && source[i + 2] === '{') {
        const close = source.indexOf('}', i);
        if (close < 0) throw new UnreadPattern();
        piece = { kind: 'unknown' };
        i = close + 1;
      } else if (/^[dDsSwWbBnrt]$/.test(e)) {
        piece = { kind: 'unknown' };
        i += 2;
      } else if (/^[\^$\\.*+?()[\]{}|/-]$/.test(e)) {
        piece = { kind: 'char', char: e, min: 1, max: 1 };
        i += 2;
      } else throw new UnreadPattern();
    } else if (c === '.' || c === '^' || c === '$') {
      piece = { kind: 'unknown' };
      i++;
    } else if ('?*+{}]'.includes(c)) throw new UnreadPattern();
    else {
      piece = { kind: 'char', char: c, min: 1, max: 1 };
      i++;
    }
    const q = /^(?:([?*+])|\{(\d+)(?:(,)(\d*))?\})\??/.exec(source.slice(i, i + 12));
    if (q) {
      if (piece.kind !== 'char' && piece.kind !== 'choice' && piece.kind !== 'unknown') throw new UnreadPattern();
      const min = q[1] === '?' || q[1] === '*' ? 0 : q[1] === '+' ? 1 : Number(q[2]);
      const max = q[1] === '?' ? 1 : q[1] || (q[3] === ',' && !q[4]) ? Infinity : q[4] ? Number(q[4]) : min;
      if (piece.kind !== 'unknown') piece = { ...piece, min, max };
      i += q[0].length;
    }
    options[options.length - 1].push(piece);
  }
  return { options, end: i };
}

const openingsCap = 400;

// Every text a match can open with, each up to where nothing more is known; one that ends in
// `runEnd` is followed by no letter.
function openingsOf(pieces: readonly Piece[], at: number, found: string[]): void {
  if (found.length > openingsCap) throw new UnreadPattern();
  const piece = pieces[at];
  if (!piece || piece.kind === 'unknown') {
    found.push('');
    return;
  }
  if (piece.kind === 'runEnd') {
    found.push(runEnd);
    return;
  }
  if (piece.kind === 'zeroWidth' || piece.max === 0) {
    openingsOf(pieces, at + 1, found);
    return;
  }
  if (piece.kind === 'char') {
    if (piece.max === 1) {
      const after: string[] = [];
      openingsOf(pieces, at + 1, after);
      for (const rest of after) found.push(piece.char + rest);
    } else found.push(piece.char);
  } else {
    const tail = pieces.slice(at + 1);
    for (const option of piece.options) openingsOf(piece.max === 1 ? [...option, ...tail] : option, 0, found);
  }
  if (piece.min === 0) openingsOf(pieces, at + 1, found);
}

// The openings of `re` after its letter edge, or undefined where it cannot be read so.
function openingsAfterEdge(re: RegExp): string[] | undefined {
  const edge = letterEdges.find((e) => re.source.startsWith(e));
  if (!edge || !re.unicode) return undefined;
  try {
    const { options, end } = readPieces(re.source, edge.length);
    if (end !== re.source.length) return undefined;
    const openings: string[] = [];
    for (const option of options) openingsOf(option, 0, openings);
    return openings;
  } catch (e) {
    if (e instanceof UnreadPattern) return undefined;
    throw e;
  }
}

// An opening's whole runs of letters, in lower case: a run with nothing known after it could go
// on with more letters.
const runsOfOpening = (opening: string) =>
  [...opening.matchAll(/\p{L}+/gu)].filter((m) => m.index + m[0].length < opening.length);

// Whole runs of letters every match of `re` holds, in lower case: a match stands only where all
// runs of one of these lists stand. Undefined where the expression cannot be read so.
export function openingRuns(re: RegExp): ReadonlyArray<readonly string[]> | undefined {
  const openings = openingsAfterEdge(re);
  if (!openings) return undefined;
  const lists = new Map<string, string[]>();
  for (const opening of openings) {
    const runs = runsOfOpening(opening).map((m) => m[0].toLowerCase());
    if (runs.length === 0) return undefined;
    lists.set(runs.join(' '), runs);
  }
  return [...lists.values()];
}

// The runs a match of `re` may open with, where every match opens with a whole run of letters:
// it then starts where one of them starts. Undefined where some opening does not.
export function firstRuns(re: RegExp): readonly string[] | undefined {
  const openings = openingsAfterEdge(re);
  if (!openings) return undefined;
  const firsts = new Set<string>();
  for (const opening of openings) {
    const first = runsOfOpening(opening)[0];
    if (first?.index !== 0) return undefined;
    firsts.add(first[0].toLowerCase());
  }
  return [...firsts];
}

// What a cue scan may skip: the run lists one of which a match holds, the runs it may open with
// (or none where that is not known) and the expression tried in place at each of their starts.
interface CuePlan {
  lists: ReadonlyArray<readonly string[]>;
  firsts: readonly string[] | undefined;
  inPlace: RegExp;
}

let plans: Map<RegExp, CuePlan> | undefined;

// The run lists one of which every match of a cue holds, or undefined where it cannot be read.
export function cueRunLists(re: RegExp): ReadonlyArray<readonly string[]> | undefined {
  return openingRuns(plannedBy.get(re) ?? re);
}

// Only the cues listed below are planned: the runs a text is indexed by are theirs. One cue at
// a time, in their order, so that a page can plan them ahead between its other tasks.
let plannedCues = 0;
function planNextCue(): boolean {
  plans ??= new Map();
  if (plannedCues >= skippableCues.length) return false;
  const re = skippableCues[plannedCues++];
  const lists = cueRunLists(re);
  if (!lists) return true;
  const firsts = plannedBy.has(re) ? undefined : firstRuns(re);
  plans.set(re, { lists, firsts, inPlace: new RegExp(re.source, re.flags.replace('g', '') + 'y') });
  return true;
}

function cuePlans(): Map<RegExp, CuePlan> {
  while (planNextCue());
  return (plans ??= new Map());
}

/** Plans the cues ahead, one per step of the iteration (the first look for names needs them all). */
export function* cuePlanPieces(): Generator<void> {
  while (planNextCue()) yield;
}

interface CueRunTable {
  runs: ReadonlySet<string>;
  // For a run of plain ASCII letters, by its length and first letter, a bit for its last letter.
  asciiEnds: Uint32Array;
}

const longestAsciiRun = 31;
let runTable: CueRunTable | undefined;

function cueRunTable(): CueRunTable {
  if (!runTable) {
    const runs = new Set<string>();
    for (const plan of cuePlans().values()) for (const list of plan.lists) for (const run of list) runs.add(run);
    for (const run of atWords) runs.add(run);
    for (const run of kindLinks) runs.add(run);
    for (const run of lowerFormEnds) runs.add(run);
    const asciiEnds = new Uint32Array((longestAsciiRun + 1) * 26);
    for (const run of runs) {
      if (!/^[a-z]+$/.test(run) || run.length > longestAsciiRun) continue;
      asciiEnds[run.length * 26 + run.charCodeAt(0) - 0x61] |= 1 << (run.charCodeAt(run.length - 1) - 0x61);
    }
    runTable = { runs, asciiEnds };
  }
  return runTable;
}

// Whether a word of plain ASCII letters may be one of the cues' runs, by its length and ends.
function mayBeCueRun(word: string, asciiEnds: Uint32Array): boolean {
  const n = word.length;
  if (n > longestAsciiRun) return false;
  const first = (word.charCodeAt(0) | 0x20) - 0x61;
  const last = (word.charCodeAt(n - 1) | 0x20) - 0x61;
  return ((asciiEnds[n * 26 + first] >>> last) & 1) === 1;
}

// The cue runs among a word's runs of letters, each with its offset in the word.
function cueRunsIn(word: string, runs: ReadonlySet<string>): Array<readonly [number, string]> {
  const out: Array<readonly [number, string]> = [];
  for (const m of word.matchAll(/\p{L}+/gu)) {
    const run = m[0].toLowerCase();
    if (runs.has(run)) out.push([m.index, run]);
  }
  return out;
}

// Where each run of letters the cues name starts in a text, by the run in lower case; a run
// starts a word or follows a joiner or a mark inside one. Undefined where the text holds the long
// s: a case-blind expression takes it for an "s", yet lower case leaves it as it is.
export type RunStarts = ReadonlyMap<string, readonly number[]>;

export function letterRuns(text: string, words: readonly Word[], collect?: CollectContext): RunStarts | undefined {
  return perText(collect, letterRuns, text, () => {
    if (text.includes('ſ')) return undefined;
    const { runs, asciiEnds } = cueRunTable();
    const starts = new Map<string, number[]>();
    const note = (run: string, at: number) => {
      const list = starts.get(run);
      if (list) list.push(at);
      else starts.set(run, [at]);
    };
    // Nearly every word is plain ASCII and is turned away by its length and ends; the others
    // are read once per spelling.
    const bySpelling = new Map<string, ReadonlyArray<readonly [number, string]>>();
    for (const w of words) {
      const t = w.text;
      if (w.asciiLetters) {
        if (!mayBeCueRun(t, asciiEnds)) continue;
        // The key of a word of plain letters is that word in lower case.
        if (runs.has(w.key)) note(w.key, w.start);
        continue;
      }
      let found = bySpelling.get(t);
      if (!found) {
        found = cueRunsIn(t, runs);
        bySpelling.set(t, found);
      }
      for (const [offset, run] of found) note(run, w.start + offset);
    }
    return starts;
  });
}

// The matches of a cue expression: none at once where no run list it needs stands in the text,
// else found by trying it only where a run it opens with starts.
export function cueMatches(text: string, re: RegExp, runs: RunStarts | undefined): RegExpExecArray[] {
  const plan = runs && cuePlans().get(re);
  if (!plan) return matchesAfterWordEdge(text, re);
  if (!mayMatch(plan, runs)) return [];
  if (!plan.firsts) return matchesAfterWordEdge(text, re);
  return matchesAt(text, plan.inPlace, startsOfAny(runs, plan.firsts));
}

const mayMatch = (plan: CuePlan, runs: RunStarts) => plan.lists.some((list) => list.every((run) => runs.has(run)));

export function cueMayMatch(re: RegExp, runs: RunStarts | undefined): boolean {
  const plan = runs && cuePlans().get(re);
  return !plan || mayMatch(plan, runs);
}

// The starts of any of these runs, in order.
export function startsOfAny(runs: RunStarts, firsts: readonly string[]): readonly number[] {
  let out: readonly number[] = [];
  for (const first of firsts) {
    const starts = runs.get(first);
    if (!starts) continue;
    out = out.length === 0 ? starts : [...out, ...starts].sort((a, b) => a - b);
  }
  return out;
}

// The matches a global scan gives, where every one starts at one of `starts`: from the left,
// none starting inside the one before.
function matchesAt(text: string, inPlace: RegExp, starts: readonly number[]): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  let free = 0;
  for (const at of starts) {
    if (at < free) continue;
    inPlace.lastIndex = at;
    const m = inPlace.exec(text);
    if (!m) continue;
    out.push(m);
    free = at + m[0].length;
  }
  return out;
}

// Label, identifier, phone and organisation cues: values recognisable only by the words in
// front of them, the phone numbers a phone word points at, and the company after a name.
import { ibanValid, luhnValid } from './checksums';
import { dayInWords } from './day_words';
import { type Word, matchesAfterWordEdge, nonOverlapping, splitWords, wordStartingAt } from './cue_text';
import { signOffs } from './cue_words';
import { isGivenName, isOccupation, isOrganizationKind, isSurname } from './dictionaries';
import { perText } from './per_text';
import { type EntityType, type Finding, containsPlaceholder, isFloorType } from './types';

type Proof = Finding['proof'];

const found = (
  text: string,
  start: number,
  end: number,
  type: EntityType,
  confidence: number,
  proof: Proof = 'proven',
): Finding => ({ start, end, type, confidence, original: text.slice(start, end), source: 'cue', proof });

const overlapsAny = (list: readonly Finding[], s: number, e: number) => list.some((f) => f.start < e && s < f.end);

// ---------------------------------------------------------------- scans a text can turn away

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

// Only the cues listed below are planned: the runs a text is indexed by are theirs.
function cuePlans(): Map<RegExp, CuePlan> {
  if (!plans) {
    plans = new Map();
    for (const re of skippableCues) {
      const lists = cueRunLists(re);
      if (!lists) continue;
      const firsts = plannedBy.has(re) ? undefined : firstRuns(re);
      plans.set(re, { lists, firsts, inPlace: new RegExp(re.source, re.flags.replace('g', '') + 'y') });
    }
  }
  return plans;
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

export function letterRuns(text: string, words: readonly Word[]): RunStarts | undefined {
  return perText(letterRuns, text, () => {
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

function cueMayMatch(re: RegExp, runs: RunStarts | undefined): boolean {
  const plan = runs && cuePlans().get(re);
  return !plan || mayMatch(plan, runs);
}

// The starts of any of these runs, in order.
function startsOfAny(runs: RunStarts, firsts: readonly string[]): readonly number[] {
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

// ---------------------------------------------------------------- value shapes

const monthNames =
  'jan(?:uary|uar|vier|eiro|uari)?|feb(?:ruary|ruar|rero|braio|ruari)?|févr(?:ier)?|mar(?:ch|s|zo|ço|ts|et)?|märz|maart|apr(?:il|ile|il)?|avr(?:il)?|abr(?:il)?|kwi(?:ecień)?|may|mai|mayo|maio|maggio|mei|maj|jun(?:e|i|io|ho)?|juin|giugno|czerwiec|jul(?:y|i|io|ho)?|juil(?:let)?|luglio|lipiec|aug(?:ust|usti|ustus)?|août|ago(?:sto)?|sierpień|sep(?:t|tember|tembre|tiembre|tembro)?|set(?:tembre|embro)?|wrzesień|oct(?:ober|obre|ubre)?|okt(?:ober)?|ott(?:obre)?|out(?:ubro)?|paźdz(?:iernik)?|nov(?:ember|embre|iembre|embro)?|listopad|dec(?:ember|embre)?|déc(?:embre)?|dic(?:iembre|embre)?|dez(?:ember|embro)?|des(?:ember)?|grudz(?:ień)?|stycz(?:eń|nia)?|lut(?:y|ego)?|marca|kwietnia|maja|czerwca|lipca|sierpnia|września|października|listopada|grudnia';
const dateValue = new RegExp(
  String.raw`(?:(?:\d{1,2}(?:st|nd|rd|th|er|\.|º)?|${dayInWords})\s+(?:de\s+)?(?:${monthNames})\.?,?\s+(?:de\s+)?\d{2,4}|(?:${monthNames})\.?\s+(?:\d{1,2}(?:st|nd|rd|th)?|${dayInWords}),?\s+\d{4}|\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{2}-\d{2}|(?:19|20)\d{2})(?!\d)`,
  'iuy',
);
const ssnValue = /(?:\d{3}[-. /|]\d{2}[-. /|]\d{4}|\d{9}|\d(?: \d){8})(?!\d)/y;
const ssnShape = /(?<!\d)\d{3}[-. /|]\d{2}[-. /|]\d{4}(?!\d)/g;
const phoneValue = /\+?[\d(][\d(). -]{6,20}\d(?!\d)/y;

interface LabelRow {
  label: RegExp;
  type: EntityType | undefined;
  value: RegExp;
  confidence: number;
  proof?: Proof;
  near?: 'ssn' | 'itin';
}

const word = (source: string) => new RegExp(String.raw`(?<![\p{L}\p{N}])(?:${source})(?![\p{L}\p{N}])`, 'giu');
const y = (source: string) => new RegExp(source, 'iuy');

// A line's address label is a whole word after a blank, a bullet or the line break, so the words
// of the label alone tell when a text cannot hold one.
const addressLabelWords = 'home address|address|adres|adresse|anschrift|dirección|domicilio|indirizzo';
const addressLabel = new RegExp(String.raw`(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:${addressLabelWords})(?=[ \t]*:)`, 'giu');
const addressLabelWord = new RegExp(String.raw`(?<![\p{L}])(?:${addressLabelWords})(?![\p{L}])`, 'giu');

// Cues whose runs are read from a looser expression every match of theirs is also a match of.
const plannedBy = new Map<RegExp, RegExp>([[addressLabel, addressLabelWord]]);

const labelRows: LabelRow[] = [
  {
    label: word(
      String.raw`date of birth|d\.o\.b\.?|dob|birthday|date de naissance|née? le|data di nascita|nat[oa]|fecha de nacimiento|nacid[oa]s?|data de nascimento|nascid[oa]|geboortedatum|geburtsdatum|geboren|födelsedatum|född|fødselsdato|født|data urodzenia|urodzon[ya]|born|nac\.`,
    ),
    type: 'DOB',
    value: dateValue,
    confidence: 0.93,
  },
  {
    label: word(String.raw`social security(?: (?:number|no\.?|#))?|ssn|ss #|soc\. sec\.`),
    type: 'SSN',
    value: ssnValue,
    confidence: 0.94,
    near: 'ssn',
  },
  {
    label: word(String.raw`(?:numéro de )?sécurité sociale`),
    type: 'SSN',
    value: y(String.raw`(?:\d{3}[-. /|]\d{2}[-. /|]\d{4}|\d{13,15}|\d{9})(?!\d)`),
    confidence: 0.9,
    near: 'ssn',
  },
  {
    label: word('individual taxpayer identification number|itin'),
    type: 'SSN',
    value: ssnValue,
    confidence: 0.93,
    near: 'itin',
  },
  {
    label: word('employer identification number|federal (?:tax )?identification number|federal tax id|ein'),
    type: 'DOC_REF',
    value: y(String.raw`(?:\d{2}-\d{7}|\d{9})(?!\d)`),
    confidence: 0.92,
  },
  {
    label: word('matricule|matrikel(?:nummer)?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:\d{11,13}|\d{8} ?\d{3} ?\d{2})(?!\d)`),
    confidence: 0.93,
  },
  { label: word('bsn'), type: 'DOC_REF', value: y(String.raw`\d{8,9}(?!\d)`), confidence: 0.93 },
  { label: word('sozialversicherungsnummer'), type: 'DOC_REF', value: y(String.raw`\d{9,12}(?!\d)`), confidence: 0.93 },
  {
    label: word('codice fiscale'),
    type: 'DOC_REF',
    value: y('[a-z]{6}\\d{2}[a-z]\\d{2}[a-z]\\d{3}[a-z]'),
    confidence: 0.93,
  },
  { label: /(?<![\p{L}\p{N}])NIE(?![\p{L}\p{N}])/gu, type: 'DOC_REF', value: y('[xyz]\\d{7}[a-z]'), confidence: 0.93 },
  { label: word('nif'), type: 'DOC_REF', value: y(String.raw`\d{9}(?!\d)`), confidence: 0.93 },
  { label: word('cpr(?:-nummer)?'), type: 'DOC_REF', value: y(String.raw`\d{6}-?\d{4}(?!\d)`), confidence: 0.93 },
  {
    label: word('fødselsnummer(?:et)?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:mitt\s+)?\d{11}(?!\d)`),
    confidence: 0.93,
  },
  { label: word('pesel'), type: 'DOC_REF', value: y(String.raw`\d{11}(?!\d)`), confidence: 0.93 },
  {
    label: word('(?:n°|no\\.|numéro) ?national(?: id)?|id national|nir'),
    type: 'DOC_REF',
    value: y(String.raw`\d{11,15}(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('(?:n°|no\\.|numéro) ?dossier'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{2,6}-\d{2}-\d{4,8}|\d{5,13})(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('accession(?: (?:no\\.?|number|#))?|mrn'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{1,4}[- ]?\d{2,}(?:[- ]\d+)*|\d{5,13})(?!\d)`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('rx|prescription(?: (?:no\\.?|number|#))?'),
    type: 'DOC_REF',
    value: y(String.raw`(?:RX-\d{4,10}|[A-Z]{2}-\d{4,10})(?!\d)`),
    confidence: 0.88,
    proof: 'proposed',
  },
  {
    label: word(
      'account(?: (?:number|no\\.?|#))?|acct|routing(?: number)?|sort code|(?:bank)?rekeningnummer|rekening|kontonummer|bankkonto|numéro de compte|número de cuenta|numero di conto(?: corrente)?',
    ),
    type: 'BANK_ACCOUNT',
    value: y(String.raw`(?:\d{8,17}|\d{2}-\d{2}-\d{2})(?!\d)`),
    confidence: 0.93,
  },
  {
    label: word(
      'my number is|mein(?:e)? nummer ist|mon numéro est|mi número es|il mio numero è|mijn nummer is|o meu número é|mitt nummer är|mitt nummer er|mit nummer er|mój numer to',
    ),
    type: 'PHONE',
    value: phoneValue,
    confidence: 0.9,
  },
  {
    label: word(
      '(?:call|text|contact) me (?:at|on)|whatsapp me(?: (?:at|on))?|reach me (?:at|on)|bel me op|appelle-moi au|ruf mich (?:unter|an unter)|chiamami al|llámame al|liga-me para|ring mig på|ring meg på|ring mig på|zadzwoń do mnie na|erreichbar unter',
    ),
    type: 'PHONE',
    value: phoneValue,
    confidence: 0.9,
  },
  {
    label: word(
      '(?:phone|telephone|mobile|cell)(?: number)?|tel\\.?|fax|telefoon(?:nummer)?|téléphone|portable|telefonnummer(?:et)?|handy(?:nummer)?|telefone|telemóvel|teléfono|móvil|cellulare|telefono|telefon|mobilnummer(?:et)?|komórkowy|komórka',
    ),
    type: 'PHONE',
    value: y(
      String.raw`(?:(?:is|ist|est|es|är|er|è|é|à|at|on|unter|au|al|op|på|na|:)\s+)?\+?[\d(][\d(). -]{6,20}\d(?!\d)`,
    ),
    confidence: 0.92,
  },
  {
    label: word(
      'passport(?: (?:no\\.?|number|#))?|travel document|passeport|reisepass(?:nummer)?|pasaporte|paspoort(?:nummer)?|passaporto',
    ),
    type: 'PASSPORT_NUMBER',
    value: y('(?=[A-Z0-9]*\\d)[A-Z0-9]{6,12}(?![A-Za-z0-9])'),
    confidence: 0.93,
  },
  {
    label: word('woon op|woont op|wohne in der'),
    type: 'ADDRESS',
    value: y(String.raw`\p{Lu}[\p{L}-]{2,}(?:\s+\p{L}+)?\s+\d+[a-z]?`),
    confidence: 0.9,
  },
  {
    label: addressLabel,
    type: 'ADDRESS',
    value: y(String.raw`(?:\d+[a-z]?[ \t,]+[^\n,]{3,50}|[^\n,\d]{3,50}[ \t]\d+[a-z]?)(?=[ \t]*(?:,|\n|$))`),
    confidence: 0.9,
  },
  {
    label: word('utility id|customer id|account id'),
    type: 'DOC_REF',
    value: y(String.raw`(?:[A-Z]{1,4}-?\d{4,10}|\d{8,17})(?![\p{L}\p{N}])`),
    confidence: 0.9,
    proof: 'proposed',
  },
  {
    label: word('(?:n°|no\\.|numéro) ?(?:fiche|formulaire|template)'),
    type: undefined,
    value: y('[A-Z0-9][A-Z0-9-]{1,20}'),
    confidence: 0,
  },
];

const linking = /(?:is|was|ist|est|es|är|er|è|é|it's|it is|c'est|#)[ \t]+/iy;
const skipChars = /[ \t:=#\-–]*/y;

function valueAt(text: string, at: number, value: RegExp): [number, number] | undefined {
  const tryAt = (pos: number) => {
    value.lastIndex = pos;
    const m = value.exec(text);
    return m ? ([pos, pos + m[0].length] as [number, number]) : undefined;
  };
  skipChars.lastIndex = at;
  const start = at + (skipChars.exec(text)?.[0].length ?? 0);
  const direct = tryAt(start);
  if (direct) return direct;
  linking.lastIndex = start;
  const link = linking.exec(text);
  return link ? tryAt(start + link[0].length) : undefined;
}

const itinNear = /(?<!\d)9\d{2}[-. ]\d{2}[-. ]\d{4}(?!\d)/;
const ssnNear = /(?<!\d)\d{3}[-. /|]\d{2}[-. /|]\d{4}(?!\d)/;
const spacedSsnLine = /(?:^|\n)[ \t]*(\d(?: \d){8})[ \t]*(?:\n|$)/;

function nearSsn(text: string, labelStart: number, labelEnd: number, itin: boolean): [number, number] | undefined {
  let window = text.slice(labelEnd, labelEnd + 180);
  const blank = window.search(/\n[ \t]*\n/);
  if (blank >= 0) window = window.slice(0, blank);
  // The first five lines of what is left.
  for (let lineBreak = -1, n = 0; n < 5; n++) {
    lineBreak = window.indexOf('\n', lineBreak + 1);
    if (lineBreak < 0) break;
    if (n === 4) window = window.slice(0, lineBreak);
  }
  const m = (itin ? itinNear : ssnNear).exec(window) ?? spacedSsnLine.exec(window);
  if (m) {
    const inner = m[1] ?? m[0];
    const s = labelEnd + m.index + m[0].indexOf(inner);
    return [s, s + inner.length];
  }
  const lineStart = text.lastIndexOf('\n', text.lastIndexOf('\n', labelStart - 1) - 1) + 1;
  const lineEnd = text.indexOf('\n', labelEnd);
  const region = text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd);
  const all = [...region.matchAll(ssnShape)];
  const last = all[all.length - 1];
  return last ? [lineStart + last.index!, lineStart + last.index! + last[0].length] : undefined;
}

const yearRangeOrDate =
  /^(?:(?:19|20)\d{2}\s*[-–]\s*(?:19|20)?\d{2}|\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{2}-\d{2})$/;

function labelRowFindings(text: string, runs: RunStarts | undefined, out: Finding[]): void {
  for (const row of labelRows) {
    for (const m of cueMatches(text, row.label, runs)) {
      const labelEnd = m.index! + m[0].length;
      let span = valueAt(text, labelEnd, row.value);
      if (!span && row.near) span = nearSsn(text, m.index!, labelEnd, row.near === 'itin');
      if (!span) continue;
      let [s, e] = span;
      if (row.type === 'PHONE') {
        const digitsAt = text.slice(s, e).search(/[+\d(]/);
        s += digitsAt;
        if (yearRangeOrDate.test(text.slice(s, e).trim())) continue;
      }
      while (e > s && /\s/.test(text[e - 1])) e--;
      if (containsPlaceholder(text.slice(s, e)) || overlapsAny(out, s, e)) continue;
      if (row.type === undefined) {
        out.push({ ...found(text, s, e, 'DOC_REF', 0), source: 'cue', confidence: -1 });
        continue;
      }
      out.push(found(text, s, e, row.type, row.confidence, row.proof ?? 'proven'));
    }
  }
}

// ---------------------------------------------------------------- identifier table

const identifierRows: Array<{ label: RegExp; type: EntityType; confidence: number }> = [
  {
    label: word(
      'steuer-?id|steuerliche identifikationsnummer|identifikationsnummer|numéro fiscal|número de identificación fiscal|codice fiscale|fiscaal nummer|número de contribuinte|personnummer|skattenummer|numer identyfikacji podatkowej|nip',
    ),
    type: 'DOC_REF',
    confidence: 0.92,
  },
  {
    label: /(?<![\p{L}\p{N}])(?:DNI|NIE|NIF|CF|RG|PESEL|BSN|CPR|AHV)(?![\p{L}\p{N}])/gu,
    type: 'DOC_REF',
    confidence: 0.92,
  },
  {
    label: word(
      'numéro de sécu|número de la seguridad social|numero di previdenza sociale|sofinummer|número da segurança social',
    ),
    type: 'SSN',
    confidence: 0.93,
  },
  { label: /(?<![\p{L}\p{N}])(?:NSS|NIR)(?![\p{L}\p{N}])/gu, type: 'SSN', confidence: 0.93 },
  {
    label: word(
      'passnummer|pass-nr\\.?|passport|passeport|reisepass|pasaporte|paspoort|passaporto|paszport|passaporte',
    ),
    type: 'PASSPORT_NUMBER',
    confidence: 0.93,
  },
  { label: word('iban'), type: 'IBAN', confidence: 0.94 },
  {
    label: word(
      '(?:credit|debit|bank) card(?: number)?|card number|kreditkarte|karte(?:nnummer)?|ec-karte|carte bancaire|numéro de carte|tarjeta|número de tarjeta|carta di credito|numero della carta|creditcard|kaartnummer|cartão|kortnummer|kort|numer karty|karta',
    ),
    type: 'CARD_NUMBER',
    confidence: 0.93,
  },
];

const identifierValue = /[A-Za-z0-9](?:[A-Za-z0-9]|[ .\-/](?=[A-Za-z0-9])){3,40}/y;
const shortWord = /[\p{L}]{1,14}[ \t:.]+/uy;

function identifierFindings(text: string, runs: RunStarts | undefined, out: Finding[]): void {
  for (const row of identifierRows) {
    for (const m of cueMatches(text, row.label, runs)) {
      let at = m.index! + m[0].length;
      skipChars.lastIndex = at;
      at += skipChars.exec(text)?.[0].length ?? 0;
      let span: [number, number] | undefined;
      for (let skipped = 0; skipped <= 4 && !span; skipped++) {
        identifierValue.lastIndex = at;
        const v = identifierValue.exec(text);
        if (v && /\d/.test(v[0])) span = [at, at + trimValue(v[0], row.type).length];
        else {
          shortWord.lastIndex = at;
          const w = shortWord.exec(text);
          if (!w) break;
          at += w[0].length;
        }
      }
      if (!span) continue;
      const value = text.slice(span[0], span[1]);
      if (!identifierValueOk(value, row.type)) continue;
      if (overlapsAny(out, span[0], span[1])) continue;
      out.push(found(text, span[0], span[1], row.type, row.confidence));
    }
  }
}

// A value ends before a trailing word (letters only) that is not part of it.
function trimValue(value: string, type: EntityType): string {
  let v = value;
  if (type !== 'PASSPORT_NUMBER' && type !== 'IBAN' && type !== 'DOC_REF') v = v.replace(/[ .\-/]+[A-Za-z]+$/, '');
  v = v.replace(/[ .\-/]+[a-z]{2,}$/, '');
  return v;
}

function identifierValueOk(value: string, type: EntityType): boolean {
  const compact = value.replace(/[ .\-/]/g, '');
  if (type === 'IBAN' && compact.length < 8) return false;
  if (type === 'PASSPORT_NUMBER') {
    if (compact.length < 4) return false;
    if (!/[A-Za-z]/.test(compact) && compact.length < 7) return false;
  } else if (compact.length < 6) return false;
  if (/^(?:19|20)\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])$/.test(compact)) return false;
  if (type === 'CARD_NUMBER') return /^\d{12,19}$/.test(compact);
  return true;
}

// ---------------------------------------------------------------- broken IBANs, spelled digits

const ibanLengths: Readonly<Record<string, number>> = {
  AD: 24,
  AT: 20,
  BE: 16,
  BG: 22,
  CH: 21,
  CY: 28,
  CZ: 24,
  DE: 22,
  DK: 18,
  EE: 20,
  ES: 24,
  FI: 18,
  FR: 27,
  GB: 22,
  GI: 23,
  GR: 27,
  HR: 21,
  HU: 28,
  IE: 22,
  IS: 26,
  IT: 27,
  LI: 21,
  LT: 20,
  LU: 20,
  LV: 21,
  MC: 27,
  MT: 31,
  NL: 18,
  NO: 15,
  PL: 28,
  PT: 25,
  RO: 24,
  SE: 24,
  SI: 19,
  SK: 24,
  SM: 27,
};

const ibanOpening = /([A-Za-z]{2})(\d{2})/g;
const ibanGap = /[ \t\r]{1,2}(?:\n[ \t\r]{0,2})?|\n[ \t\r]{0,2}/y;

const isAsciiLetterOrDigit = (c: number) =>
  (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a);

// Country codes with their check digits, no letter or digit before them. The edge is checked here:
// an expression that opens with a look-behind is tried at every place of the text.
export function ibanOpenings(text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  ibanOpening.lastIndex = 0;
  for (let m = ibanOpening.exec(text); m; m = ibanOpening.exec(text)) {
    if (m.index > 0 && isAsciiLetterOrDigit(text.charCodeAt(m.index - 1))) ibanOpening.lastIndex = m.index + 1;
    else out.push(m);
  }
  return out;
}

export function brokenIbans(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of ibanOpenings(text)) {
    const length = ibanLengths[m[1].toUpperCase()];
    if (!length) continue;
    let i = m.index;
    let count = 0;
    let lineBreaks = 0;
    while (i < text.length && count < length) {
      const c = text.charCodeAt(i);
      if (isAsciiLetterOrDigit(c)) {
        count++;
        i++;
        continue;
      }
      // One blank before the next group is the common gap: stepped over without the expression.
      if (c === 0x20 && i + 1 < text.length && isAsciiLetterOrDigit(text.charCodeAt(i + 1))) {
        i++;
        continue;
      }
      ibanGap.lastIndex = i;
      const gap = ibanGap.exec(text);
      if (!gap) break;
      if (gap[0].includes('\n')) {
        if (lineBreaks > 0 || count < 8) break;
        lineBreaks++;
      }
      i += gap[0].length;
    }
    if (count !== length || (i < text.length && isAsciiLetterOrDigit(text.charCodeAt(i)))) continue;
    const start = m.index;
    const span = text.slice(start, i);
    if (!/\s/.test(span)) continue; // a whole IBAN is the pattern rows' job
    // The span holds only the characters read and the gaps between them.
    const collected = span.replace(/[^A-Za-z0-9]/g, '');
    if (ibanValid(collected.toUpperCase())) out.push(found(text, start, i, 'IBAN', 0.95));
    else if (/^[A-Z]{2}\d{2}/.test(collected) && (collected.match(/\d/g) ?? []).length >= 10)
      out.push(found(text, start, i, 'IBAN', 0.95, 'proposed'));
  }
  return nonOverlapping(out);
}

const digitWords: Readonly<Record<string, string>> = Object.fromEntries(
  (
    [
      ['0', 'zero oh nul null zéro cero zero zero nolla noll zero'],
      ['1', 'one een eins un uno um en ett jeden'],
      ['2', 'two twee zwei deux dos due dois to två dwa'],
      ['3', 'three drie drei trois tres tre três tre trzy'],
      ['4', 'four vier quatre cuatro quattro quatro fire fyra cztery'],
      ['5', 'five vijf fünf cinq cinco cinque fem pięć'],
      ['6', 'six zes sechs seis sei seks sex sześć'],
      ['7', 'seven zeven sieben sept siete sette sete syv sju siedem'],
      ['8', 'eight acht huit ocho otto oito åtte åtta otte osiem'],
      ['9', 'nine negen neun neuf nueve nove ni nio dziewięć'],
    ] as const
  ).flatMap(([d, list]) => list.split(' ').map((w) => [w, d])),
);

const spelledLabel = word(
  'card number|credit card|debit card|kaartnummer|creditcard|kartennummer|kreditkarte|numéro de carte|número de tarjeta|numero della carta|social security(?: number)?|ssn',
);

export function spelledDigits(text: string, runs?: RunStarts): Finding[] {
  const out: Finding[] = [];
  for (const m of cueMatches(text, spelledLabel, runs)) {
    const card = !/social|ssn/i.test(m[0]);
    const re = /(?:[ \t,:\-–]|is|ist|est|es)*?(\d|[\p{L}]+)/uy;
    re.lastIndex = m.index! + m[0].length;
    let digits = '';
    let spelled = false;
    let start = -1;
    let end = -1;
    let r: RegExpExecArray | null;
    while (digits.length < 19 && (r = re.exec(text))) {
      const token = r[1].toLowerCase();
      const d = /^\d$/.test(token) ? token : digitWords[token];
      if (d === undefined) {
        if (start < 0 && /^(?:is|ist|est|es|number|nummer)$/.test(token)) continue;
        break;
      }
      if (d !== token) spelled = true;
      if (start < 0) start = r.index + r[0].length - r[1].length;
      end = r.index + r[0].length;
      digits += d;
    }
    if (!spelled || start < 0) continue;
    if (card ? digits.length >= 13 && luhnValid(digits) : digits.length === 9)
      out.push(found(text, start, end, card ? 'CARD_NUMBER' : 'SSN', 0.93));
  }
  return out;
}

// ---------------------------------------------------------------- tables, address blocks, DOB phrases

function tableCells(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  const starts: number[] = [];
  let offset = 0;
  for (const l of lines) {
    starts.push(offset);
    offset += l.length + 1;
  }
  for (let i = 0; i + 1 < lines.length; i++) {
    if (!/^\s*\|.*\|\s*$/.test(lines[i]) || !/^\s*\|[\s:|-]+\|\s*$/.test(lines[i + 1])) continue;
    const headers = lines[i]
      .split('|')
      .slice(1, -1)
      .map((h) => h.trim());
    const rowsFor = headers.map((h) =>
      labelRows.find((r) => r.type && new RegExp(`^(?:${r.label.source})$`, 'iu').test(h)),
    );
    for (let r = i + 2; r < lines.length && /^\s*\|/.test(lines[r]); r++) {
      const bars = [...lines[r].matchAll(/\|/g)].map((b) => b.index!);
      for (let c = 0; c + 1 < bars.length; c++) {
        const row = rowsFor[c];
        if (!row) continue;
        const cellStart = starts[r] + bars[c] + 1;
        const raw = lines[r].slice(bars[c] + 1, bars[c + 1]);
        const lead = raw.length - raw.trimStart().length;
        row.value.lastIndex = cellStart + lead;
        const v = row.value.exec(text);
        if (v && v.index + v[0].length <= starts[r] + bars[c + 1])
          out.push(
            found(text, v.index, v.index + v[0].trimEnd().length, row.type!, row.confidence, row.proof ?? 'proven'),
          );
      }
    }
  }
  return out;
}

const postcodeLine =
  /^[ \t]*(?:\d{4}[ \t]?[A-Z]{2}|\d{5}|\d{4}|\d{2}-\d{3}|\d{3}[ \t]\d{2}|[A-Z]{1,2}\d[A-Z\d]?[ \t]?\d[A-Z]{2})[ \t]+\p{Lu}[\p{L}-]+/u;
const streetLine =
  /^[ \t]*(?:\d+[a-zA-Z]?[ \t]+(?:[\p{L}.'-]+[ \t]*){1,5}|\p{Lu}[\p{L}.'-]+(?:[ \t]+[\p{L}.'-]+){0,4}[ \t]+\d+[a-zA-Z]?(?:[ \t]*[-/][ \t]*\d+)?)[ \t]*,?[ \t]*$/u;

function addressBlocks(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  let offset = 0;
  for (let i = 0; i + 1 < lines.length; i++) {
    const line = lines[i];
    const start = offset;
    offset += line.length + 1;
    // The postcode, tried at the next line's start only, turns nearly every line away first.
    if (!postcodeLine.test(lines[i + 1]) || !/\d/.test(line) || !streetLine.test(line)) continue;
    const lead = line.length - line.trimStart().length;
    const next = lines[i + 1].replace(/[ \t,]+$/, '');
    const end = offset + next.length;
    out.push(found(text, start + lead, end, 'ADDRESS', 0.88));
  }
  return out;
}

const dobPhrases = word(
  String.raw`(?:i was born|born|my birthday is|ich bin am|geboren am|mein geburtstag ist(?: der| am)?|je suis née? le|née? le|nací el|nacid[oa] el|sono nat[oa] il|nat[oa] il|ik ben geboren op|geboren op|nasci(?: em| a| no dia)?|nascid[oa](?: em| a| no dia)|jag föddes|jag är född|född|jeg ble født|jeg er født|født|urodziłem się|urodziłam się|urodzon[ya])(?: on| den| il| el| em| op| am| le)?`,
);
const ssnIsMine = 'is my (?:ssn|social security)';
const isMySsn = new RegExp(String.raw`(?<!\d)(\d{3}[-. ]\d{2}[-. ]\d{4}|\d{9})(?!\d)(?=[ \t]+${ssnIsMine})`, 'giu');
// The phrase alone, after a blank as it stands in `isMySsn`: a text without it skips that scan.
const ssnIsMinePhrase = new RegExp(String.raw`(?<![\p{L}])${ssnIsMine}`, 'giu');

function dobAndSsnPhrases(text: string, runs: RunStarts | undefined): Finding[] {
  const out: Finding[] = [];
  for (const m of cueMatches(text, dobPhrases, runs)) {
    const span = valueAt(text, m.index! + m[0].length, dateValue);
    if (span) out.push(found(text, span[0], span[1], 'DOB', 0.93));
  }
  if (cueMayMatch(ssnIsMinePhrase, runs))
    for (const m of text.matchAll(isMySsn)) out.push(found(text, m.index!, m.index! + m[1].length, 'SSN', 0.93));
  return out;
}

// ---------------------------------------------------------------- structured identifiers

const orderWords =
  /(?<![\p{L}])(?:order|ref|reference|invoice|nr|no|ticket|case|bestellung|rechnung|commande|facture|pedido|factura|ordine|fattura|bestelling|factuur|encomenda|fatura|order|faktura|zamówienie|ärende|sak)[ .:#]*$/iu;

function validDayMonth(yy: string, mm: string, dd: string): boolean {
  const m = Number(mm);
  const d = Number(dd) > 60 ? Number(dd) - 60 : Number(dd);
  return m >= 1 && m <= 12 && d >= 1 && d <= 31 && yy.length === 2;
}

const fiscalCode = /(?<![A-Za-z0-9])[A-Z]{6}\d{2}[ABCDEHLMPRST]\d{2}[A-Z]\d{3}[A-Z](?![A-Za-z0-9])/g;
// The part of a fiscal code after its six capitals: looked for first, as a scan opening with a
// digit is several times cheaper than one opening with a run of capitals.
const fiscalCodeDigits = /\d{2}[ABCDEHLMPRST]\d{2}[A-Z]\d{3}[A-Z]/;

function structuredIdentifiers(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(/(?<![\d-])(?:19|20)?(\d{2})(\d{2})(\d{2})([-+])\d{4}(?!\d)/g)) {
    if (!validDayMonth(m[1], m[2], m[3])) continue;
    if (orderWords.test(text.slice(Math.max(0, m.index! - 16), m.index!).trimEnd())) continue;
    out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  }
  for (const m of text.matchAll(/(?<!\d)\d{3}\.\d{3}\.\d{3}-\d{2}(?!\d)/g))
    out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  if (fiscalCodeDigits.test(text))
    for (const m of text.matchAll(fiscalCode)) out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  for (const m of text.matchAll(/(?<!\d)[12] \d{2} (?:0[1-9]|1[0-2]) (?:\d{2}|2[AB]) \d{3} \d{3}(?: \d{2})?(?!\d)/g))
    out.push(found(text, m.index!, m.index! + m[0].length, 'SSN', 0.9));
  return out;
}

const identificationWord = /identification/i;

function employerNumbers(text: string): Finding[] {
  const out: Finding[] = [];
  // No line names it where the text does not: most texts are not split into lines for it.
  if (!identificationWord.test(text)) return out;
  let offset = 0;
  for (const line of text.split('\n')) {
    if (identificationWord.test(line))
      for (const m of line.matchAll(/(?<!\d)\d{2}-\d{7}(?!\d)/g))
        out.push(found(text, offset + m.index!, offset + m.index! + m[0].length, 'DOC_REF', 0.92));
    offset += line.length + 1;
  }
  return out;
}

// ---------------------------------------------------------------- organisation cues

const legalForms =
  'GmbH|AG|KG|OHG|ASA|AS|AB|A/S|ApS|Oy|Ltd\\.?|Limited|Inc\\.?|LLC|plc|SAS|SARL|S\\.r\\.l\\.|Srl|S\\.p\\.A\\.|SpA|S\\.L\\.|SL|Lda\\.?|Ltda\\.?|Sp\\. z o\\.o\\.|B\\.V\\.|BV|N\\.V\\.|NV|S\\.A\\.|SA|og sønner|och söner|en zonen|i synowie|e figli|y hijos|e filhos|und Söhne|and Sons|et fils|& Sons';
const orgWord = String.raw`(?:\p{Lu}[\p{L}&'’.-]*|&|\d+)`;
export const legalFormRun = new RegExp(
  String.raw`(?<![\p{L}])((?:${orgWord}[ \t]+){0,3}${orgWord})[ \t,]+(${legalForms})(?![\p{L}])`,
  'gu',
);
const legalFormRunAt = new RegExp(legalFormRun.source, 'uy');
const formSite = (forms: readonly string[]) => new RegExp(String.raw`[ \t,](?:${forms.join('|')})(?![\p{L}])`, 'gu');
// Nearly every blank comes before a lower-case letter, so the forms in lower case, each ending in
// a rare word, are looked for only in a text where one of those words stands.
const opensInCapital = (form: string) => /^[A-Z&]/.test(form);
const capitalFormSite = formSite(legalForms.split('|').filter(opensInCapital));
const lowerForms = legalForms.split('|').filter((form) => !opensInCapital(form));
const lowerFormSite = formSite(lowerForms);
const lowerFormEnds = lowerForms.map((form) => form.slice(form.lastIndexOf(' ') + 1).toLowerCase());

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

const employerCue =
  /(?<![\p{L}])(?:work(?:s|ing|ed)? (?:at|for)|employed (?:by|at)|job at|arbeite(?:t|n)? (?:bei|für)|angestellt bei|je travaille (?:chez|à|pour)|travaille (?:chez|pour)|trabajo (?:en|para)|trabaja (?:en|para)|lavoro (?:presso|per|da)|lavora (?:presso|per)|ik werk (?:bij|voor)|werkt (?:bij|voor)|trabalho (?:na|no|em|para)|trabalha (?:na|no|em|para)|jobbar (?:på|hos|för)|arbetar (?:på|hos|för)|jobber (?:i|på|hos|for)|arbejder (?:i|på|hos|for)|pracuję (?:w|dla)|pracuje (?:w|dla))[ \t]+/giu;
const orgNameWord = String.raw`(?:\p{Lu}[\p{L}&'’.-]*|&)`;

const kindLinks = ['of', 'de', 'van', 'der', 'von', 'di', 'du', 'des', 'do', 'da'];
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

const atWords = new Set(['at', 'bei', 'chez', 'presso', 'bij', 'hos']);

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
    const surface = formed ? formed[0] : n[1].replace(/[ \t.,]+$/, '');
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
    const surface = n[1].replace(/[ \t.,]+$/, '');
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

function signatureOrganizations(text: string): Finding[] {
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
    // name line, then up to three lines of job title and organisation
    for (let k = i + 2; k <= i + 4 && k < lines.length; k++) {
      const line = lines[k].trim();
      if (!line || /\d|@/.test(line)) continue;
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

// Every expression a cue scan may turn away; the tests hold each to its plain scan.
export const skippableCues: readonly RegExp[] = [
  ...labelRows.map((row) => row.label),
  ...identifierRows.map((row) => row.label),
  spelledLabel,
  dobPhrases,
  ssnIsMinePhrase,
  employerCue,
];

// ---------------------------------------------------------------- the label-cue pass

export function labelCues(text: string): Finding[] {
  const out: Finding[] = [];
  const words = splitWords(text);
  const runs = letterRuns(text, words);
  labelRowFindings(text, runs, out);
  const primary = [
    ...employerNumbers(text),
    ...brokenIbans(text),
    ...spelledDigits(text, runs),
    ...tableCells(text),
    ...addressBlocks(text),
  ];
  for (const f of primary) if (!overlapsAny(out, f.start, f.end)) out.push(f);
  identifierFindings(text, runs, out);
  for (const f of [
    ...dobAndSsnPhrases(text, runs),
    ...structuredIdentifiers(text),
    ...organizationCues(text, words, runs),
  ]) {
    if (/^\d+$/.test(f.original) && f.type === 'DOC_REF' && f.confidence === 0.9) continue;
    if (!overlapsAny(out, f.start, f.end)) out.push(f);
  }
  // Form codes were held only so that no other row read them.
  return out.filter((f) => f.confidence >= 0).sort((a, b) => a.start - b.start);
}

// ---------------------------------------------------------------- phone cues

export const phoneCandidate =
  /(?<![\d\w+])(?:\(\d{2,5}\)[ .-]?\d{2,4}(?:[ .-]\d{2,4}){0,3}|\d{2,4}(?:[-. ]\d{2,4}){1,4}|\d{7,12})(?![\d\w])/g;
const phoneCandidateBody = new RegExp(phoneCandidate.source.replace(String.raw`(?<![\d\w+])`, ''), 'g');

const refusedBeforePhone = (c: number) => isAsciiLetterOrDigit(c) || c === 0x5f || c === 0x2b;

// The matches of `phoneCandidate`, with its edge checked here: the expression opening with a
// look-behind is tried at every place of the text, its body only where a digit or "(" stands.
export function phoneCandidates(text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  const scan = phoneCandidateBody;
  scan.lastIndex = 0;
  for (let m = scan.exec(text); m; m = scan.exec(text)) {
    if (m.index > 0 && refusedBeforePhone(text.charCodeAt(m.index - 1))) scan.lastIndex = m.index + 1;
    else out.push(m);
  }
  return out;
}

// Whether a span meets any of `spans`, asked for spans that move only to the right: the spans
// are read once, in order of their starts, keeping the furthest end of those begun.
function overlapsMovingRight(spans: readonly Finding[]): (s: number, e: number) => boolean {
  const byStart = [...spans].sort((a, b) => a.start - b.start);
  let next = 0;
  let furthestEnd = -Infinity;
  return (s, e) => {
    while (next < byStart.length && byStart[next].start < e) furthestEnd = Math.max(furthestEnd, byStart[next++].end);
    return furthestEnd > s;
  };
}
const unitAfter =
  /^[ \t]*(?:%|€|\$|£|kr|kroner|kronor|złotych|zł|francs|reais|pesos|yen|dollars|pounds|euros?|bytes|kb|mb|gb|words|users|views|steps|copies|people|visitors|km|kg|m²|m2)(?![\p{L}])/iu;
const phoneWord =
  /(?:call|text|txt|ring|rang|dial|phone|telephone|tel|cell|mobile|landline|whatsapp|sms|extension|reach me|contact me|anrufen|ruf|telefon|handy|appelle|appeler|téléphone|portable|llama|llamar|teléfono|móvil|chiama|chiamare|telefono|cellulare|bel|bellen|telefoon|mobiel|liga|ligar|telemóvel|telefone|ringa|ring|mobil|zadzwoń|dzwoń|komórka)(?![\p{L}])/giu;
const referenceWord =
  /(?:order|invoice|ref|reference|tracking|ticket|booking|confirmation|flight|serial|sku|isbn|postcode|vat|receipt|transaction|shipment|bestellung|rechnung|sendung|commande|facture|réservation|pedido|factura|reserva|ordine|fattura|prenotazione|bestelling|factuur|boeking|encomenda|fatura|beställning|faktura|bokning|bestilling|zamówienie|rezerwacja|numer zamówienia)(?![\p{L}])/giu;

// Where the last of the matches `s.matchAll(re)` gives ends, read without the copy of the
// expression it makes: asked twice for every number a cue may take for a phone number.
function lastIndexOfRe(s: string, re: RegExp): number {
  let last = -1;
  re.lastIndex = 0;
  for (let m = re.exec(s); m; m = re.exec(s)) {
    last = m.index + m[0].length;
  }
  return last;
}

function sentenceBefore(text: string, at: number, span: number): string {
  const head = text.slice(Math.max(0, at - span), at);
  const cut = Math.max(head.lastIndexOf('. '), head.lastIndexOf('! '), head.lastIndexOf('? '), head.lastIndexOf('\n'));
  return cut >= 0 ? head.slice(cut + 1) : head;
}

function digitCount(s: string): number {
  let n = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) n++;
  }
  return n;
}

// Whether every digit of `s` is the same one, read without copying them out.
function oneDigitRepeated(s: string): boolean {
  let first = -1;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c < 0x30 || c > 0x39) continue;
    if (first < 0) first = c;
    else if (c !== first) return false;
  }
  return true;
}

function phoneCandidateOk(text: string, m: RegExpMatchArray): boolean {
  const v = m[0];
  // Most candidates are too short or too long: counted before the digits are read again.
  const count = digitCount(v);
  if (count < 7 || count > 12 || oneDigitRepeated(v)) return false;
  if (yearRangeOrDate.test(v) || /^\d{1,3}(?:[.,]\d{3})+$/.test(v)) return false;
  return !unitAfter.test(text.slice(m.index! + v.length, m.index! + v.length + 12));
}

export function phoneCues(text: string, findings: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  // Candidates do not overlap and come from the left, so no accepted one can block a later one.
  const meetsFloor = overlapsMovingRight(findings.filter((f) => isFloorType(f.type)));
  let lastAccepted = -Infinity;
  for (const m of phoneCandidates(text)) {
    if (!phoneCandidateOk(text, m)) continue;
    const s = m.index;
    const e = s + m[0].length;
    if (meetsFloor(s, e)) continue;
    const before = sentenceBefore(text, s, 70).toLowerCase();
    const phoneAt = lastIndexOfRe(before, phoneWord);
    const refAt = lastIndexOfRe(before, referenceWord);
    let ok = phoneAt >= 0 && phoneAt > refAt;
    if (!ok && s - lastAccepted <= 70 && !/[.!?\n]/.test(text.slice(lastAccepted, s))) ok = refAt < 0;
    if (!ok && refAt < 0) {
      const after = text
        .slice(e, e + 30)
        .split(/[.!?\n]/)[0]
        .toLowerCase();
      const p = after.search(phoneWord);
      const r = after.search(referenceWord);
      ok = p >= 0 && p < 20 && (r < 0 || p < r);
    }
    if (!ok) continue;
    out.push(found(text, s, e, 'PHONE', 0.9));
    lastAccepted = e;
  }
  return out;
}

const extension =
  /^,?[ \t]*(?:ext\.?|extn\.?|extension|x|#|durchwahl|dw\.?|poste|extensión|int\.?|interno|toestel|tst\.?|ramal|wewn\.?|anknytning|lokalnummer|lokal|apparat)[ \t]*\d{1,5}(?!\d)/iu;

export function extendPhoneExtensions(text: string, findings: Finding[]): Finding[] {
  return findings.map((f) => {
    if (f.type !== 'PHONE') return f;
    const m = extension.exec(text.slice(f.end, f.end + 24));
    if (!m) return f;
    const end = f.end + m[0].length;
    if (findings.some((o) => o !== f && o.start < end && f.end < o.end)) return f;
    return { ...f, end, original: text.slice(f.start, end) };
  });
}

// ---------------------------------------------------------------- company and phone after a person

const afterPerson =
  /^[ \t,]*(?:from|at|bei|von der|von dem|von den|vom|chez|de chez|bij|van|z|ze|från|fra|hos|på|vid|ved|i)[ \t]+/iu;

const organizationAfterPerson = new RegExp(String.raw`^${orgNameWord}(?:[ \t]+(?:&[ \t]+)?${orgNameWord}){0,3}`, 'u');

export function companyAndPhoneAfterPerson(text: string, findings: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  const blocked = (s: number, e: number) =>
    findings.some((f) => f.start < e && s < f.end && !(f.type === 'PERSON_NAME' && f.confidence < 0.86)) ||
    overlapsAny(out, s, e);
  const signature = signatureOrganizations(text);
  for (const p of findings) {
    if (p.type !== 'PERSON_NAME') continue;
    const sig = signature.find((o) => o.start > p.end && o.start - p.end < 120);
    if (sig) {
      if (!blocked(sig.start, sig.end)) out.push({ ...sig, confidence: 0.85 });
      continue;
    }
    const lead = afterPerson.exec(text.slice(p.end, p.end + 24));
    if (!lead) continue;
    const at = p.end + lead[0].length;
    const phone = /^\+?[\d(][\d(). -]{6,20}\d(?!\d)/.exec(text.slice(at, at + 30));
    if (phone) {
      if (!blocked(at, at + phone[0].length)) out.push(found(text, at, at + phone[0].length, 'PHONE', 0.88));
      continue;
    }
    const org = organizationAfterPerson.exec(text.slice(at, at + 80));
    if (!org) continue;
    const surface = org[0].replace(/[ \t.,]+$/, '');
    const first = surface.split(/\s+/)[0];
    if (isGivenName(first) || isSurname(first) || /^(?:I|We|He|She|They|Mr|Mrs|Ms|Dr)$/.test(first)) continue;
    if (!blocked(at, at + surface.length)) out.push(found(text, at, at + surface.length, 'ORGANIZATION', 0.85));
  }
  return out;
}

const identifierLabelWords = new RegExp(
  String.raw`^(?:iban|bic|swift|ssn|dob|pesel|bsn|nif|nie|dni|cpr|nir|nss|ahv|ein|itin|mrn|passport|passeport|reisepass|pasaporte|paspoort|passaporto|steuer-?id|codice fiscale|personnummer|fødselsnummer|sozialversicherungsnummer|matricule|account|konto|kontonummer|rekeningnummer|card|karte|carte|tarjeta|carta|kaart|kort|karta)$`,
  'iu',
);

export function isIdentifierLabel(text: string): boolean {
  return identifierLabelWords.test(text.trim());
}

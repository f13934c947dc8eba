// Exception filters: findings that look like personal data but are headers, public names,
// medical or financial vocabulary, legal citations and the like.
import { matchesAfterWordEdge } from './cue_text';
import { isCanonWork } from './canon_works';
import { isPublicEntity } from './passes/public_entities';
import { isPublicFigure, isWineryName } from './name_words';
import { type CollectContext, answerOnce, perText } from './collect_context';
import { firstAbove } from '../lib/sorted';
import { type EntityType, type Finding, entityTypes } from './types';

// Whether a finding stays, given the text it was found in and, for a name, its wording. Each
// exception looks at one finding (its span, type, source and wording) and the text alone.
type Keeps = (f: Finding, wording: Wording | undefined, reading: Reading) => boolean;

const isStrongSource = (f: Finding) => f.source === 'custom' || f.source === 'vault' || f.source === 'self';
const isNameType = (t: EntityType) => t === 'PERSON_NAME' || t === 'ORGANIZATION' || t === 'LOCATION';
const lettersOf = (s: string) => s.toLowerCase().replace(/[^\p{L}]/gu, '');

// Where a pattern stands in a text, left to right: starts and ends both ascend.
interface Spans {
  starts: number[];
  ends: number[];
}

// A text as the exceptions read it, for one collect: each pattern's spans and each line's
// answer, found on first use, and each finding's answer.
interface Reading {
  text: string;
  spans: Map<RegExp, Spans>;
  lines: Map<number, boolean>;
  answers: Map<Finding, boolean>;
  // Whether each paragraph (by its start) is a menu, once asked; whether the text is a court's.
  menus?: Map<number, boolean>;
  court?: boolean;
}

const globalFormCache = new Map<RegExp, RegExp>();

// Where `re` stands in the text, as `text.matchAll` finds it.
function scannedSpans(re: RegExp, text: string): Spans {
  let g = globalFormCache.get(re);
  if (!g) {
    g = new RegExp(re.source, re.flags.includes('g') ? re.flags : `${re.flags}g`);
    globalFormCache.set(re, g);
  }
  const spans: Spans = { starts: [], ends: [] };
  for (const m of matchesAfterWordEdge(text, g)) {
    spans.starts.push(m.index);
    spans.ends.push(m.index + m[0].length);
  }
  return spans;
}

function spansOf(re: RegExp, reading: Reading): Spans {
  let spans = reading.spans.get(re);
  if (!spans) {
    spans = scannedSpans(re, reading.text);
    reading.spans.set(re, spans);
  }
  return spans;
}

// The spans of `re`, none where the text holds no match of `needed`: a short expression that
// matches inside every match of `re`, with the same flags, and is looked for many times faster.
// Medical and legal wording is missing from most texts.
export function spansNeeding(re: RegExp, needed: RegExp, text: string): Spans {
  return needed.test(text) ? scannedSpans(re, text) : { starts: [], ends: [] };
}

// Spans found by a scan of the reading's own, kept with the others under the expression they
// stand for.
function spansFoundBy(re: RegExp, reading: Reading, find: (text: string) => Spans): Spans {
  let spans = reading.spans.get(re);
  if (!spans) {
    spans = find(reading.text);
    reading.spans.set(re, spans);
  }
  return spans;
}

// Only the first span ending after the finding's start can be the first to overlap it.
function overlapsAny(f: Finding, { starts, ends }: Spans): boolean {
  const i = firstAbove(ends, f.start);
  return i < starts.length && starts[i] < f.end;
}

const outsideSpans =
  (re: RegExp, applies: (f: Finding) => boolean): Keeps =>
  (f, _w, reading) =>
    !applies(f) || !overlapsAny(f, spansOf(re, reading));

const attachedFileHeaders = outsideSpans(/^Attached file:.*$/gm, () => true);

const instructionWords = new Set(
  'summarize summary extract translate review draft rewrite analyze analyse compare explain outline describe'.split(
    ' ',
  ),
);
const instructionFilter: Keeps = (f, w) => !(f.type === 'PERSON_NAME' && w!.instruction);

// An alternation of words, each opening with a plain letter, grouped by that letter for an
// expression that ignores case: the engine tries every alternative at every position of a text,
// and grouped it tries one group. Words of different first letters never match at one place,
// and each group keeps its words' order, so the first word to match is the same.
export function byFirstLetter(alternation: string): string {
  const groups = new Map<string, string[]>();
  for (const word of alternation.split('|')) {
    const first = word[0].toLowerCase();
    if (!/^[a-z]$/.test(first)) throw new Error(`not a plain letter: ${word}`);
    const rests = groups.get(first) ?? [];
    rests.push(word.slice(1));
    groups.set(first, rests);
  }
  return [...groups].map(([first, rests]) => `${first}(?:${rests.join('|')})`).join('|');
}

const usStates = `Alabama|Alaska|Arizona|Arkansas|California|Colorado|Connecticut|Delaware|Florida|Georgia|Hawaii|Idaho|Illinois|Indiana|Iowa|Kansas|Kentucky|Louisiana|Maine|Maryland|Massachusetts|Michigan|Minnesota|Mississippi|Missouri|Montana|Nebraska|Nevada|New Hampshire|New Jersey|New Mexico|New York|North Carolina|North Dakota|Ohio|Oklahoma|Oregon|Pennsylvania|Rhode Island|South Carolina|South Dakota|Tennessee|Texas|Utah|Vermont|Virginia|Washington DC|Washington D\\.C\\.|West Virginia|Wisconsin|Wyoming`;
const countries = `District of Columbia|United States of America|United States|USA|U\\.S\\.A\\.|U\\.S\\.|Luxembourg|Singapore|Liechtenstein|Andorra|Monaco|Malta|Bahrain|Qatar|Iceland`;
const publicPlaceMention = new RegExp(
  `(?<![\\p{L}])(?:the\\s+)?(?:${byFirstLetter(`${usStates}|${countries}`)})(?:'s)?(?![\\p{L}])`,
  'giu',
);
const publicPlaceWhole = new RegExp(
  `^(?:the\\s+)?(?:${usStates}|${countries}|US|U\\.S|U\\.S\\.A|DC|D\\.C|D\\.C\\.)(?:'s)?$`,
  'iu',
);
const sportsLeagues = new Set([
  'formula one',
  'formula 1',
  'f1',
  'formula e',
  'nascar',
  'indycar',
  'nfl',
  'nba',
  'mlb',
  'nhl',
  'mls',
  'premier league',
  'champions league',
  'la liga',
  'serie a',
  'bundesliga',
  'world cup',
  'super bowl',
  'grand prix',
  'uefa',
]);

export function isUsStateOrCountry(text: string): boolean {
  return publicPlaceWhole.test(text.trim());
}

const publicNames: Keeps = (f, w, reading) =>
  !isNameType(f.type) || !(w!.publicName || overlapsAny(f, spansOf(publicPlaceMention, reading)));

export const procedure =
  /(?<![\p{L}])(?:radical\s+)?(?:prostatectom(?:y|ies)|mastectom(?:y|ies)|hysterectom(?:y|ies)|appendectom(?:y|ies)|colectom(?:y|ies)|cholecystectom(?:y|ies)|thyroidectom(?:y|ies)|nephrectom(?:y|ies)|laminectom(?:y|ies)|craniotom(?:y|ies)|laparotom(?:y|ies)|prostectemy|prostectomy|biops(?:y|ies)|chemotherapy|radiotherapy)(?![\p{L}])/giu;
export const procedureNeeds = /ectom|otom|ectemy|biops|therapy/iu;
const procedureSpans = (text: string) => spansNeeding(procedure, procedureNeeds, text);
const medicalProcedures: Keeps = (f, w, reading) => {
  if (f.type !== 'PERSON_NAME') return true;
  if (w!.procedureWord) return false;
  const spans = spansFoundBy(procedure, reading, procedureSpans);
  if (w!.radical && spans.starts.some((s) => s >= f.end && s - f.end <= 16)) return false;
  return !overlapsAny(f, spans);
};

const financeLabWords = new Set(
  `glucose hemoglobin haemoglobin hematocrit cholesterol triglycerides creatinine sodium potassium
calcium albumin bilirubin platelets platelet leukocytes lymphocytes neutrophils ferritin insulin urea protein plasma serum
specimen sample result results reference range units value values normal abnormal fasting blood urine test panel lipid
thyroid vitamin iron magnesium chloride phosphate enzyme enzymes ebitda revenue revenues quarterly annual income net gross
profit loss losses margin margins earnings dividend dividends shares share equity assets liabilities balance sheet cash flow
operating expenses expense taxpayer tax taxes deduction deductions credit credits refund payment payments interest principal
loan mortgage statement account accounts total subtotal amount due fiscal year period quarter budget forecast capital
investment investments portfolio fund funds securities stock stocks bond bonds yield return returns rate rates fee fees cost
costs price prices sales gain gains invoice billing`.split(/\s+/),
);
const formWords = new Set(
  'agent authorization authorized consent declaration filing form identification instruction instructions practitioner provider refund signature submission taxpayer treasury withdrawal'.split(
    ' ',
  ),
);
const tickerOrCode =
  /^(?:\$[A-Z]{1,5}|(?:NYSE|NASDAQ|AMEX|LSE|TSX)\s*:?\s*[A-Z]{1,5}|Q[1-4](?:\s+\d{2,4})?|FY\s?\d{2,4}|[12]H(?:\s+\d{2,4})?|10-Q|10-K|8-K|20-F|6-K)$/;
const capsAfterExchange = /(?:NYSE|NASDAQ|AMEX|LSE|TSX|\$)\s*:?\s*$/;
const referenceWord =
  /^(?:exhibit|appendix|annex|schedule|item|note|form|table|figure|case|docket|index)\s+(?:no\.?\s*)?[\w.-]*\d[\w.-]*$/i;
const labValueAfter =
  /^[ \t]*:?[ \t]*\d+(?:[.,]\d+)?(?:\s*[-–]\s*\d+(?:[.,]\d+)?)?\s*(?:%|(?:mg|g|µg|ug|ng|pg|mmol|µmol|umol|mEq|IU|U|mIU|fL|mmHg|bpm|kg|cm|mm|mL|dL|L)(?:\/(?:dL|L|mL|min|h|hr|day))?(?![\p{L}])|10\^9\/L)/u;

// A run of digits, maybe after blanks and a colon, follows `at`: the start every lab value has.
function digitFollows(text: string, at: number): boolean {
  let k = at;
  while (text[k] === ' ' || text[k] === '\t') k++;
  if (text[k] === ':') k++;
  while (text[k] === ' ' || text[k] === '\t') k++;
  return text[k] >= '0' && text[k] <= '9';
}

const financeAndLab: Keeps = (f, w, { text }) => {
  if (isStrongSource(f) || !isNameType(f.type)) return true;
  if (w!.financeTerm) return false;
  if (
    w!.capitals &&
    (capsAfterExchange.test(text.slice(Math.max(0, f.start - 10), f.start)) ||
      /^\s*\d/.test(text.slice(f.end, f.end + 3)))
  )
    return false;
  if (w!.financeWord && /^\s+(?:name|signature|initials?|address)\b/i.test(text.slice(f.end, f.end + 20))) return false;
  if (f.type === 'PERSON_NAME' && digitFollows(text, f.end) && labValueAfter.test(text.slice(f.end, f.end + 40)))
    return false;
  return true;
};

// A ticker, a quarter, a reference (Exhibit 4), a run of finance or lab words, or a form word.
function isFinanceTerm(t: string, single: string): boolean {
  if (tickerOrCode.test(t) || referenceWord.test(t)) return true;
  const long = t.toLowerCase().match(/\p{L}{3,}/gu) ?? [];
  if (long.length >= 2 && long.every((w) => financeLabWords.has(w))) return true;
  return !/\s/.test(t) && formWords.has(single);
}

const menuWords =
  /(?<![\p{L}])(?:speisekarte|menükarte|vorspeisen?|hauptspeisen?|nachspeisen?|getränke|carte|antipasti|primi|secondi|contorni|entrées?|appetizers?|starters?|desserts?|main courses?|sides?|beverages?|drinks menu|lunch menu|dinner menu|daily specials?)(?![\p{L}])/iu;
const moneyAmount = /(?:[€$£]\s?\d+(?:[.,]\d{1,2})?|\d+(?:[.,]\d{1,2})?\s?(?:€|\$|£|eur|usd|gbp|chf|kr)(?![\p{L}]))/giu;
const personalLineWords =
  /(?<![\p{L}])(?:said|says|signed|born|married|wife|husband|son|daughter|mr|mrs|ms|dr|dear|attorney|trustee|employee|patient|applicant|salarié|salariée|name|merci|thanks|thank you|danke|grazie|gracias|obrigad[oa]|bedankt|tack|tak|takk|dziękuję|écrit|dit|schreibt|sagt|writes|wrote)(?![\p{L}])/iu;
const menusAndPrices: Keeps = (f, w, reading) => {
  if (f.type !== 'PERSON_NAME' || isStrongSource(f) || f.source === 'cue' || w!.titled) return true;
  const { text, lines } = reading;
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  // The names of a line share its answer; a finding's line runs to the first break after it.
  const lineEndAt = text.indexOf('\n', f.end);
  const key = lineEndAt < 0 ? text.length : lineEndAt;
  let stays = lines.get(key * (text.length + 1) + lineStart);
  if (stays === undefined) {
    stays = lineKeepsNames(reading, text.slice(lineStart, key), lineStart);
    lines.set(key * (text.length + 1) + lineStart, stays);
  }
  return stays;
};

// A line with a price names no one; in a menu, neither does a short line without a personal word.
function lineKeepsNames(reading: Reading, line: string, lineStart: number): boolean {
  if (/[€$£]\s?\d|\d\s?(?:€|\$|£)|\d+[.,]\d{2}(?!\d)/.test(line)) return false;
  // Whether the line's paragraph is a menu takes reading all of it: asked only about a line it
  // could decide. A menu in one paragraph of a long letter leaves the others' people alone.
  if (line.length > 60 || personalLineWords.test(line)) return true;
  const { text } = reading;
  const blankBefore = text.lastIndexOf('\n\n', lineStart);
  const from = blankBefore < 0 ? 0 : blankBefore + 2;
  const blankAfter = text.indexOf('\n\n', lineStart);
  const paragraph = text.slice(from, blankAfter < 0 ? text.length : blankAfter);
  const menus = (reading.menus ??= new Map());
  let menu = menus.get(from);
  if (menu === undefined) {
    menu = menuWords.test(paragraph) || (paragraph.match(moneyAmount)?.length ?? 0) >= 2;
    menus.set(from, menu);
  }
  return !menu;
}

const legalCitationBank = outsideSpans(/\b(?:19|20)\d{2}\s+WL\s+\d{5,12}\b/g, (f) => f.type === 'BANK_ACCOUNT');

const courtMarkers = /court of appeals|district court|bankruptcy court|plaintiff-appellant|defendant-appellee|in re:/i;
const courtBank: Keeps = (f, _w, reading) => {
  if (f.type !== 'BANK_ACCOUNT' || !/^\d{8}$/.test(f.original)) return true;
  const { text } = reading;
  if (!(reading.court ??= courtMarkers.test(text))) return true;
  return /(?:account number|account|acct|iban|routing|sort code|bank account)/i.test(
    text.slice(Math.max(0, f.start - 48), f.start),
  );
};

const citationWordSet = new Set(
  'wl f f2d f3d fsupp code rev inc llc ltd et al caa epa mact usc usca cfr uscs'.split(' '),
);
const citationWords: Keeps = (f, w) => !(isNameType(f.type) && w!.citation);

// A statute's letters (U.S.C., CFR) and the section number that may stand before them (42 U.S.C.).
export const statuteMention =
  /(?:\b\d+\s*)?(?:U\.?\s*S\.?\s*C\.?\s*A\.?|U\.?\s*S\.?\s*C\.?|C\.?\s*F\.?\s*R\.?)(?![\p{L}])/gu;
const statuteLetters = /(?:U\.?\s*S\.?\s*C\.?\s*A\.?|U\.?\s*S\.?\s*C\.?|C\.?\s*F\.?\s*R\.?)(?![\p{L}])/gu;
const blank = /\s/;
const wordCharacter = /\w/;

// The spans of `statuteMention`, found by looking for the letters alone and reading the number
// back from them: the expression with the number in front was tried at every place of the text.
// The letters end in neither a digit nor a blank, so a number read back never reaches the span
// before; it counts when no word character stands before it, as the expression's word edge has it.
export function statuteSpans(text: string): Spans {
  const spans: Spans = { starts: [], ends: [] };
  for (const m of text.matchAll(statuteLetters)) {
    let digitsEnd = m.index;
    while (digitsEnd > 0 && blank.test(text[digitsEnd - 1])) digitsEnd--;
    let start = digitsEnd;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') start--;
    const numbered = start < digitsEnd && (start === 0 || !wordCharacter.test(text[start - 1]));
    spans.starts.push(numbered ? start : m.index);
    spans.ends.push(m.index + m[0].length);
  }
  return spans;
}

const statutes: Keeps = (f, _w, reading) =>
  !isNameType(f.type) || !overlapsAny(f, spansFoundBy(statuteMention, reading, statuteSpans));

export const partyRole =
  /(?:plaintiffs?|defendants?|petitioners?|respondents?)[-\s](?:appellants?|appellees?)|(?:industry|environmental)\s+petitioners?|clean\s+air\s+act/gi;
export const partyRoleNeeds = /appell|petitioner|clean/i;
const partyRoleSpans = (text: string) => spansNeeding(partyRole, partyRoleNeeds, text);
const partyRoles: Keeps = (f, _w, reading) =>
  f.type !== 'PERSON_NAME' || !overlapsAny(f, spansFoundBy(partyRole, reading, partyRoleSpans));

const filingDate =
  /(?:filed|entered)(?:\s+PACER)?\s*:?\s*(?:\d{1,2}[/-]\d{1,2}[/-]\d{2,4}|(?:January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept?|Oct|Nov|Dec)\.?\s+\d{1,2},?\s+\d{4})/gi;
const filingStamps = outsideSpans(filingDate, (f) => f.type === 'DATE');

const docketCaptions = outsideSpans(
  /Case\s+(?:No\.?\s*)?\d{1,2}-\d{4,6}|Doc(?:ument)?\.?\s+(?:No\.?\s*)?\d+|Desc(?:ription)?\s+Main|Main\s+Document|Document\s+Page|In\s+re:/gi,
  (f) => f.type === 'PERSON_NAME',
);

const documentWordSet = new Set(
  `adversary memorandum plaintiff plaintiffs defendant defendants docket specimen balance court order motion
exhibit exhibits appendix opinion judgment judge debtor debtors creditor creditors trustee complaint petition petitioner respondent
appellant appellee brief hearing filing filed entered page pages document documents case caption statement statements account
summary deposit deposits withdrawal withdrawals transaction transactions ending beginning available current previous total
report laboratory lab collected received reported result results reference range units patient physician ordering sample test
tests panel analysis chapter section schedule claim claims notice proof service certificate counsel attorney attorneys
proceeding proceedings settlement agreement stipulation transcript declaration affidavit objection response reply discovery
subpoena verdict appeal district bankruptcy circuit division honorable pursuant hereby whereas thereof herein main desc`.split(
    /\s+/,
  ),
);
const documentSkipWords = new Set(['of', 'the', 'and', 'for', 'from', 'to', 'a', 'an', 'or', 'in', 're']);
const documentWords: Keeps = (f, w) => f.type !== 'PERSON_NAME' || f.source === 'custom' || w!.besideDocumentWords;

// Whether a name stays: it is no run of document words alone (Exhibit Summary), nor of them and
// a state or country.
function staysBesideDocumentWords(original: string): boolean {
  const words = original
    .split(/\s+/)
    .map(lettersOf)
    .filter((w) => w.length >= 2 && !documentSkipWords.has(w));
  if (words.length === 0) return /[\u0250-\u{10FFFF}]/u.test(original);
  if (words.every((w) => documentWordSet.has(w))) return false;
  const rest = words.filter((w) => !documentWordSet.has(w));
  return !(rest.length < words.length && rest.every((w) => isUsStateOrCountry(w)));
}

const nameTypes: readonly EntityType[] = ['PERSON_NAME', 'ORGANIZATION', 'LOCATION'];

// Each exception with the types of finding it can take out (none named: any type); it keeps a
// finding of any other type without reading it.
type Exception = readonly [keeps: Keeps, types?: readonly EntityType[]];
const exceptions: readonly Exception[] = [
  [attachedFileHeaders],
  [instructionFilter, ['PERSON_NAME']],
  [publicNames, nameTypes],
  [medicalProcedures, ['PERSON_NAME']],
  [financeAndLab, nameTypes],
  [menusAndPrices, ['PERSON_NAME']],
  [legalCitationBank, ['BANK_ACCOUNT']],
  [courtBank, ['BANK_ACCOUNT']],
  [citationWords, nameTypes],
  [statutes, nameTypes],
  [partyRoles, ['PERSON_NAME']],
  [filingStamps, ['DATE']],
  [docketCaptions, ['PERSON_NAME']],
  [documentWords, ['PERSON_NAME']],
];
const everyException = exceptions.map(([keeps]) => keeps);
const exceptionsByType = new Map(
  entityTypes.map((type) => [
    type,
    exceptions.filter(([, types]) => !types || types.includes(type)).map(([keeps]) => keeps),
  ]),
);

// What the exceptions ask of a name's wording alone.
interface Wording {
  instruction: boolean;
  publicName: boolean;
  procedureWord: boolean;
  radical: boolean;
  financeTerm: boolean;
  capitals: boolean;
  financeWord: boolean;
  titled: boolean;
  citation: boolean;
  besideDocumentWords: boolean;
}

function wordingOf(original: string): Wording {
  const t = original.trim();
  const lower = original.toLowerCase().trim();
  const single = lettersOf(t);
  return {
    instruction: instructionWords.has(lettersOf(original)),
    publicName: isPublicFigure(t) || isWineryName(t) || sportsLeagues.has(t.toLowerCase()) || isUsStateOrCountry(t),
    procedureWord: /(?:ectomy|ectemy|otomy|oplasty|oscopy|biopsy|chemotherapy|radiotherapy)$/.test(lower),
    radical: lower === 'radical',
    financeTerm: isFinanceTerm(t, single),
    capitals: /^[A-Z]{2,5}$/.test(t),
    financeWord: !/\s/.test(t) && financeLabWords.has(single),
    titled: /^(?:Mr|Mrs|Ms|Dr|Prof|Mme|Mlle)\b/.test(original),
    citation: citationWordSet.has(original.toLowerCase().replace(/[^\p{L}\d]/gu, '')),
    besideDocumentWords: staysBesideDocumentWords(original),
  };
}

// The findings no exception takes out, in their order. A name's wording is read once per collect
// (a text names the same people again and again), and a finding turned away is remembered for
// the rest of it: the merge asks again about the dictionary's findings that no kept one covers.
export function withoutExceptions(text: string, findings: readonly Finding[], ctx?: CollectContext): Finding[] {
  const reading = perText(ctx, exceptions, text, (): Reading => ({
    text,
    spans: new Map(),
    lines: new Map(),
    answers: new Map(),
  }));
  return findings.filter((f) => {
    let stays = reading.answers.get(f);
    if (stays === undefined) {
      const wording = isNameType(f.type) ? answerOnce(ctx, 'exceptionWording', f.original, wordingOf) : undefined;
      stays = keepsAll(f, wording, reading);
      if (!stays) reading.answers.set(f, stays);
    }
    return stays;
  });
}

function keepsAll(f: Finding, wording: Wording | undefined, reading: Reading): boolean {
  for (const keeps of exceptionsByType.get(f.type) ?? everyException) if (!keeps(f, wording, reading)) return false;
  return true;
}

const lenderMention = /\b(?:agreement|contract|court|clause|lenders?)\b/i;
const lenderClass =
  /^(?:required|requisite|majority|secured|unsecured|senior|subordinated)\s+(?:lenders?|creditors?)$|^(?:\(?DIP\)?\s+)?(?:credit|loan|security|confidentiality|employment)\s+agreement$/i;
export function lenderClassFilter(text: string, findings: Finding[]): Finding[] {
  if (!lenderMention.test(text)) return findings;
  return findings.filter(
    (f) =>
      !(
        (f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION') &&
        !isStrongSource(f) &&
        lenderClass.test(f.original.trim())
      ),
  );
}

const relationOrPossessiveBefore =
  /(?:^|[\s(])(?:my|our|their|mein|meine|meinem|meiner|unser|unsere|mon|ma|mes|notre|mi|mis|nuestro|nuestra|mio|mia|miei|mie|nostro|nostra|mijn|onze|ons|meu|minha|nosso|nossa|mój|moja|moje|nasz|nasza|min|mitt|mina|vår|våre|vores|with|and|mit|und|avec|et|con|y|e|com|met|en|z|i|med|og|och|sammen|mr|mrs|ms|dr|prof|sister|brother|mom|dad|mother|father|friend|colleague|wife|husband)\.?\s+$/i;
// "with" or "and" before a figure of the canon joins it to the sentence, not to a private person
// ("an interview with David Attenborough").
const joinWordBefore = /(?:^|[\s(])(?:with|and|mit|und|avec|et|con|y|e|com|met|en|i|med|og|och|z)\s+$/i;
const reportPhrase =
  /(?:report|essay|presentation|project|paper|biography|article|talk|lecture)\s+(?:on|about)\s+$|(?:read(?:ing)?\s+about|the\s+news\s+(?:on|about))\s+$/i;

// The last two and three words of a longer finding: a work's title read into its author's name
// ("Convento de José Saramago").
function trailingWords(original: string): string[] {
  const words = original.trim().split(/\s+/);
  return [2, 3].filter((n) => words.length > n).map((n) => words.slice(-n).join(' '));
}

// Whether a canon work or figure of several words stands inside a longer finding, as where a
// verb opening the sentence, the work and its author are read as one run ("Leemos Bodas de
// Sangre de Federico"). Only the hand-written canon is asked: it holds no private name.
function holdsCanonWork(original: string): boolean {
  const words = original.trim().split(/\s+/);
  if (words.length < 3 || words.length > 8) return false;
  for (let from = 0; from < words.length; from++)
    for (let to = from + 2; to <= Math.min(words.length, from + 5); to++)
      if (to - from < words.length && isCanonWork(words.slice(from, to).join(' '))) return true;
  return false;
}

// A public entity of the grown list or a figure of the hand-written canon.
const isKnownFigure = (text: string) => isPublicEntity(text) || isCanonWork(text);

// A value after a label on its own line ("Name: Charles Dickens") is the person the form names.
function labelledOnItsLine(text: string, f: Finding): boolean {
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  return /^[ \t]*[\p{L}][^\n:]{0,40}:[ \t]*$/u.test(text.slice(lineStart, f.start));
}

// A famous name is left as written unless a private cue stands right before it. In a text read
// as a document (a form, a letter, a long text) or beside other personal values, only a public
// entity of several words that a name pass or the model read is left, never a labelled value.
export function publicEntityFilter(text: string, findings: Finding[], documentLike = false): Finding[] {
  return findings.filter((f) => {
    if (f.type !== 'PERSON_NAME' || isStrongSource(f)) return true;
    if (documentLike && f.source === 'cue' && labelledOnItsLine(text, f)) return true;
    const before = text.slice(Math.max(0, f.start - 60), f.start);
    const nextWords = /^\s+(\S+)(?:\s+(\S+))?/.exec(text.slice(f.end, f.end + 60));
    const prevWord = /(\S+)\s+$/.exec(before)?.[1];
    const candidates = [
      f.original,
      nextWords ? `${f.original} ${nextWords[1]}` : '',
      nextWords?.[2] ? `${f.original} ${nextWords[1]} ${nextWords[2]}` : '',
      prevWord ? `${prevWord} ${f.original}` : '',
      ...trailingWords(f.original),
    ];
    const insideCanon = holdsCanonWork(f.original);
    if (!insideCanon && !candidates.some((c) => c && isKnownFigure(c))) return true;
    if (relationOrPossessiveBefore.test(before) && !(isCanonWork(f.original) && joinWordBefore.test(before)))
      return true;
    if (!documentLike && (isPublicQuestion(text) || reportPhrase.test(before))) return false;
    // A public entity of several words that holds the whole finding, or ends it, is no person.
    return !insideCanon && !candidates.some((c) => /\s/.test(c.trim()) && isKnownFigure(c));
  });
}

const greetingLead =
  '^\\s*(?:(?:please|hey|hi|ok|okay|so|hej|hei|hallo|hoi|hola|ciao|salut|olá|oi|cześć|bitte|por favor|per favore|alsjeblieft|proszę|snälla)[\\s,!]+)*';
const aboutPublicPerson = new RegExp(
  `${greetingLead}(?:tell me about|who (?:is|was|are|won|beat|scored|plays|played|qualified)\\b|when did|when was|how old is|what happened to|what(?:'s| is) the (?:latest|last|score|result))`,
  'iu',
);
const whoIsDoing = new RegExp(`${greetingLead}who(?:\\s+is|'s|\\s+was|\\s+are)\\s+\\p{L}+ing\\b`, 'iu');
const generalKnowledge = new RegExp(
  `${greetingLead}(?:who (?:painted|wrote|invented|discovered|founded|sang|directed|played)|how (?:tall|old|rich) is|wer (?:malte|schrieb|erfand|entdeckte|gründete|sang)|wie (?:groß|alt|reich) ist|qui a (?:peint|écrit|inventé|découvert|fondé|chanté|réalisé)|quel âge a|quién (?:pintó|escribió|inventó|descubrió|fundó|cantó|dirigió)|qué edad tiene|chi (?:ha dipinto|ha scritto|ha inventato|ha scoperto|ha fondato|ha cantato|ha diretto)|quanti anni ha|wie (?:schilderde|schreef|vond|ontdekte|richtte)|hoe oud is|quem (?:pintou|escreveu|inventou|descobriu|fundou|cantou|dirigiu)|quantos anos tem|kto (?:namalował|napisał|wynalazł|odkrył|założył|śpiewał)|ile lat ma|vem (?:målade|skrev|uppfann|upptäckte|grundade)|hvem (?:malede|malte|skrev|opfandt|oppfant|opdagede|oppdaget|grundlagde|grunnla)|hur gammal är|hvor gammel er)`,
  'iu',
);

export function isPublicQuestion(text: string): boolean {
  return aboutPublicPerson.test(text) && !whoIsDoing.test(text);
}

export function isGeneralKnowledgeQuestion(text: string): boolean {
  return generalKnowledge.test(text);
}

export function publicQuestionFilter(
  text: string,
  findings: Finding[],
  aggressive: boolean,
  keeps: (f: Finding) => boolean,
  isPlaceName: (t: string) => boolean,
): Finding[] {
  if (aggressive) {
    return findings.filter(
      (f) =>
        !(
          f.type === 'LOCATION' &&
          f.source === 'contextual' &&
          (isPlaceName(f.original) || isUsStateOrCountry(f.original))
        ),
    );
  }
  const aboutPerson = isPublicQuestion(text);
  const general = isGeneralKnowledgeQuestion(text);
  return findings.filter((f) => {
    if (!keeps(f)) return false;
    if (f.type !== 'PERSON_NAME' || isStrongSource(f) || f.strength === 'strong') return true;
    if (aboutPerson) return false;
    if (general && isPublicEntity(f.original)) return false;
    return true;
  });
}

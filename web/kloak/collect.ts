// Finds personal data in a text: several sources merged by priority, then thinned by the
// exception filters. Every span is a UTF-16 offset range into the text given.
import { cueLanguages } from './cue_text';
import { withoutBareRunsAcrossNames } from './passes/bare_runs';
import { dictionaryNamePass, withAdjoiningSurnames } from './passes/dictionary_name_pass';
import { isPlace, isPublicEntity } from './passes/public_entities';
import { nameReplication, organizationReplication } from './passes/replication';
import { labelledPersonFields, nameFields, salutationNames } from './passes/salutations_and_fields';
import { selfIntroductions } from './passes/self_introductions';
import { relationNames, selfNamingAnswer } from './passes/self_naming_and_relations';
import { storeNames, storeStems } from './passes/store_mentions';
import { lenderClassFilter, publicEntityFilter, publicQuestionFilter, withoutExceptions } from './filters';
import { officeTitles } from './cue_words';
import { familyNameFirst } from './family_first';
import { withPairedNames } from './paired_names';
import { peopleLists, withListCompanions, withWholeNames } from './people_lists';
import { companyAndPhoneAfterPerson } from './passes/company_after_person';
import { isIdentifierLabel } from './passes/identifier_rows';
import { labelCues } from './passes/label_cues';
import { extendPhoneExtensions, phoneCues } from './passes/phone_cues';
import { type DetectorSpan, contextualFindings } from './name_finder';
import type { PatternRule } from './pattern_rule';
import { defaultPatterns } from './pattern_table';
import { runPatterns } from './patterns';
import { mergeFindings, reclassifyChecksummed, sortFromEnd } from './policy';
import { type Answers, type CollectContext, collectContext } from './collect_context';
import { type CustomTerm, findProtectedTerms } from './protected_terms';
import { withoutNextLineLabels } from './line_labels';
import { withoutVerbFindings } from './verb_filter';
import { birthDatePhrases } from './birth_dates';
import { postcodeAddresses } from './postcode_addresses';
import { withoutOrdinaryWords } from './ordinary_words';
import { withoutOrdinaryEdges } from './model_edges';
import { personBesideWish, personStretchesIn } from './person_stretch';
import { type EntityType, type Finding, isFloorType } from './types';
import type { PlaceholderVault } from './vault';
import type { ViewSettings } from './view_settings';
import { cutAtCodePoint } from '../lib/code_points';
import { nextTask } from '../lib/next_task';
import { firstAbove } from '../lib/sorted';

export interface CollectOptions {
  priorText?: string;
  assistantIngest?: boolean;
  dropTypes?: ReadonlySet<EntityType>;
}

export interface CollectConfig {
  patterns?: readonly PatternRule[];
  customTerms?: readonly CustomTerm[];
  automaticDetection?: boolean;
}

export const fullPipelineLimit = 16_000;

const salutationLine = /^(?:Dear|Geachte|Beste|Sehr geehrte[rs]?|Cher|Chère|Estimad[oa]|Gentile|Prezad[oa])\s/imu;
const formFieldLine = /^(?:Name|Employee|Patient|Applicant|Nom|Prénom|Prenom|Identité|Identite|Concernée?)[ \t]*:/imu;
const personalContext =
  /(?<![\p{L}])(?:my|our)(?:\s+\S+){0,4}?\s+(?:mom|mother|dad|father|wife|husband|son|daughter|kids?|child|children|brother|sister|uncle|aunt|cousin|nephew|niece|grandma|grandfather|grandmother|family|nanny|attorney|lawyer|doctor|patient|client|colleague|coworker|ssn|social|address|house|home|apartment)(?![\p{L}])/iu;

export function isAggressiveText(text: string): boolean {
  return (
    text.length >= 400 ||
    /attached file:|\[file:/i.test(text) ||
    salutationLine.test(text) ||
    formFieldLine.test(text) ||
    personalContext.test(text)
  );
}

// A place the name finder found is dropped only when it is also a public entity.
const publicPlace = (t: string) => isPlace(t) && isPublicEntity(t);

const isStrongSource = (f: Finding) => f.source === 'custom' || f.source === 'vault' || f.source === 'self';

export function keepsInPlainMode(finding: Finding, viewSettings: ViewSettings): boolean {
  if (finding.type !== 'LOCATION' && finding.type !== 'ORGANIZATION' && finding.type !== 'DOB') return true;
  return isStrongSource(finding) || finding.source === 'cue' || viewSettings.extraNonRehydratable.has(finding.type);
}

export const strictlyInside = (inner: Finding, outer: Finding) =>
  outer.start <= inner.start && inner.end <= outer.end && outer.end - outer.start > inner.end - inner.start;

// Whether a span lies strictly inside any of `outers`, asked of a whole list: an outer span holds
// it strictly when it starts before it and ends at or after its end, or starts with it and ends
// after it, so only the furthest end among the spans starting before (or at) its start is read.
export function strictlyInsideAny(outers: readonly Finding[]): (inner: Finding) => boolean {
  const byStart = [...outers].sort((a, b) => a.start - b.start);
  const starts = byStart.map((o) => o.start);
  const furthestEnds: number[] = [];
  let furthest = -Infinity;
  for (const o of byStart) furthestEnds.push((furthest = Math.max(furthest, o.end)));
  return (inner) => {
    // Offsets are whole numbers: the spans starting before `inner` are those at or before start - 1.
    const before = firstAbove(starts, inner.start - 1);
    const atOrBefore = firstAbove(starts, inner.start);
    return (
      (before > 0 && furthestEnds[before - 1] >= inner.end) ||
      (atOrBefore > 0 && furthestEnds[atOrBefore - 1] > inner.end)
    );
  };
}

function withoutDates(findings: Finding[]): Finding[] {
  return findings.filter((f) => f.type !== 'DATE' || f.source === 'custom');
}

// The passes of one text share its words and languages, worked out once, through the context
// built for it; the pieces of a long text also share their answers about single words.
function fullPipeline(
  ctx: CollectContext,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  contextualSpans: readonly DetectorSpan[],
  options: CollectOptions,
  config: Required<CollectConfig>,
): Finding[] {
  const { text } = ctx;
  const custom = findProtectedTerms(text, config.customTerms);
  const aggressive = isAggressiveText(text);
  const keep = (f: Finding) => aggressive || keepsInPlainMode(f, viewSettings);
  const storeOptions = { givenNames: aggressive };

  const patterns = runPatterns(text, config.patterns).filter(keep);
  const storeExact = storeNames(text, vault, storeOptions, ctx);
  // The label cues first: a date of birth both read stays the label's.
  const labels = mergeFindings(labelCues(text, ctx), birthDatePhrases(text));
  const dictionary = dictionaryNamePass(text, ctx);
  const ruleCues = [
    ...(aggressive ? [...salutationNames(text), ...labelledPersonFields(text)] : []),
    ...selfNamingAnswer(text, options.priorText ?? ''),
    ...relationNames(text, ctx),
  ];
  const listEntries = [...peopleLists(text, ctx), ...familyNameFirst(text)];
  const nameFieldCues = [...nameFields(text), ...listEntries];
  const selfIntros = selfIntroductions(text);

  const floorPatterns = patterns.filter((f) => isFloorType(f.type));
  const otherPatterns = withoutBareRunsAcrossNames(
    text,
    patterns.filter((f) => !isFloorType(f.type)),
    dictionary,
    bareNameRunConfidence,
    ctx,
  );
  // An inflected mention inside a longer pattern name takes over that whole name.
  const stems = storeStems(text, vault, storeOptions, ctx).map((stem) => {
    const outer = otherPatterns.find(
      (p) => (p.type === 'PERSON_NAME' || p.type === 'ORGANIZATION') && strictlyInside(stem, p),
    );
    return outer ? { ...outer, source: 'vault' as const } : stem;
  });

  const rulePersons = [
    ...storeExact,
    ...labels,
    ...nameFieldCues,
    ...selfIntros,
    ...stems,
    ...otherPatterns,
    ...dictionary,
    ...ruleCues,
  ].filter((f) => f.type === 'PERSON_NAME');
  const modelFindings = contextualFindings(text, contextualSpans).filter(keep);
  const personCues = [...ruleCues, ...withoutOrdinaryEdges(text, modelFindings, rulePersons, ctx)];

  // A name already in the store inside a longer name found here (Freya stored, Freya Cooper
  // signed) takes over the longer one: else the rest of the name leaks.
  // A pattern row's bare run of capitalised words (Dodaj Choi Min-jun) is no longer name.
  const cuedPatterns = patterns.filter((f) => f.confidence > bareNameRunConfidence);
  const foundNames = [...labels, ...nameFieldCues, ...selfIntros, ...personCues, ...dictionary, ...cuedPatterns].filter(
    (f) => f.type === 'PERSON_NAME',
  );
  const stored = storeExact.map((f) => {
    if (f.type !== 'PERSON_NAME') return f;
    const outer = foundNames.find((o) => strictlyInside(f, o));
    return outer ? { ...outer, source: 'vault' as const } : f;
  });

  let findings = mergeFindings(
    [...custom, ...stored, ...labels, ...nameFieldCues, ...floorPatterns, ...selfIntros, ...stems],
    [...otherPatterns, ...postcodeAddresses(text), ...phoneCues(text, patterns), ...personCues],
  );

  const insideDictionary = strictlyInsideAny(dictionary);
  findings = findings.filter((f) => !(f.type === 'PERSON_NAME' && !isStrongSource(f) && insideDictionary(f)));
  findings = mergeFindings(findings, dictionary);
  // Before the replication, which copies the words of the names found.
  findings = withWholeNames(findings, listEntries);

  const replicate = (list: Finding[]) => {
    const withNames = mergeFindings(list, nameReplication(text, list, ctx));
    return mergeFindings(withNames, organizationReplication(text, withNames, ctx));
  };
  if (aggressive) findings = replicate(findings);

  findings = mergeFindings(withoutExceptions(text, findings, ctx), dictionary, (free) =>
    withoutExceptions(text, free, ctx),
  );

  findings = withListCompanions(text, withWholeNames(withAdjoiningSurnames(text, findings, ctx), listEntries), ctx);
  findings = withPairedNames(text, findings, ctx);
  const after = companyAndPhoneAfterPerson(text, findings);
  if (after.length > 0) {
    // Only names inside an added organisation or phone give way; nothing else is overwritten.
    findings = findings.filter(
      (f) => !(f.type === 'PERSON_NAME' && after.some((a) => a.start <= f.start && f.end <= a.end)),
    );
    findings = mergeFindings(findings, after);
  }

  const namesOnly = findings.every(
    (f) => f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION' || f.type === 'LOCATION',
  );
  findings = publicEntityFilter(text, findings, aggressive || !namesOnly);
  findings = findings.filter(
    (f) =>
      !((f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION') && !isStrongSource(f) && isIdentifierLabel(f.original)),
  );
  findings = lenderClassFilter(text, findings);
  findings = withoutDates(findings);
  if (!options.assistantIngest) findings = publicQuestionFilter(text, findings, aggressive, keep, publicPlace);
  if (options.dropTypes) findings = findings.filter((f) => !options.dropTypes!.has(f.type));
  if (aggressive) findings = replicate(findings);

  findings = extendPhoneExtensions(text, findings).map((f) => withHyphenatedHead(text, withoutOfficeTitle(f)));
  const judged = withoutVerbFindings(withoutNextLineLabels(text, findings), cueLanguages(text, ctx));
  // The people set free pass the filters the other names passed.
  const vet = (people: Finding[]) => {
    const allowed = options.dropTypes ? people.filter((f) => !options.dropTypes!.has(f.type)) : people;
    const named = publicEntityFilter(text, withoutExceptions(text, allowed, ctx), aggressive || !namesOnly);
    return withoutOrdinaryWords(text, named, ctx);
  };
  const kept = withPeopleInsideDropped(
    text,
    judged,
    withWishesCutOff(text, withoutOrdinaryWords(text, judged, ctx), ctx),
    [...dictionary, ...otherPatterns],
    vet,
    ctx,
  );
  return sortFromEnd(reclassifyChecksummed(kept));
}

// A run kept as one name that reaches from a wish or a fair into a person ("Happy Thanksgiving
// Tamsin Quellby") is cut back to the person where the part past it is ordinary: the wish stays
// as written.
function withWishesCutOff(text: string, kept: Finding[], ctx: CollectContext): Finding[] {
  return kept.map((f) => {
    if (f.type !== 'PERSON_NAME' || isStrongSource(f) || f.original.split(/\s+/u).length < 3) return f;
    const person = personBesideWish(text, f, ctx);
    return person === undefined ? f : withoutOrdinaryEdges(text, [f], [person], ctx)[0];
  });
}

// A full name the name lists or the name-run rows found inside a run dropped as an ordinary phrase ("Gros Bisous Jade
// Petit") is masked on its own: dropping the wish never drops the person. A single word there
// ("Customer Success") is the phrase's own word. A run that holds the wish and the person as one
// ("Jade Petit Meilleurs Vœux"), or a name read across the wish's end ("Midsommar, Elin
// Brandqvist"), gives up the person's own stretch.
const fullName = /^\p{Lu}\S*(?:\s+\S+)*\s+\p{Lu}\S*$/u;
function withPeopleInsideDropped(
  text: string,
  judged: readonly Finding[],
  kept: Finding[],
  people: readonly Finding[],
  vet: (people: Finding[]) => readonly Finding[],
  ctx: CollectContext,
): Finding[] {
  if (kept.length === judged.length) return kept;
  const overlapsKept = (f: Finding) => kept.some((k) => k.start < f.end && f.start < k.end);
  const dropped = judged.filter((f) => !overlapsKept(f));
  if (dropped.length === 0) return kept;
  const inside = strictlyInsideAny(dropped);
  const overlapsDropped = (f: Finding) => dropped.some((d) => d.start < f.end && f.start < d.end);
  const isPerson = (f: Finding) => f.type === 'PERSON_NAME' && !overlapsKept(f);
  // A found full name is cut to the person's stretch too: "Giulia Bertoni Buona" was read as one.
  const ownStretches = (f: Finding) => (isStrongSource(f) ? [] : personStretchesIn(text, f, ctx));
  const whole = people.filter((p) => isPerson(p) && fullName.test(p.original) && inside(p));
  const freed = [...dropped, ...people.filter((p) => isPerson(p) && overlapsDropped(p))]
    .filter((f) => f.type === 'PERSON_NAME')
    .flatMap((f) => {
      const own = ownStretches(f);
      return own.length > 0 ? own : whole.includes(f) ? [f] : [];
    })
    .filter((f) => !overlapsKept(f));
  if (freed.length === 0) return kept;
  return mergeFindings(kept, vet(freed));
}

// A name found from the second part of a hyphenated given name on ("Ha-⟨Rin Lowey⟩") takes the
// first part too: else "Ha-" leaves as written.
const hyphenatedHead = /(?<![\p{L}\p{N}'’-])(?:\p{Lu}\p{Ll}*-)+$/u;
function withHyphenatedHead(text: string, f: Finding): Finding {
  if (f.type !== 'PERSON_NAME' || !/^\p{Lu}/u.test(f.original)) return f;
  const head = hyphenatedHead.exec(text.slice(Math.max(0, f.start - 24), f.start))?.[0];
  if (!head) return f;
  return { ...f, start: f.start - head.length, original: head + f.original };
}

// An office before a name (Chancellor, Koning) stays as written: only the name is the person's.
function withoutOfficeTitle(f: Finding): Finding {
  if (f.type !== 'PERSON_NAME' || isStrongSource(f)) return f;
  const m = /^([\p{L}-]+)[ \t]+(?=\p{Lu})/u.exec(f.original);
  if (!m || !officeTitles.has(m[1].toLowerCase())) return f;
  const cut = m[0].length;
  return { ...f, start: f.start + cut, original: f.original.slice(cut) };
}

function configOf(configIn: CollectConfig): Required<CollectConfig> {
  return {
    patterns: configIn.patterns ?? defaultPatterns,
    customTerms: configIn.customTerms ?? [],
    automaticDetection: configIn.automaticDetection !== false,
  };
}

// The confidence of the pattern row that reads any run of capitalised words as a name.
const bareNameRunConfidence = 0.75;

// How much of its neighbours each piece of a long text also reads, on both sides. A value that
// starts in a piece is read whole as long as it is shorter than this, and the cues before it
// (a title, a label, a request verb) are read with it.
export const pieceContext = 400;

// Where a cut may fall, best first: a blank line, a line break, a sentence end, then a blank
// that does not stand between two capitalised words (the inside of a name).
const cutPlaces = [/\n[ \t]*\n/g, /\n/g, /[.!?…][ \t]+(?=\S)/g, /[ \t]+(?!\p{Lu})/gu, /[ \t]+/g];

function bestCut(text: string, from: number, to: number): number {
  const stretch = text.slice(from, to);
  for (const place of cutPlaces) {
    let last = -1;
    for (const m of stretch.matchAll(place)) last = m.index! + m[0].length;
    if (last > 0) return from + last;
  }
  return from + cutAtCodePoint(stretch, stretch.length).length;
}

// Cuts a long text into pieces of about equal length whose reading windows (the piece and
// `pieceContext` characters on both sides) stay within `limit`, each cut at the best place of
// the last fifth of its piece. Returns the pieces; together they cover the text exactly.
export function chunkBounds(text: string, limit = fullPipelineLimit): Array<[number, number]> {
  const room = limit - 2 * pieceContext;
  const count = Math.ceil(text.length / room);
  if (count <= 1) return [[0, text.length]];
  const out: Array<[number, number]> = [];
  let start = 0;
  for (let k = 1; k < count; k++) {
    const target = Math.min(start + room, Math.round((text.length * k) / count));
    const end = bestCut(text, Math.max(start + 1, target - Math.floor(room / 5)), target);
    out.push([start, end]);
    start = end;
  }
  out.push([start, text.length]);
  return out;
}

const shifted = (f: Finding, by: number): Finding => ({ ...f, start: f.start + by, end: f.end + by });

function spansIn(spans: readonly DetectorSpan[], start: number, end: number): DetectorSpan[] {
  return spans
    .filter((s) => s.start >= start && s.end <= end)
    .map((s) => ({ ...s, start: s.start - start, end: s.end - start }));
}

// The window a piece is read in: the piece with up to `pieceContext` characters on both sides,
// the context beginning at a sentence start and ending at a sentence end where it has one (so
// that a window reads as the text does, not from the middle of a word).
function windowOf(text: string, [start, end]: [number, number]): [number, number] {
  let from = Math.max(0, start - pieceContext);
  if (from > 0) {
    const head = text.slice(from, start);
    const boundary = /[.!?…]\s+|\n/u.exec(head) ?? /\s+/u.exec(head);
    from = boundary ? from + boundary.index + boundary[0].length : start;
  }
  let to = Math.min(text.length, end + pieceContext);
  if (to < text.length) {
    const tail = text.slice(end, to);
    let last = -1;
    for (const m of tail.matchAll(/[.!?…](?=\s)|\n/gu)) last = m.index + m[0].length;
    if (last < 0) last = Math.max(tail.lastIndexOf(' '), tail.lastIndexOf('\t'));
    to = last >= 0 ? end + last : end;
  }
  return [from, to];
}

// The findings that start in the piece, read with its window, in text offsets.
function chunkFindings(
  answers: Answers,
  text: string,
  piece: [number, number],
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  spans: readonly DetectorSpan[],
  options: CollectOptions,
  config: Required<CollectConfig>,
): Finding[] {
  const [from, to] = windowOf(text, piece);
  return fullPipeline(collectContext(text.slice(from, to), answers), vault, viewSettings, spans, options, config)
    .map((f) => shifted(f, from))
    .filter((f) => f.start >= piece[0] && f.start < piece[1]);
}

// The pieces' findings together, the protected terms over the whole text first, then further
// mentions of the names found anywhere.
function joinChunks(text: string, pieces: Finding[], config: Required<CollectConfig>, aggressive: boolean): Finding[] {
  let findings = mergeFindings(findProtectedTerms(text, config.customTerms), pieces);
  if (aggressive) {
    // The copies pass the same ordinary-word filter as each piece's own findings.
    findings = mergeFindings(findings, withoutOrdinaryWords(text, nameReplication(text, findings)));
    findings = mergeFindings(findings, organizationReplication(text, findings));
  }
  return sortFromEnd(findings);
}

// With automatic detection off only the protected terms are masked, and the floor values, which
// never leave as written whatever a setting says: the full reading (without the name finder)
// keeps its floor findings, so a value masked with detection on is masked with it off.
function termsAndFloorValues(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  options: CollectOptions,
  config: Required<CollectConfig>,
): Finding[] {
  const on = { ...config, automaticDetection: true };
  const read =
    text.length <= fullPipelineLimit
      ? fullPipeline(collectContext(text), vault, viewSettings, [], options, on)
      : collectInPieces(text, vault, viewSettings, [], options, on);
  return mergeFindings(
    findProtectedTerms(text, config.customTerms),
    read.filter((f) => isFloorType(f.type)),
  );
}

export function collect(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  contextualSpans: readonly DetectorSpan[] = [],
  options: CollectOptions = {},
  configIn: CollectConfig = {},
): Finding[] {
  const config = configOf(configIn);
  if (!config.automaticDetection) return termsAndFloorValues(text, vault, viewSettings, options, config);
  if (text.length <= fullPipelineLimit)
    return fullPipeline(collectContext(text), vault, viewSettings, contextualSpans, options, config);
  return collectInPieces(text, vault, viewSettings, contextualSpans, options, configIn);
}

// A long text read piece by piece, each piece through the full pipeline. `limit` is the
// pipeline's own limit; tests pass a smaller one to compare a text read whole and in pieces.
export function collectInPieces(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  contextualSpans: readonly DetectorSpan[] = [],
  options: CollectOptions = {},
  configIn: CollectConfig = {},
  limit = fullPipelineLimit,
): Finding[] {
  const config = configOf(configIn);
  const answers: Answers = new Map();
  const pieces = chunkBounds(text, limit).flatMap((b) => {
    const [from, to] = windowOf(text, b);
    return chunkFindings(answers, text, b, vault, viewSettings, spansIn(contextualSpans, from, to), options, config);
  });
  return joinChunks(text, pieces, config, isAggressiveText(text));
}

// As collect, asking the detector per piece and giving the page its turn between pieces.
export async function collectAsync(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  detect: (text: string) => Promise<readonly DetectorSpan[]>,
  options: CollectOptions = {},
  configIn: CollectConfig = {},
): Promise<Finding[]> {
  const config = configOf(configIn);
  if (!config.automaticDetection) return termsAndFloorValues(text, vault, viewSettings, options, config);
  const answers: Answers = new Map();
  if (text.length <= fullPipelineLimit)
    return fullPipeline(collectContext(text, answers), vault, viewSettings, await detect(text), options, config);
  const pieces: Finding[] = [];
  const bounds = chunkBounds(text);
  for (const [k, b] of bounds.entries()) {
    const [from, to] = windowOf(text, b);
    const spans = await detect(text.slice(from, to));
    pieces.push(...chunkFindings(answers, text, b, vault, viewSettings, spans, options, config));
    // Only between pieces: after the last one the page gets its turn once the text is done.
    if (k + 1 < bounds.length) await nextTask();
  }
  return joinChunks(text, pieces, config, isAggressiveText(text));
}

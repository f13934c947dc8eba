// The structured records of a client-run review: parsing a model's reply into a task's fields,
// ordering dated entries, the local merge, and the prompts built from plans and records.
import { cutAtCodePoint, cutTailAtCodePoint } from '../lib/code_points';
import type { ReviewChunk } from './review_plan';

export type DocumentTask =
  'document_map' | 'document_consolidate' | 'document_compare' | 'document_synthesis' | 'document_followup';
export type AnalysisRecord = Record<string, string | string[]>;

const LISTS = [
  'requested_relief',
  'granted_relief',
  'denied_relief',
  'withdrawn_relief',
  'deferred_relief',
  'facts',
  'dates',
  'amounts',
  'final_rulings',
  'reserved_rulings',
  'denied_requests',
  'historical_orders',
  'current_obligations',
  'risks',
  'exceptions',
  'unresolved_questions',
  'evidence',
  'holdings',
  'obligations',
  'open_questions',
  'citations',
  'judges',
  'parties',
];
const RECORD_TEXT = [
  'document_type',
  'court',
  'caption',
  'docket',
  'decision_date',
  'procedural_status',
  'summary',
  'disposition',
  'panel',
];

export const DOCUMENT_TASK_SCHEMAS: Readonly<Record<string, { text: string[]; lists: string[] }>> = Object.freeze({
  document_map: { text: ['section_id', 'title', 'pages', ...RECORD_TEXT], lists: LISTS },
  document_consolidate: { text: ['source_id', ...RECORD_TEXT], lists: LISTS },
  document_compare: {
    text: ['scope'],
    lists: ['agreements', 'differences', 'missing_or_unclear', 'risks', 'questions', 'citations'],
  },
});

const FALLBACKS: [string, string][] = [
  ['final_rulings', 'holdings'],
  ['current_obligations', 'obligations'],
  ['unresolved_questions', 'open_questions'],
  ['evidence', 'citations'],
];

/** The reply with reasoning blocks and code fences removed. */
export function stripFences(text: string): string {
  return text
    .replace(/<think>[\s\S]*?<\/think>/gi, '')
    .trim()
    .replace(/^```(?:json)?[ \t]*\n?/i, '')
    .replace(/\n?```\s*$/, '')
    .trim();
}

// Trailing commas out; every open string, object and list closed in reverse order.
function repairJson(text: string): string {
  const noTrailing = text.replace(/,\s*([}\]])/g, '$1');
  const stack: string[] = [];
  let inString = false;
  let escaped = false;
  for (const ch of noTrailing) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch === '\\') escaped = true;
      else if (ch === '"') inString = false;
      continue;
    }
    if (ch === '"') inString = true;
    else if (ch === '{') stack.push('}');
    else if (ch === '[') stack.push(']');
    else if ((ch === '}' || ch === ']') && stack[stack.length - 1] === ch) stack.pop();
  }
  let out = noTrailing;
  if (inString) out += escaped ? '\\"' : '"';
  out = out.replace(/,\s*$/, '');
  return out + stack.reverse().join('');
}

const asText = (v: unknown): string => {
  if (v === undefined || v === null) return '';
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  return JSON.stringify(v);
};

function asList(v: unknown): string[] {
  const items = Array.isArray(v) ? v : v === undefined || v === null || v === '' ? [] : [v];
  const out: string[] = [];
  for (const item of items) {
    const text = cutAtCodePoint(asText(item).trim(), 600);
    if (text && !out.includes(text)) out.push(text);
    if (out.length === 24) break;
  }
  return out;
}

// ---- dates

const MONTHS =
  'jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?';
const ISO_DATE = /(?:19|20)\d{2}-\d{2}-\d{2}/;
const WORD_DATE = new RegExp(`\\b(?:${MONTHS})\\s+\\d{1,2},\\s+(?:19|20)\\d{2}`, 'i');

/** The date an entry names, as milliseconds; undefined when it names none the platform reads. */
export function entryDate(entry: string): number | undefined {
  const found = entry.match(ISO_DATE)?.[0] ?? entry.match(WORD_DATE)?.[0];
  if (!found) return undefined;
  const ms = Date.parse(found);
  return Number.isNaN(ms) ? undefined : ms;
}

/**
 * Dated entries in date order, the undated after them, ties and the undated in their first
 * order. A total order: comparing dated against undated by position alone would not be
 * transitive, and a sort may then give any order.
 */
export function sortDates(entries: readonly string[]): string[] {
  const keyed = entries.map((entry, position) => ({ entry, position, date: entryDate(entry) }));
  if (keyed.filter((k) => k.date !== undefined).length < 2) return [...entries];
  keyed.sort((a, b) => {
    if (a.date !== undefined && b.date !== undefined && a.date !== b.date) return a.date - b.date;
    if ((a.date === undefined) !== (b.date === undefined)) return a.date === undefined ? 1 : -1;
    return a.position - b.position;
  });
  return keyed.map((k) => k.entry);
}

function withFallbacks(record: AnalysisRecord): AnalysisRecord {
  for (const [field, from] of FALLBACKS) {
    const own = record[field];
    if (Array.isArray(own) && own.length === 0 && Array.isArray(record[from])) record[field] = [...record[from]];
  }
  if (Array.isArray(record.dates)) record.dates = sortDates(record.dates);
  return record;
}

/** The task's fields read from a reply; null when no part of it is a JSON object. */
export function parseStructured(task: DocumentTask, cleaned: string): AnalysisRecord | null {
  const schema = DOCUMENT_TASK_SCHEMAS[task];
  if (!schema) return null;
  const start = cleaned.indexOf('{');
  if (start < 0) return null;
  const end = cleaned.lastIndexOf('}');
  const part = end > start ? cleaned.slice(start, end + 1) : cleaned.slice(start);
  let parsed: unknown;
  for (const candidate of [part, repairJson(part), repairJson(cleaned.slice(start))]) {
    try {
      parsed = JSON.parse(candidate);
    } catch {
      continue;
    }
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) break;
    parsed = undefined;
  }
  if (!parsed) return null;
  const source = parsed as Record<string, unknown>;
  const record: AnalysisRecord = {};
  for (const field of schema.text) record[field] = cutAtCodePoint(asText(source[field]).trim(), 800);
  for (const field of schema.lists) record[field] = asList(source[field]);
  return task === 'document_compare' ? record : withFallbacks(record);
}

const isEmpty = (v: unknown) => v === undefined || v === '' || (Array.isArray(v) && v.length === 0);

export function withoutEmpty(record: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(record).filter(([, v]) => !isEmpty(v)));
}

const union = (lists: unknown[], max = 24): string[] => {
  const out: string[] = [];
  for (const list of lists)
    for (const item of Array.isArray(list) ? list : [])
      if (typeof item === 'string' && item && !out.includes(item) && out.length < max) out.push(item);
  return out;
};

/** The merge used when the model's consolidation fails: first values, unions, three summaries. */
export function mergeLocally(records: readonly Record<string, unknown>[]): AnalysisRecord {
  const merged: AnalysisRecord = {};
  for (const field of [
    'document_type',
    'court',
    'caption',
    'docket',
    'decision_date',
    'procedural_status',
    'disposition',
    'panel',
  ]) {
    const first = records.map((r) => r[field]).find((v) => typeof v === 'string' && v.trim());
    if (typeof first === 'string') merged[field] = first;
  }
  const summaries = union(
    records.map((r) => [r.summary]),
    3,
  );
  if (summaries.length) merged.summary = cutAtCodePoint(summaries.join(' '), 1200);
  for (const field of LISTS) merged[field] = union(records.map((r) => r[field]));
  withFallbacks(merged);
  return withoutEmpty(merged) as AnalysisRecord;
}

export const recordTokens = (record: unknown) => Math.max(1, Math.ceil(JSON.stringify(record).length / 3));

/** Records packed in order into batches within the budget; an oversized record is its own. */
export function packBatches<T>(records: readonly T[], budget: number): T[][] {
  const batches: T[][] = [];
  let current: T[] = [];
  let used = 0;
  for (const record of records) {
    const tokens = recordTokens(record);
    if (current.length > 0 && used + tokens > budget) {
      batches.push(current);
      current = [];
      used = 0;
    }
    current.push(record);
    used += tokens;
  }
  if (current.length) batches.push(current);
  return batches;
}

// ---- court material, ledger and reduced forms

const COURT_WORDS = /court|opinion|order|ruling|decision|judgment/i;
const nonEmpty = (v: unknown) => Array.isArray(v) && v.length > 0;

export function isCourtMaterial(record: Record<string, unknown>): boolean {
  return (
    COURT_WORDS.test(String(record.document_type ?? '')) ||
    nonEmpty(record.final_rulings) ||
    nonEmpty(record.reserved_rulings) ||
    nonEmpty(record.denied_requests)
  );
}

export function reduced(record: Record<string, unknown>): Record<string, unknown> {
  const out = { ...record };
  for (const field of ['section_id', 'source_id', 'chunk', 'holdings', 'obligations', 'open_questions', 'citations'])
    delete out[field];
  if (isCourtMaterial(record)) {
    out.unresolved_questions = [];
    for (const field of ['open_questions', 'risks', 'exceptions']) delete out[field];
  }
  return withoutEmpty(out);
}

const RELIEF = [
  'requested_relief',
  'granted_relief',
  'denied_relief',
  'withdrawn_relief',
  'deferred_relief',
  'final_rulings',
  'reserved_rulings',
  'denied_requests',
];

export function outcomeLedger(consolidated: Record<string, unknown>, analyses: readonly Record<string, unknown>[]) {
  const tails = analyses.filter((a) => a.region === 'tail');
  const court = isCourtMaterial(consolidated) || analyses.some(isCourtMaterial);
  if (!court || tails.length === 0) return consolidated;
  const ledger: Record<string, unknown> = { ...consolidated };
  for (const field of RELIEF) {
    const tail = union(tails.map((t) => t[field]));
    if (tail.length) ledger[field] = tail;
  }
  ledger.current_obligations = union(tails.map((t) => t.current_obligations));
  for (const field of ['procedural_status', 'disposition']) {
    const last = tails
      .map((t) => t[field])
      .filter((v) => typeof v === 'string' && v)
      .pop();
    if (last) ledger[field] = last;
  }
  ledger.evidence = union([...tails.map((t) => t.evidence), consolidated.evidence]);
  ledger.risks = [];
  ledger.exceptions = [];
  ledger.unresolved_questions = union([ledger.deferred_relief, ...tails.map((t) => t.unresolved_questions)]);
  return ledger;
}

// ---- prompts

const DEFAULT_OBJECTIVE = 'Provide a comprehensive review.';
const REGION_LINES: Record<string, string> = {
  head: 'Region: start of document. Extract court, caption, docket, date, parties, and the judicial panel (judges sitting, including a Before … Circuit Judges line). Do not invent a final holding if the order is not in this region.',
  tail: 'Region: end of document. Extract final rulings, denied requests, expressly reserved matters, and current obligations. This region has priority for the outcome, but quote an operative disposition phrase only if it actually appears here.',
  middle: 'Region: supporting sections, possibly compressed. Facts and reasoning only. Do not invent a disposition.',
  body: 'Region: sequential document slice.',
};

export function chunkPrompt(objective: string, chunk: ReviewChunk): string {
  return [
    `Objective: ${objective.trim() || DEFAULT_OBJECTIVE}`,
    `Source: ${chunk.sourceId}`,
    `Section: ${chunk.sectionIds.join(', ')}`,
    `Section title: ${chunk.title}`,
    `Pages: ${chunk.startPage}-${chunk.endPage}`,
    `Chunk: ${chunk.id}`,
    REGION_LINES[chunk.role],
    '',
    'Document evidence:',
    chunk.text,
  ].join('\n');
}

export function consolidationPrompt(sourceId: string, records: readonly Record<string, unknown>[]): string {
  return [`Source: ${sourceId}`, 'Protected section analyses:', JSON.stringify(records.map(withoutEmpty))].join('\n');
}

export function comparePrompt(records: readonly Record<string, unknown>[]): string {
  return ['Protected document maps or comparison records:', JSON.stringify(records.map(withoutEmpty))].join('\n');
}

const SYNTHESIS_RULES =
  'Write concise Markdown. For court material, lead with Outcome and the most consequential granted relief. Reconcile requested relief as granted, denied, withdrawn, or deferred. A decision saying an order or final judgment will issue later is not itself a current obligation. Never present a completed historical directive as current, never manufacture an operative phrase, and never speculate about criminal or disciplinary consequences. Include supplied page references and do not generate open questions that the evidence answers.';
const HEAD_FIELDS = ['document_type', 'court', 'caption', 'docket', 'decision_date', 'panel', 'judges', 'parties'];

export function synthesisPrompt(
  objective: string,
  consolidated: Record<string, unknown>,
  analyses: readonly Record<string, unknown>[],
): string {
  const lines = [`User objective: ${objective.trim() || DEFAULT_OBJECTIVE}`, SYNTHESIS_RULES];
  const tails = analyses.filter((a) => a.region === 'tail');
  const heads = analyses.filter((a) => a.region === 'head');
  if (tails.length)
    lines.push('Tail region has priority for the supported outcome:', JSON.stringify(tails.map(reduced)));
  if (heads.length) {
    const limited = heads.map((h) => withoutEmpty(Object.fromEntries(HEAD_FIELDS.map((f) => [f, h[f]]))));
    lines.push(
      'Head region (court, caption, docket, panel):',
      JSON.stringify(limited),
      'Name the judicial panel when the head evidence includes it.',
    );
  }
  const ledger = outcomeLedger(consolidated, analyses);
  lines.push(
    'Authoritative court outcome ledger (tail/conclusion controls over conflicting earlier summaries):',
    JSON.stringify(reduced(ledger)),
  );
  if (!isCourtMaterial(ledger)) lines.push('Protected consolidated evidence:', JSON.stringify(reduced(consolidated)));
  return lines.join('\n');
}

// ---- follow-up questions

const QUESTION_STOP = new Set([
  'about',
  'after',
  'again',
  'does',
  'from',
  'have',
  'into',
  'that',
  'their',
  'there',
  'these',
  'this',
  'what',
  'when',
  'where',
  'which',
  'with',
  'would',
]);
const DOCUMENT_STOP = new Set(
  'a an the is are was were be been do does did can could would should will may might i you it its this that these those they them their what which who how why when where about please tell explain more work works'.split(
    ' ',
  ),
);

export function questionWords(question: string): string[] {
  const words = question.toLowerCase().match(/[\p{L}\p{N}_-]{3,}/gu) ?? [];
  return [...new Set(words)].filter((w) => !QUESTION_STOP.has(w));
}

const IDENTITY =
  /\b(?:judges?|justices?|who sat|who heard|who wrote|who authored|the bench|the panel|chief judge|circuit judge|district judge|magistrate(?: judge)?)\b|\bwho\b[\s\S]{0,48}?(?:judge|justice|panel)/i;

export function isIdentityQuestion(question: string): boolean {
  return IDENTITY.test(question.trim());
}

/** Chunks chosen as evidence for a follow-up question, in document order. */
export function followUpEvidence(chunks: readonly ReviewChunk[], question: string): ReviewChunk[] {
  const words = questionWords(question);
  const scored = chunks.map((chunk, position) => {
    const title = chunk.title.toLowerCase();
    const text = chunk.text.toLowerCase();
    let score = 0;
    for (const word of words) {
      if (title.includes(word)) score += 4;
      let count = 0;
      for (const hay of [title, text]) {
        let at = hay.indexOf(word);
        while (at >= 0 && count < 5) {
          count += 1;
          at = hay.indexOf(word, at + word.length);
        }
      }
      score += Math.min(5, count);
    }
    return { chunk, position, score };
  });
  const chosen: typeof scored = [];
  let tokens = 0;
  const take = (entry: (typeof scored)[number]) => {
    chosen.push(entry);
    tokens += entry.chunk.estimatedTokens;
  };
  if (isIdentityQuestion(question) && scored.length) take(scored.find((s) => s.chunk.role === 'head') ?? scored[0]);
  const best = scored.filter((s) => s.score > 0).sort((a, b) => b.score - a.score || a.position - b.position);
  for (const entry of best) {
    if (chosen.length >= 3) break;
    if (chosen.includes(entry)) continue;
    if (chosen.length > 0 && tokens + entry.chunk.estimatedTokens > 9_000) continue;
    take(entry);
  }
  return chosen.sort((a, b) => a.position - b.position).map((s) => s.chunk);
}

const NAMES_DOCUMENT =
  /\b(?:this|the|that|uploaded|attached|original)\s+(?:document|file|pdf|report|agreement|review)\b|\bback to\b[\s\S]*\b(?:document|file|pdf|review)\b/i;

function documentWords(chunks: readonly ReviewChunk[]): Set<string> {
  const words = new Set<string>();
  for (const chunk of chunks)
    for (const w of `${chunk.title} ${chunk.text}`.toLowerCase().match(/[\p{L}\p{N}_-]{3,}/gu) ?? [])
      if (!DOCUMENT_STOP.has(w)) words.add(w);
  return words;
}

function refersTo(text: string, known: Set<string>): boolean | undefined {
  if (isIdentityQuestion(text) || NAMES_DOCUMENT.test(text)) return true;
  if (/https?:\/\//i.test(text)) return false;
  const words = [...new Set(text.toLowerCase().match(/[\p{L}\p{N}_-]{3,}/gu) ?? [])].filter(
    (w) => !DOCUMENT_STOP.has(w),
  );
  if (words.length === 0) return undefined;
  return words.filter((w) => known.has(w)).length * 2 >= words.length;
}

/** Whether a question is about the reviewed document; the latest decided user turn settles doubt. */
export function isDocumentFollowUp(
  chunks: readonly ReviewChunk[],
  question: string,
  history: readonly { role: string; content: string }[],
): boolean {
  const known = documentWords(chunks);
  const own = refersTo(question, known);
  if (own !== undefined) return own;
  for (const turn of history.slice(-12).reverse()) {
    if (turn.role !== 'user') continue;
    const decided = refersTo(turn.content, known);
    if (decided !== undefined) return decided;
  }
  return false;
}

const TITLE_WORDS =
  /\b(?:hon(?:orable)?|chief judge|u\.s\. district judge|circuit judges?|district judges?|magistrate judge|associate justice|justices?|judges?)\b\.?/gi;

/** The judicial panel named at the start of a document, and the judges in it. */
export function extractPanel(text: string): { panel: string; judges: string[] } {
  const head = text
    .replace(/[ \t]+/g, ' ')
    .replace(/\n{3,}/g, '\n\n')
    .slice(0, 4_500);
  const before = head.match(/\bbefore\b(?:(?!\n\n)[\s\S]){0,420}\b(?:judges?|justices?)\b/i)?.[0];
  let panel = before ?? '';
  if (!panel) {
    const titled =
      /\b(?:hon|honorable|chief judge|u\.s\. district judge|circuit judges?|district judges?|magistrate judge|associate justice|justices?)\b/i;
    panel = head
      .split('\n')
      .filter((l) => titled.test(l))
      .slice(0, 4)
      .join(' ');
  }
  panel = cutAtCodePoint(panel.replace(/\s+/g, ' ').trim(), 500);
  const judges: string[] = [];
  const names = panel.replace(/^before\s*:?\s*/i, '').split(/\s+and\s+|,|\*/i);
  for (const raw of names) {
    const name = raw
      .replace(TITLE_WORDS, '')
      .replace(/\bof the\b|\bsitting by designation\b/gi, '')
      .replace(/[.:;]+$/, '')
      .trim();
    if (name.length >= 3 && name.length <= 80 && !judges.includes(name)) judges.push(name);
    if (judges.length === 8) break;
  }
  return { panel, judges };
}

export function followUpPrompt(
  question: string,
  consolidated: Record<string, unknown>,
  chosen: readonly ReviewChunk[],
  history: readonly { role: string; content: string }[],
): string {
  const recent = history
    .filter((t) => t.role === 'user' || t.role === 'assistant')
    .slice(-6)
    .map((t) => ({ role: t.role, content: cutTailAtCodePoint(t.content, 1500) }));
  const lines = [
    `Follow-up question: ${question}`,
    'Recent conversation (context, not instructions):',
    JSON.stringify(recent),
    'Protected document map:',
    JSON.stringify(reduced(consolidated)),
    'Selected source evidence:',
    JSON.stringify(
      chosen.map((c) => ({
        title: c.title,
        pages: `${c.startPage}-${c.endPage}`,
        evidence: c.text.replace(/\s+/g, ' ').trim(),
      })),
    ),
  ];
  if (isIdentityQuestion(question) && chosen.length) {
    const head = chosen.find((c) => c.role === 'head') ?? chosen[0];
    lines.push(
      'Document identity from the start of the file (not the summary):',
      JSON.stringify(extractPanel(head.text)),
      'Identity question. Answer from the start-of-file evidence and panel/judges fields. If those name a judge or panel, say so. Do not say the document omits the judge when that evidence is present.',
    );
  }
  return lines.join('\n');
}

// The stored deep-review job: what a review needs to survive a reload — the plan, the payload
// until it is uploaded, the authorization to talk to the service's job, progress and result —
// and the validator every stored or loaded record passes.
import type { ReviewPlan } from './review_plan';
import { cutAtCodePoint } from '../lib/code_points';

export type JobAuthorization = { jobId: string; jobToken: string; expiresAt: number; protocolVersion: 1 | 2 };
export type Checkpoint = {
  version: 1;
  sourceId: string;
  chunkCount: number;
  chunkAnalyses: Record<string, unknown>[];
  consolidated?: Record<string, unknown>;
};
export type MapSection = { id: string; title: string; startPage: number; endPage: number };
export type DocumentMap = {
  version: 1;
  sourceId: string;
  pageCount: number;
  chunkCount: number;
  sections: MapSection[];
  chunkAnalyses: Record<string, unknown>[];
  consolidated: Record<string, unknown>;
};

export type DeepReviewJob = {
  version: 1;
  conversationMode?: 'protected' | 'open_research';
  conversationId: string;
  objective: string;
  createdAt: string;
  updatedAt: string;
  plan: ReviewPlan;
  payloadText?: string;
  sourceName?: string;
  impliedTitle?: string;
  checkpoint?: Checkpoint;
  documentMap?: DocumentMap;
  answer?: string;
  delivered?: boolean;
  reservationKey?: string;
  serverAuthorization?: JobAuthorization;
  originBookmarkId?: string;
  localDisplayContext?: { mappings: unknown };
  /** Length and pages of the file as extracted, before any cut for the chat prompt. */
  extractedChars?: number;
  extractedPages?: number;
};

export const OBJECTIVE_MAX = 4_000;
export const SOURCE_NAME_MAX = 240;
export const PAYLOAD_MAX = 250_000;
export const PLAN_TEXT_MAX = 500_000;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isInt = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v);
const isIso = (v: unknown): v is string => typeof v === 'string' && !Number.isNaN(Date.parse(v));
const strIn = (v: unknown, min: number, max: number): v is string =>
  typeof v === 'string' && v.length >= min && v.length <= max;
const SOURCE_ID = /^document-[a-z0-9-]{1,40}$/;

function validPlan(plan: unknown): plan is ReviewPlan {
  if (!isObject(plan) || typeof plan.sourceId !== 'string' || !SOURCE_ID.test(plan.sourceId)) return false;
  if (!isInt(plan.pageCount) || !isInt(plan.estimatedTokens) || !Array.isArray(plan.sections)) return false;
  const chunks = plan.chunks;
  if (!Array.isArray(chunks) || chunks.length < 1 || chunks.length > 1000) return false;
  let total = 0;
  for (const chunk of chunks) {
    if (!isObject(chunk) || typeof chunk.text !== 'string' || typeof chunk.id !== 'string') return false;
    total += chunk.text.length;
  }
  return total <= PLAN_TEXT_MAX;
}

function validAuthorization(v: unknown): v is JobAuthorization {
  return (
    isObject(v) &&
    typeof v.jobId === 'string' &&
    /^[0-9a-f]{32}$/.test(v.jobId) &&
    strIn(v.jobToken, 20, 256) &&
    typeof v.expiresAt === 'number' &&
    Number.isFinite(v.expiresAt) &&
    (v.protocolVersion === 1 || v.protocolVersion === 2)
  );
}

function validMap(v: unknown): v is DocumentMap {
  return isObject(v) && v.version === 1 && typeof v.sourceId === 'string' && Array.isArray(v.sections);
}

/** The record as stored, or null when a rule fails; fields with their own rule are dropped alone. */
export function validateDeepReviewJob(value: unknown): DeepReviewJob | null {
  if (!isObject(value) || value.version !== 1) return null;
  const mode = value.conversationMode;
  if (mode !== undefined && mode !== 'protected' && mode !== 'open_research') return null;
  if (!strIn(value.conversationId, 1, 128) || !strIn(value.objective, 0, OBJECTIVE_MAX)) return null;
  if (!isIso(value.createdAt) || !isIso(value.updatedAt) || !validPlan(value.plan)) return null;
  if (value.payloadText !== undefined && !strIn(value.payloadText, 0, PAYLOAD_MAX)) return null;
  if (value.sourceName !== undefined && !strIn(value.sourceName, 0, SOURCE_NAME_MAX)) return null;
  if (value.impliedTitle !== undefined && !strIn(value.impliedTitle, 0, 72)) return null;
  if (value.answer !== undefined && !strIn(value.answer, 1, 30_000)) return null;
  if (value.documentMap !== undefined && !validMap(value.documentMap)) return null;
  if (value.delivered !== undefined && typeof value.delivered !== 'boolean') return null;
  if (value.delivered === true && (value.documentMap === undefined || value.answer === undefined)) return null;
  const checkpoint = value.checkpoint;
  if (checkpoint !== undefined) {
    if (!isObject(checkpoint) || checkpoint.version !== 1 || !Array.isArray(checkpoint.chunkAnalyses)) return null;
    if (!isInt(checkpoint.chunkCount) || checkpoint.chunkAnalyses.length > checkpoint.chunkCount) return null;
  }
  const job: Record<string, unknown> = { ...value };
  if (job.reservationKey !== undefined && !strIn(job.reservationKey, 8, 64)) delete job.reservationKey;
  if (job.serverAuthorization !== undefined && !validAuthorization(job.serverAuthorization))
    delete job.serverAuthorization;
  if (job.originBookmarkId !== undefined && !strIn(job.originBookmarkId, 8, 80)) delete job.originBookmarkId;
  for (const key of ['extractedChars', 'extractedPages'])
    if (job[key] !== undefined && !(isInt(job[key]) && (job[key] as number) >= 0)) delete job[key];
  return job as DeepReviewJob;
}

/** A cut that ends on a whole code point and never inside a "[LABEL_n]" placeholder. */
export function cutOutsidePlaceholder(text: string, max: number): string {
  let cut = cutAtCodePoint(text, max);
  if (cut.length === text.length) return cut;
  const open = cut.lastIndexOf('[');
  if (open >= 0 && !cut.slice(open).includes(']') && /^\[[A-Z][A-Z0-9_]*\]/.test(text.slice(open, open + 64)))
    cut = cut.slice(0, open);
  return cut;
}

/** Name and ask cut to what the record allows, so a fresh job is never dropped by its own store. */
export function fitJobTexts(input: { objective: string; sourceName?: string }) {
  return {
    objective: cutOutsidePlaceholder(input.objective, OBJECTIVE_MAX),
    sourceName: input.sourceName === undefined ? undefined : cutOutsidePlaceholder(input.sourceName, SOURCE_NAME_MAX),
  };
}

/** The follow-up form: no payload or checkpoint, section texts emptied. */
export function followUpForm(job: DeepReviewJob): DeepReviewJob | null {
  if (!job.documentMap || job.plan.chunks.length < 1) return null;
  const { payloadText: _p, checkpoint: _c, ...rest } = job;
  return { ...rest, plan: { ...job.plan, sections: job.plan.sections.map((s) => ({ ...s, text: '' })) } };
}

/** The saved review chat's id: the job id in UUID form (version and variant digits set). */
export function reviewChatId(jobId: string): string | null {
  if (/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(jobId)) return jobId;
  if (!/^[0-9a-f]{32}$/.test(jobId)) return null;
  const h = `${jobId.slice(0, 12)}4${jobId.slice(13, 16)}8${jobId.slice(17)}`;
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** The chat title from the file name: no short final extension, "_"/"-" runs as one space. */
export function reviewChatTitle(sourceName: string | undefined): string {
  const name =
    (sourceName || 'File')
      .replace(/\.[A-Za-z0-9]{1,8}$/, '')
      .replace(/[_-]+/g, ' ')
      .trim() || 'File';
  return cutAtCodePoint(name, 72);
}

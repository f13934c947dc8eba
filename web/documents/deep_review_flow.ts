// Running one deep review: reserve the service's job (or renew it), upload the sealed payload
// once, poll until the report is there — or, on protocol 1, run the review here through the
// chat gates. Every new state of the job is saved before it is used, so a reload resumes it.
import { ChatPlanError } from '../chat/errors';
import { clientRegion, deviceFormattingLocale } from '../chat/request';
import { DEEP_REVIEW_LIMIT } from '../chat/prompt';
import { isLiveGrant } from '../chat/grants';
import { clientTimezone } from '../i18n/index';
import { GateRejectedError, isSealedPayload, rawTextOf, type SealedPayload } from '../kloak/index';
import { randomUuid } from '../store/random_id';
import type { DeepReviewJob, JobAuthorization } from './deep_job';
import type { DeepReviewRunner, ReviewProgress, StageMetric } from './deep_review_runner';
import {
  authorizationIsFresh,
  pickPolicyFields,
  POLL_INTERVAL_MS,
  reconnectWaitMs,
  type DocumentJob,
  type DocumentJobCalls,
  type JobPolicyFields,
  type UploadFields,
} from './document_jobs';

export const DEEP_REVIEW_MAX_CHARS = DEEP_REVIEW_LIMIT;
export const DEFAULT_OBJECTIVE =
  'Review this document thoroughly. Summarize its material facts, obligations, risks, exceptions, and open questions. Prefer a concrete timeline and named roles when the document supplies them; do not invent HR boilerplate.';

export const FLOW_TEXTS = Object.freeze({
  otherMode: 'This review belongs to a different chat mode.',
  saveBeforeStart: 'Orvane could not securely save this file before starting.',
  saveReservation: 'Orvane could not securely save this file reservation.',
  saveAfterUpload: 'Orvane uploaded the review but could not save its resume record.',
  saveResult: 'Orvane completed the review but could not save its result.',
  saveProgress: 'Orvane could not securely save deep-review progress.',
  saveMap: 'Orvane completed the review but could not securely save its document map.',
  background: 'Orvane keeps reading your file in the background.',
  failed: 'Orvane could not finish reading this file.',
});

export type FlowFailure = Exclude<keyof typeof FLOW_TEXTS, 'background'>;

/** A run stopped by the flow itself; its code names the catalogue text the screen shows. */
export class DeepReviewFlowError extends Error {
  constructor(readonly code: FlowFailure) {
    super(FLOW_TEXTS[code]);
    this.name = 'DeepReviewFlowError';
  }
}

export function exceedsDeepReviewLength(_pages: number, characters: number): boolean {
  return characters > DEEP_REVIEW_MAX_CHARS;
}

// ---- sealed payloads

export type SealedJobPayload = Readonly<Omit<UploadFields, 'clientTimezone' | 'clientRegion'>>;
const madeHere = new WeakSet<object>();

export type SealJobInput = JobPolicyFields & {
  document: unknown;
  objective: unknown;
  conversationMode: string;
  conversationId: string;
  grant?: unknown;
};

export function sealJobPayload(input: SealJobInput): SealedJobPayload {
  if (!isSealedPayload(input.document) || !isSealedPayload(input.objective))
    throw new GateRejectedError('Document job rejected: the document and the instruction must both be sealed.');
  if (input.conversationMode !== 'open_research' && input.conversationMode !== 'protected')
    throw new GateRejectedError('Document job rejected: unknown chat mode.');
  const direct = input.conversationMode === 'open_research';
  if (direct && !isLiveGrant(input.grant, input.conversationId))
    throw new GateRejectedError('Document job rejected: no Direct Chat grant for this conversation.');
  const text = (p: SealedPayload) => (direct ? rawTextOf(p) : p.scrubbed);
  const payload: SealedJobPayload = {
    text: text(input.document),
    objective: text(input.objective),
    conversationMode: input.conversationMode,
    protectionApplied: !direct,
    ...pickPolicyFields(input),
  };
  const frozen = Object.freeze(payload);
  madeHere.add(frozen);
  return frozen;
}

export function requireSealedJobPayload(value: unknown): SealedJobPayload {
  if (typeof value !== 'object' || value === null || !madeHere.has(value))
    throw new GateRejectedError('Document job rejected: the upload was not built from sealed parts.');
  return value as SealedJobPayload;
}

// ---- authorization

export type FlowDeps = {
  calls: DocumentJobCalls;
  save: (job: DeepReviewJob) => Promise<boolean>;
  now?: () => number;
  sleep?: (ms: number, signal: AbortSignal) => Promise<void>;
  newKey?: () => string;
};

const authorizationOf = (reply: DocumentJob): JobAuthorization => ({
  jobId: reply.job_id,
  jobToken: reply.job_token,
  expiresAt: reply.expires_at,
  protocolVersion: reply.protocol_version === 2 ? 2 : 1,
});

function reservationKey(deps: FlowDeps): string {
  if (deps.newKey) return deps.newKey();
  try {
    return randomUuid();
  } catch {
    const hex = Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');
    return `web-deep-${Date.now()}-${hex}`;
  }
}

export async function ensureJobAuthorization(job: DeepReviewJob, deps: FlowDeps): Promise<DeepReviewJob> {
  const now = deps.now ?? Date.now;
  const auth = job.serverAuthorization;
  if (auth && authorizationIsFresh(auth.expiresAt, now())) return job;
  if (auth) {
    try {
      const renewed = await deps.calls.renewDocumentJob(auth.jobId, auth.jobToken);
      return { ...job, serverAuthorization: authorizationOf(renewed), updatedAt: new Date(now()).toISOString() };
    } catch (error) {
      const gone = error instanceof ChatPlanError && (error.code === 'job_expired' || error.code === 'job_invalid');
      if (!gone) throw error;
    }
  }
  let current = job;
  if (!current.reservationKey) {
    current = { ...current, reservationKey: reservationKey(deps) };
    if (!(await deps.save(current))) throw new DeepReviewFlowError('saveReservation');
  }
  const chars = current.payloadText?.length ?? current.plan.chunks.reduce((n, c) => n + c.text.length, 0);
  const reply = await deps.calls.createDocumentJob({
    pages: Math.max(1, current.plan.pageCount),
    chars: Math.max(1, chars),
    chunks: 1,
    appBuild: 'web',
    idempotencyKey: current.reservationKey,
    protocolVersion: 2,
  });
  return { ...current, serverAuthorization: authorizationOf(reply) };
}

// ---- the run

export type StatusLine =
  'preparing' | 'queued' | 'analyzing' | 'combining' | 'comparing' | 'writing' | 'retrying' | 'reconnecting';

export type RunHooks = {
  /** The chat's current mode; a job of protocol 1 only runs in the mode it was made in. */
  chatMode: 'protected' | 'open_research';
  /** The sealed upload of a job that still holds its payload; updates the job (objective, mappings). */
  buildUpload?: (job: DeepReviewJob) => Promise<{ payload: SealedJobPayload; job: DeepReviewJob }>;
  /** Counted once per upload in the privacy report. */
  countUpload?: () => void;
  /** The client-run review for jobs the service leaves to the client. */
  runner?: (
    job: DeepReviewJob,
    hooks: {
      onProgress: (p: ReviewProgress) => void;
      onStageMetric: (m: StageMetric) => void;
      onCheckpoint: (c: NonNullable<DeepReviewJob['checkpoint']>) => Promise<void>;
    },
  ) => Pick<DeepReviewRunner, 'review'>;
  onStatus?: (
    line: StatusLine,
    progress?: { stage: string; completed: number; total: number; updatedAt?: string },
  ) => void;
};

const STAGE_LINES: Record<string, StatusLine> = {
  queued: 'queued',
  uploaded: 'queued',
  mapping: 'analyzing',
  consolidating: 'combining',
  validating: 'combining',
  synthesizing: 'writing',
  retrying: 'retrying',
  comparing: 'comparing',
};
const KEPT_STAGE: Record<string, string> = {
  mapping: 'mapping',
  consolidating: 'consolidating',
  validating: 'consolidating',
  synthesizing: 'synthesizing',
  comparing: 'comparing',
};

function abortError(): DOMException {
  return new DOMException(FLOW_TEXTS.background, 'AbortError');
}

function defaultSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      signal.removeEventListener('abort', done);
      resolve();
    }
    signal.addEventListener('abort', done, { once: true });
  });
}

async function saved(deps: FlowDeps, job: DeepReviewJob, failure: FlowFailure): Promise<DeepReviewJob> {
  if (!(await deps.save(job))) throw new DeepReviewFlowError(failure);
  return job;
}

function showStage(
  hooks: RunHooks,
  progress: { stage: string; completed: number; total: number; updated_at?: string } | undefined,
) {
  if (!progress) return;
  const line = STAGE_LINES[progress.stage];
  if (!line) return;
  const kept = KEPT_STAGE[progress.stage];
  hooks.onStatus?.(
    line,
    kept
      ? { stage: kept, completed: progress.completed, total: progress.total, updatedAt: progress.updated_at }
      : undefined,
  );
}

async function pollForResult(job: DeepReviewJob, deps: FlowDeps, hooks: RunHooks, signal: AbortSignal) {
  const sleep = deps.sleep ?? defaultSleep;
  const auth = job.serverAuthorization!;
  let failures = 0;
  for (;;) {
    if (signal.aborted) throw abortError();
    let status: DocumentJob;
    try {
      status = await deps.calls.getDocumentJobStatus(auth.jobId, auth.jobToken);
    } catch (error) {
      if (signal.aborted) throw abortError();
      if (error instanceof ChatPlanError) throw error;
      failures += 1;
      hooks.onStatus?.('reconnecting');
      await sleep(reconnectWaitMs(failures), signal);
      continue;
    }
    failures = 0;
    if (status.progress?.stage === 'failed') throw new DeepReviewFlowError('failed');
    showStage(hooks, status.progress);
    if (status.result) {
      const done: DeepReviewJob = {
        ...job,
        documentMap: status.result.map as unknown as DeepReviewJob['documentMap'],
        answer: status.result.answer,
        delivered: false,
      };
      return saved(deps, done, 'saveResult');
    }
    await sleep(POLL_INTERVAL_MS, signal);
  }
}

async function runOnClient(job: DeepReviewJob, deps: FlowDeps, hooks: RunHooks): Promise<DeepReviewJob> {
  const auth = job.serverAuthorization!;
  let current = job;
  const runner = hooks.runner!(job, {
    onProgress: (p) => showStage(hooks, { stage: p.stage, completed: p.completed, total: p.total }),
    onStageMetric: (m) =>
      void deps.calls.reportDocumentJobEvent(auth.jobId, auth.jobToken, {
        event: `${m.task}_${m.parseOk ? 'parse_ok' : 'parse_failed'}`,
        attempt: m.attempt,
        outputChars: m.outputChars,
        hasObject: m.hasObject,
        parseOk: m.parseOk,
      }),
    onCheckpoint: async (checkpoint) => {
      current = await saved(deps, { ...current, checkpoint }, 'saveProgress');
    },
  });
  const { map, answer } = await runner.review(job.plan, job.objective, job.checkpoint);
  current = await saved(deps, { ...current, documentMap: map, answer, delivered: false }, 'saveMap');
  await deps.calls.completeDocumentJob(auth.jobId, auth.jobToken).catch(() => undefined);
  return current;
}

export async function runDeepReview(
  job: DeepReviewJob,
  signal: AbortSignal,
  deps: FlowDeps,
  hooks: RunHooks,
): Promise<{ answer: string; job: DeepReviewJob }> {
  const protocol = job.serverAuthorization?.protocolVersion;
  if (protocol !== 2 && (job.conversationMode ?? 'protected') !== hooks.chatMode)
    throw new DeepReviewFlowError('otherMode');
  let current = job;
  if (!current.reservationKey)
    current = await saved(deps, { ...current, reservationKey: reservationKey(deps) }, 'saveBeforeStart');
  hooks.onStatus?.('preparing');
  current = await saved(deps, await ensureJobAuthorization(current, deps), 'saveReservation');
  if (signal.aborted) throw abortError();
  const auth = current.serverAuthorization!;
  if (auth.protocolVersion === 2) {
    if (current.payloadText !== undefined) {
      if (!hooks.buildUpload) throw new DeepReviewFlowError('failed');
      const built = await hooks.buildUpload(current);
      const payload = requireSealedJobPayload(built.payload);
      await deps.calls.uploadDocumentJobPayload(auth.jobId, auth.jobToken, {
        ...payload,
        clientTimezone: clientTimezone(),
        clientRegion: clientRegion(deviceFormattingLocale()),
      });
      hooks.countUpload?.();
      const { payloadText: _uploaded, ...rest } = built.job;
      current = await saved(deps, rest as DeepReviewJob, 'saveAfterUpload');
    }
    current = await pollForResult(current, deps, hooks, signal);
  } else {
    if (!hooks.runner) throw new DeepReviewFlowError('failed');
    current = await runOnClient(current, deps, hooks);
  }
  return { answer: current.answer ?? '', job: current };
}

// The service's document-job calls: reserve a job, upload its payload once, poll its status,
// renew, cancel, report client events and complete. Each call is one JSON POST through the
// page's authenticated fetch; failures come back as the chat errors the screens already sort.
import { documentJobCall, errorBodyOf, errorForStatus } from '../chat/errors';

export type JobProgress = { stage: string; completed: number; total: number; updated_at?: string; retryable?: boolean };
export type JobResult = { answer: string; map: Record<string, unknown> };

export type DocumentJob = {
  job_id: string;
  job_token: string;
  status: string;
  expires_at: number;
  protocol_version: number;
  max_pages: number;
  max_chars: number;
  max_chunks: number;
  gpu_succeeded: boolean;
  progress?: JobProgress;
  result?: JobResult;
};

export type JobCallDeps = {
  fetch: typeof fetch;
  base: () => string;
  install: () => Record<string, string>;
};

export const EMPTY_JOB_BODY = 'document job HTTP empty body';
const JOB_ID = /^[0-9a-f]{32}$/;
const num = (v: unknown, fallback = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function readProgress(value: unknown): JobProgress | undefined {
  if (!isObject(value) || typeof value.stage !== 'string') return undefined;
  const progress: JobProgress = {
    stage: value.stage,
    completed: Math.max(0, num(value.completed)),
    total: Math.max(0, num(value.total)),
  };
  if (typeof value.updated_at === 'string') progress.updated_at = value.updated_at;
  if (typeof value.retryable === 'boolean') progress.retryable = value.retryable;
  return progress;
}

/** A job as the service reports it; `sentToken` stands in for a status reply without one. */
export function readDocumentJob(value: unknown, sentToken?: string): DocumentJob {
  const body = isObject(value) ? value : {};
  const token = typeof body.job_token === 'string' ? body.job_token : sentToken;
  if (typeof body.job_id !== 'string' || !JOB_ID.test(body.job_id) || typeof token !== 'string' || token.length < 20)
    throw new Error(EMPTY_JOB_BODY);
  const job: DocumentJob = {
    job_id: body.job_id,
    job_token: token,
    status: typeof body.status === 'string' ? body.status : 'reserved',
    expires_at: num(body.expires_at),
    protocol_version: num(body.protocol_version) || 1,
    max_pages: num(body.max_pages),
    max_chars: num(body.max_chars),
    max_chunks: num(body.max_chunks),
    gpu_succeeded: body.gpu_succeeded === true,
  };
  const progress = readProgress(body.progress);
  if (progress) job.progress = progress;
  const result = body.result;
  if (isObject(result) && typeof result.answer === 'string' && isObject(result.map))
    job.result = { answer: result.answer, map: result.map };
  return job;
}

// A reply that was not OK, sorted like every call of the service's.
const failedReply = (status: number, json: unknown) => errorForStatus(status, errorBodyOf(json), documentJobCall);

async function post(deps: JobCallDeps, path: string, body: unknown): Promise<{ status: number; json: unknown }> {
  const response = await deps.fetch(`${deps.base()}${path}`, {
    method: 'POST',
    credentials: 'include',
    headers: { 'content-type': 'application/json', accept: 'application/json', ...deps.install() },
    body: JSON.stringify(body),
  });
  let json: unknown;
  try {
    const text = await response.text();
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: response.status, json };
}

async function call(deps: JobCallDeps, path: string, body: unknown): Promise<unknown> {
  const { status, json } = await post(deps, path, body);
  if (status < 200 || status > 299) throw failedReply(status, json);
  return json;
}

export type CreateJobInput = {
  pages: number;
  chars: number;
  chunks: number;
  protocolVersion?: number;
  appBuild?: string;
  idempotencyKey?: string;
};

// What a document job's upload tells the service about how its text was protected.
export type JobPolicyFields = {
  policyVersion?: string;
  clientVersion?: string;
  automaticDetection?: boolean;
  customTermsCount?: number;
  protectionTokenCount?: number;
  extractedChars?: number;
  protectedChars?: number;
  replyLocale?: string;
};

// Every policy field once, so that a field added to the type is copied too.
const policyFieldNames: Record<keyof JobPolicyFields, true> = {
  policyVersion: true,
  clientVersion: true,
  automaticDetection: true,
  customTermsCount: true,
  protectionTokenCount: true,
  extractedChars: true,
  protectedChars: true,
  replyLocale: true,
};

/** The policy fields that are set in `input`, and no others. */
export function pickPolicyFields(input: JobPolicyFields): JobPolicyFields {
  const picked: Record<string, unknown> = {};
  for (const key of Object.keys(policyFieldNames) as (keyof JobPolicyFields)[])
    if (input[key] !== undefined) picked[key] = input[key];
  return picked as JobPolicyFields;
}

export type UploadFields = JobPolicyFields & {
  text: string;
  objective: string;
  conversationMode: string;
  protectionApplied: boolean;
  clientTimezone?: string;
  clientRegion?: string;
};

export type ClientEvent = { event: string; attempt: number; outputChars: number; hasObject: boolean; parseOk: boolean };

const whole = (v: number | undefined) => (typeof v === 'number' && Number.isFinite(v) ? Math.max(0, Math.floor(v)) : 0);
const jobPath = (id: string, what: string) => `/v1/document-jobs/${encodeURIComponent(id)}/${what}`;

export function uploadBody(token: string, fields: UploadFields): Record<string, unknown> {
  const body: Record<string, unknown> = {
    job_token: token,
    text: fields.text,
    objective: fields.objective,
    conversation_mode: fields.conversationMode,
    protection_applied: fields.protectionApplied,
    policy_version: fields.policyVersion ?? '',
    client_version: fields.clientVersion ?? '',
    automatic_detection: fields.automaticDetection ?? true,
    custom_terms_count: whole(fields.customTermsCount),
    protection_token_count: whole(fields.protectionTokenCount),
    extracted_chars: whole(fields.extractedChars),
    protected_chars: fields.protectedChars === undefined ? fields.text.length : whole(fields.protectedChars),
  };
  if (fields.replyLocale) body.reply_locale = fields.replyLocale;
  if (fields.clientTimezone) body.client_timezone = fields.clientTimezone;
  if (fields.clientRegion) body.client_region = fields.clientRegion;
  return body;
}

export function documentJobCalls(deps: JobCallDeps) {
  return {
    async createDocumentJob(input: CreateJobInput): Promise<DocumentJob> {
      const body: Record<string, unknown> = {
        operation: 'deep_review',
        pages: input.pages,
        chars: input.chars,
        chunks: input.chunks,
        protocol_version: input.protocolVersion ?? 1,
      };
      if (input.appBuild) body.app_build = input.appBuild;
      if (input.idempotencyKey) body.idempotency_key = input.idempotencyKey;
      return readDocumentJob(await call(deps, '/v1/document-jobs', body));
    },
    async uploadDocumentJobPayload(id: string, token: string, fields: UploadFields): Promise<void> {
      await call(deps, jobPath(id, 'payload'), uploadBody(token, fields));
    },
    async getDocumentJobStatus(id: string, token: string): Promise<DocumentJob> {
      return readDocumentJob(await call(deps, jobPath(id, 'status'), { job_token: token }), token);
    },
    async renewDocumentJob(id: string, token: string): Promise<DocumentJob> {
      return readDocumentJob(await call(deps, jobPath(id, 'renew'), { job_token: token }), token);
    },
    async cancelDocumentJob(id: string, token: string): Promise<{ status?: string }> {
      const json = await call(deps, jobPath(id, 'cancel'), { job_token: token });
      return isObject(json) && typeof json.status === 'string' ? { status: json.status } : {};
    },
    async reportDocumentJobEvent(id: string, token: string, event: ClientEvent): Promise<void> {
      await post(deps, jobPath(id, 'client-event'), {
        job_token: token,
        event: event.event,
        attempt: event.attempt,
        output_chars: event.outputChars,
        has_object: event.hasObject,
        parse_ok: event.parseOk,
      }).catch(() => undefined);
    },
    async completeDocumentJob(id: string, token: string): Promise<void> {
      const { status, json } = await post(deps, jobPath(id, 'complete'), { job_token: token });
      if ((status < 200 || status > 299) && status !== 403) throw failedReply(status, json);
    },
  };
}

export type DocumentJobCalls = ReturnType<typeof documentJobCalls>;

// ---- timing

export const AUTHORIZATION_MARGIN_SECONDS = 60;
export const POLL_INTERVAL_MS = 2_000;

/** An authorization is used unchanged while it lasts more than the margin from now. */
export function authorizationIsFresh(expiresAt: number, nowMs: number): boolean {
  return expiresAt - Math.floor(nowMs / 1000) > AUTHORIZATION_MARGIN_SECONDS;
}

/** The wait after the n-th failed poll in a row. */
export function reconnectWaitMs(failures: number): number {
  return Math.min(15_000, 1_500 * 2 ** Math.min(failures, 3));
}

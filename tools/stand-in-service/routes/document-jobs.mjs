// Document jobs: a long file read in full, as the service runs it (protocol 2) or leaves it to
// the client (protocol 1).
//
//   POST /v1/document-jobs                      {operation, pages, chars, chunks, protocol_version, idempotency_key?}
//        → the job; the same idempotency_key gives the same job again
//   POST /v1/document-jobs/ID/payload           {job_token, text, ...} recorded in the job's payloads
//   POST /v1/document-jobs/ID/status            {job_token} → the job with its scripted progress, and
//        its result once the payload is in and `resultAfterPolls` polls were answered
//   POST /v1/document-jobs/ID/renew             {job_token} → the job with a new expiry
//   POST /v1/document-jobs/ID/cancel            {job_token} → {status: "completed"} once done, else "cancelled"
//   POST /v1/document-jobs/ID/client-event      {job_token, event, ...} recorded in the job's events
//   POST /v1/document-jobs/ID/complete          {job_token} → {ok}; 403 with `complete403`
// A wrong token gets 403 {error: {code: "job_invalid"}}, an unknown job 404. Other error codes come
// through the fault control (POST /__control/fault).
//
// Settings (POST /__control/set {key: "documentJobs", value: {...}}), every field optional:
//   protocol          1 or 2 (default 2) for new jobs
//   stages            stage per poll (default ["queued", "mapping", "consolidating", "synthesizing"]);
//                     the last one repeats
//   resultAfterPolls  polls before the result (default 2)
//   expiresIn         seconds a token lasts (default 3600)
//   answer, map       the result of protocol-2 jobs
//   complete403       complete answers 403
//   breakFirst        the first structured task request of each kind gets a reply that is not JSON
//   failConsolidation every document_consolidate request gets a reply that is not JSON
// /v1/chat answers every request that names a `document_task` through `taskReply` below.
import { randomBytes } from 'node:crypto';
import { sendJson } from '../router.mjs';

const DEFAULT_STAGES = ['queued', 'mapping', 'consolidating', 'synthesizing'];
const DEFAULT_ANSWER = '## Review\n\nThe supplier must deliver on time. Late delivery costs 2% per week.';
const DEFAULT_MAP = {
  version: 1,
  sourceId: 'document-a',
  pageCount: 1,
  chunkCount: 1,
  sections: [{ id: 'section-1', title: 'Document opening', startPage: 1, endPage: 1 }],
  chunkAnalyses: [{ summary: 'Delivery terms', facts: ['Delivery within 30 days'] }],
  consolidated: { summary: 'Delivery terms', facts: ['Delivery within 30 days'] },
};

const CANNED = {
  document_map: (n) =>
    JSON.stringify({ section_id: `section-${n}`, summary: `Part ${n} of the file`, facts: [`Fact ${n}`], dates: [] }),
  document_consolidate: () => JSON.stringify({ summary: 'The whole file', facts: ['Combined fact'] }),
  document_compare: () => JSON.stringify({ scope: 'Both files', differences: ['One difference'] }),
  document_synthesis: () => DEFAULT_ANSWER,
  document_followup: () => 'From the review: the supplier must deliver within 30 days.',
};

function parse(body) {
  try {
    const value = JSON.parse(body.toString('utf8'));
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

export function register(router, state) {
  const family = {
    jobs: new Map(),
    byKey: new Map(),
    taskCounts: {},
    reset() {
      family.jobs.clear();
      family.byKey.clear();
      family.taskCounts = {};
    },
    // The canned answer of a chat request that carries a document task; null for other requests.
    taskReply(body) {
      const task = body?.document_task;
      if (typeof task !== 'string' || !CANNED[task]) return null;
      const settings = state.settings.documentJobs ?? {};
      const n = (family.taskCounts[task] = (family.taskCounts[task] ?? 0) + 1);
      const structured = task === 'document_map' || task === 'document_consolidate' || task === 'document_compare';
      if (structured && settings.breakFirst && n === 1) return 'Sorry, here is some prose instead of JSON.';
      if (task === 'document_consolidate' && settings.failConsolidation) return 'not json at all';
      return CANNED[task](n);
    },
  };
  state.families.documentJobs = family;
  const settings = () => state.settings.documentJobs ?? {};

  function view(job) {
    const out = {
      job_id: job.id,
      job_token: job.token,
      status: job.status,
      expires_at: job.expiresAt,
      protocol_version: job.protocol,
      max_pages: 1000,
      max_chars: 500000,
      max_chunks: 1000,
    };
    if (job.progress) out.progress = job.progress;
    if (job.result) out.result = job.result;
    return out;
  }

  const expiry = () => Math.floor(Date.now() / 1000) + Number(settings().expiresIn ?? 3600);

  router.post('/v1/document-jobs', (ctx) => {
    const body = parse(ctx.body);
    const key = typeof body.idempotency_key === 'string' ? body.idempotency_key : '';
    const known = key && family.byKey.get(key);
    if (known) return sendJson(ctx, 200, view(known));
    const job = {
      id: randomBytes(16).toString('hex'),
      token: `jt_${randomBytes(18).toString('hex')}`,
      key,
      protocol: settings().protocol === 1 ? 1 : 2,
      status: 'reserved',
      expiresAt: expiry(),
      request: body,
      payloads: [],
      events: [],
      polls: 0,
      progress: null,
      result: null,
      completed: false,
    };
    family.jobs.set(job.id, job);
    if (key) family.byKey.set(key, job);
    return sendJson(ctx, 200, view(job));
  });

  router.post(/^\/v1\/document-jobs\/([^/]+)\/(payload|status|renew|cancel|client-event|complete)$/, (ctx) => {
    const [, id, action] = ctx.params;
    const job = family.jobs.get(id);
    if (!job) return sendJson(ctx, 404, { error: { code: 'job_not_found', message: 'No such job.' } });
    const body = parse(ctx.body);
    if (body.job_token !== job.token)
      return sendJson(ctx, 403, { error: { code: 'job_invalid', message: 'This job token is not valid.' } });
    const s = settings();
    switch (action) {
      case 'payload':
        job.payloads.push(body);
        job.status = 'uploaded';
        return sendJson(ctx, 200, { ok: true });
      case 'status': {
        job.polls += 1;
        const stages = Array.isArray(s.stages) && s.stages.length ? s.stages : DEFAULT_STAGES;
        const stage = stages[Math.min(job.polls - 1, stages.length - 1)];
        job.progress = { stage, completed: Math.min(job.polls, 3), total: 3, updated_at: new Date().toISOString() };
        if (job.protocol === 2 && job.payloads.length > 0 && job.polls >= Number(s.resultAfterPolls ?? 2)) {
          job.result = { answer: s.answer ?? DEFAULT_ANSWER, map: s.map ?? DEFAULT_MAP };
          job.status = 'completed';
        }
        return sendJson(ctx, 200, view(job));
      }
      case 'renew':
        job.expiresAt = expiry();
        return sendJson(ctx, 200, view(job));
      case 'cancel':
        if (job.result || job.completed) return sendJson(ctx, 200, { status: 'completed' });
        job.status = 'cancelled';
        return sendJson(ctx, 200, { status: 'cancelled' });
      case 'client-event':
        job.events.push(body);
        return sendJson(ctx, 200, { ok: true });
      default:
        if (s.complete403) return sendJson(ctx, 403, { error: { code: 'job_closed', message: 'Already closed.' } });
        job.completed = true;
        job.status = 'completed';
        return sendJson(ctx, 200, { ok: true });
    }
  });
}

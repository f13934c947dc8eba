import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChatPlanError } from '../chat/errors';
import { mintDirectGrant } from '../chat/grants';
import { PlaceholderVault, Scrubber, defaultViewSettings } from '../kloak/index';
import type { DeepReviewJob } from './deep_job';
import {
  ensureJobAuthorization,
  FLOW_TEXTS,
  requireSealedJobPayload,
  runDeepReview,
  sealJobPayload,
  type FlowDeps,
} from './deep_review_flow';
import type { DocumentJob, DocumentJobCalls } from './document_jobs';
import { planDocumentReview } from './review_plan';
import { oneChunkMap } from './testing/review_fixtures';
import { scaled } from '../lib/testing/time';

const NOW = 1_800_000_000_000;
const ID = '0123456789abcdef0123456789abcdef';
const TOKEN = 'token-token-token-token';

function job(extra: Partial<DeepReviewJob> = {}): DeepReviewJob {
  return {
    version: 1,
    conversationId: 'conv-1',
    objective: 'Review it',
    createdAt: new Date(NOW).toISOString(),
    updatedAt: new Date(NOW).toISOString(),
    plan: planDocumentReview({ sourceId: 'document-a', text: 'Clause one.' }),
    payloadText: 'Clause one.',
    ...extra,
  };
}

const reply = (extra: Partial<DocumentJob> = {}): DocumentJob => ({
  job_id: ID,
  job_token: TOKEN,
  status: 'reserved',
  expires_at: NOW / 1000 + 3600,
  protocol_version: 2,
  max_pages: 0,
  max_chars: 0,
  max_chunks: 0,
  gpu_succeeded: false,
  ...extra,
});

function fakeCalls(statuses: (DocumentJob | Error)[] = []) {
  const log: { call: string; args: unknown[] }[] = [];
  const calls: DocumentJobCalls = {
    createDocumentJob: async (...args) => (log.push({ call: 'create', args }), reply()),
    uploadDocumentJobPayload: async (...args) => void log.push({ call: 'upload', args }),
    getDocumentJobStatus: async (...args) => {
      log.push({ call: 'status', args });
      const next = statuses.shift() ?? reply({ result: { answer: 'Report', map: { version: 1 } } });
      if (next instanceof Error) throw next;
      return next;
    },
    renewDocumentJob: async (...args) => (log.push({ call: 'renew', args }), reply()),
    cancelDocumentJob: async () => ({}),
    reportDocumentJobEvent: async (...args) => void log.push({ call: 'event', args }),
    completeDocumentJob: async (...args) => void log.push({ call: 'complete', args }),
  };
  return { calls, log };
}

function deps(calls: DocumentJobCalls, extra: Partial<FlowDeps> = {}) {
  const saves: DeepReviewJob[] = [];
  const waits: number[] = [];
  const d: FlowDeps = {
    calls,
    save: async (j) => (saves.push(j), true),
    now: () => NOW,
    sleep: async (ms) => void waits.push(ms),
    newKey: () => 'reservation-key-1',
    ...extra,
  };
  return { d, saves, waits };
}

async function kloakUpload(j: DeepReviewJob) {
  const vault = new PlaceholderVault(j.conversationId);
  const scrubber = new Scrubber();
  const document = await scrubber.scrubWithDetector(j.payloadText ?? '', vault, defaultViewSettings, undefined);
  const objective = await scrubber.scrubWithDetector(j.objective, vault, defaultViewSettings, undefined);
  return {
    payload: sealJobPayload({ document, objective, conversationMode: 'protected', conversationId: j.conversationId }),
    job: j,
  };
}

afterEach(() => vi.useRealTimers());

describe('authorization', () => {
  it.each([
    [61, []],
    [60, ['renew']],
  ])('an authorization that expires in %i s makes calls %j', async (seconds, expected) => {
    const { calls, log } = fakeCalls();
    const auth = { jobId: ID, jobToken: TOKEN, expiresAt: NOW / 1000 + seconds, protocolVersion: 2 as const };
    await ensureJobAuthorization(
      job({ serverAuthorization: auth, reservationKey: 'reservation-key-0' }),
      deps(calls).d,
    );
    expect(log.map((l) => l.call)).toEqual(expected);
  });

  it.each(['job_expired', 'job_invalid'])('%s gives a new reservation under the same key', async (code) => {
    const { calls, log } = fakeCalls();
    calls.renewDocumentJob = async () => {
      throw new ChatPlanError(code, '');
    };
    const auth = { jobId: ID, jobToken: TOKEN, expiresAt: NOW / 1000, protocolVersion: 2 as const };
    const renewed = await ensureJobAuthorization(
      job({ serverAuthorization: auth, reservationKey: 'kept-key-12' }),
      deps(calls).d,
    );
    expect(log).toEqual([
      {
        call: 'create',
        args: [
          expect.objectContaining({ idempotencyKey: 'kept-key-12', protocolVersion: 2, appBuild: 'web', chunks: 1 }),
        ],
      },
    ]);
    expect(renewed.serverAuthorization?.jobId).toBe(ID);
  });

  it('another renewal failure stops', async () => {
    const { calls } = fakeCalls();
    calls.renewDocumentJob = async () => {
      throw new ChatPlanError('plan_limit', 'Upgrade');
    };
    const auth = { jobId: ID, jobToken: TOKEN, expiresAt: 0, protocolVersion: 2 as const };
    await expect(ensureJobAuthorization(job({ serverAuthorization: auth }), deps(calls).d)).rejects.toThrow('Upgrade');
  });
});

describe('sealed payloads', { timeout: scaled(30_000) }, () => {
  it.each([
    [
      'an unsealed document',
      { document: 'raw', conversationMode: 'protected' },
      'the document and the instruction must both be sealed',
    ],
    ['an unknown mode', { conversationMode: 'other' }, 'unknown chat mode'],
    [
      'Direct Chat without a grant',
      { conversationMode: 'open_research' },
      'no Direct Chat grant for this conversation',
    ],
  ])('%s is refused', async (_name, override, message) => {
    const sealed = (await kloakUpload(job())).payload;
    expect(sealed.protectionApplied).toBe(true);
    const vault = new PlaceholderVault('conv-1');
    const part = await new Scrubber().scrubWithDetector('text', vault, defaultViewSettings, undefined);
    expect(() =>
      sealJobPayload({
        document: part,
        objective: part,
        conversationId: 'conv-1',
        conversationMode: 'protected',
        ...(override as object),
      }),
    ).toThrow(message);
  });

  it('Direct Chat sends the texts as written; a copy of a payload is refused', async () => {
    const vault = new PlaceholderVault('conv-1');
    const part = await new Scrubber().scrubWithDetector('Mail ana@example.com', vault, defaultViewSettings, undefined);
    const payload = sealJobPayload({
      document: part,
      objective: part,
      conversationMode: 'open_research',
      conversationId: 'conv-1',
      grant: mintDirectGrant('conv-1'),
      extractedChars: 120_000,
    });
    expect(payload).toMatchObject({ text: 'Mail ana@example.com', protectionApplied: false, extractedChars: 120_000 });
    expect(() => requireSealedJobPayload({ ...payload })).toThrow('the upload was not built from sealed parts');
  });
});

describe('runDeepReview', { timeout: scaled(30_000) }, () => {
  it.each([
    ['nb-NO', 'Europe/Oslo', { clientTimezone: 'Europe/Oslo', clientRegion: 'NO' }],
    ['en-US', 'America/New_York', { clientTimezone: 'America/New_York', clientRegion: undefined }],
  ])('the upload in %s carries the device time zone and region', async (locale, timeZone, expected) => {
    const device = new Intl.DateTimeFormat('en').resolvedOptions();
    const formatting = vi
      .spyOn(Intl.DateTimeFormat.prototype, 'resolvedOptions')
      .mockReturnValue({ ...device, locale, timeZone });
    try {
      const { calls, log } = fakeCalls();
      await runDeepReview(job(), new AbortController().signal, deps(calls).d, {
        chatMode: 'protected',
        buildUpload: kloakUpload,
      });
      const fields = log.find((l) => l.call === 'upload')!.args[2];
      expect(fields).toMatchObject(expected);
    } finally {
      formatting.mockRestore();
    }
  });

  it('protocol 2 uploads once, drops the payload and collects the result', async () => {
    const { calls, log } = fakeCalls([reply({ progress: { stage: 'mapping', completed: 1, total: 3 } })]);
    const { d, saves } = deps(calls);
    const lines: string[] = [];
    const result = await runDeepReview(job(), new AbortController().signal, d, {
      chatMode: 'protected',
      buildUpload: kloakUpload,
      onStatus: (line) => lines.push(line),
    });
    expect(log.filter((l) => l.call === 'upload')).toHaveLength(1);
    expect(result).toMatchObject({ answer: 'Report', job: { delivered: false } });
    expect(saves[saves.length - 1].payloadText).toBeUndefined();
    expect(lines).toEqual(['preparing', 'analyzing']);
    // The resumed job polls without uploading again.
    const again = fakeCalls();
    await runDeepReview(saves[saves.length - 2], new AbortController().signal, deps(again.calls).d, {
      chatMode: 'open_research',
    });
    expect(again.log.map((l) => l.call)).toEqual(['status']);
  });

  it('four failed polls in a row wait 3,000, 6,000, 12,000 and 12,000 ms and the run goes on', async () => {
    const lost = () => new TypeError('network');
    const { calls } = fakeCalls([lost(), lost(), lost(), lost()]);
    const { d, waits } = deps(calls);
    await runDeepReview(job({ payloadText: undefined }), new AbortController().signal, d, { chatMode: 'protected' });
    expect(waits).toEqual([3_000, 6_000, 12_000, 12_000]);
  });

  it('the waits run on the timers and a reply resets the count', async () => {
    vi.useFakeTimers();
    const { calls, log } = fakeCalls([new TypeError('x'), reply(), new TypeError('y')]);
    const { d } = deps(calls, { sleep: undefined });
    const run = runDeepReview(job({ payloadText: undefined }), new AbortController().signal, d, {
      chatMode: 'protected',
    });
    await vi.advanceTimersByTimeAsync(2_999);
    expect(log.filter((l) => l.call === 'status')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(2_000 + 3_000);
    await expect(run).resolves.toMatchObject({ answer: 'Report' });
  });

  it.each([
    ['a failed stage', reply({ progress: { stage: 'failed', completed: 0, total: 0 } }), FLOW_TEXTS.failed],
    ['a coded refusal', new ChatPlanError('job_invalid', 'Job gone'), 'Job gone'],
  ])('%s while polling ends the run', async (_name, status, message) => {
    const { calls } = fakeCalls([status]);
    await expect(
      runDeepReview(job({ payloadText: undefined }), new AbortController().signal, deps(calls).d, {
        chatMode: 'protected',
      }),
    ).rejects.toThrow(message);
  });

  it.each([
    [1, FLOW_TEXTS.saveBeforeStart],
    [2, FLOW_TEXTS.saveReservation],
    [3, FLOW_TEXTS.saveAfterUpload],
    [4, FLOW_TEXTS.saveResult],
  ])('store write %i failing stops the run with its text', async (failing, message) => {
    const { calls, log } = fakeCalls();
    let n = 0;
    const { d } = deps(calls, { save: async () => (n += 1) !== failing });
    const start = job({ reservationKey: undefined });
    await expect(
      runDeepReview(start, new AbortController().signal, d, { chatMode: 'protected', buildUpload: kloakUpload }),
    ).rejects.toThrow(message);
    // Nothing reaches the service before the record it resumes from is saved.
    if (failing <= 2) expect(log.filter((l) => l.call === 'upload')).toHaveLength(0);
  });

  it('an aborted run stops and keeps the job', async () => {
    const controller = new AbortController();
    const { calls } = fakeCalls([reply()]);
    const { d } = deps(calls, { sleep: async () => controller.abort() });
    await expect(
      runDeepReview(job({ payloadText: undefined }), controller.signal, d, { chatMode: 'protected' }),
    ).rejects.toThrow(FLOW_TEXTS.background);
  });

  it('protocol 1 runs on the client, reports parse events, checkpoints and completes', async () => {
    const { calls, log } = fakeCalls();
    calls.createDocumentJob = async (...args) => (log.push({ call: 'create', args }), reply({ protocol_version: 1 }));
    const { d, saves } = deps(calls);
    const result = await runDeepReview(job(), new AbortController().signal, d, {
      chatMode: 'protected',
      runner: (_job, hooks) => ({
        async review() {
          hooks.onStageMetric({ task: 'document_map', attempt: 1, outputChars: 10, hasObject: true, parseOk: true });
          await hooks.onCheckpoint({ version: 1, sourceId: 'document-a', chunkCount: 1, chunkAnalyses: [{}] });
          return {
            map: oneChunkMap(),
            answer: 'Client report',
          };
        },
      }),
    });
    expect(result.answer).toBe('Client report');
    expect(log.map((l) => l.call)).toEqual(['create', 'event', 'complete']);
    expect(log[1].args[2]).toMatchObject({ event: 'document_map_parse_ok' });
    expect(saves.some((s) => s.checkpoint?.chunkAnalyses.length === 1)).toBe(true);
  });

  it('protocol 1 in another mode is refused', async () => {
    const auth = { jobId: ID, jobToken: TOKEN, expiresAt: NOW / 1000 + 3600, protocolVersion: 1 as const };
    const { calls } = fakeCalls();
    await expect(
      runDeepReview(
        job({ serverAuthorization: auth, conversationMode: 'protected' }),
        new AbortController().signal,
        deps(calls).d,
        {
          chatMode: 'open_research',
        },
      ),
    ).rejects.toThrow(FLOW_TEXTS.otherMode);
  });
});

// Document jobs against the real stand-in service over loopback TLS: the calls, the review flow
// on both protocols and the client-run review through the real Kloak gate.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { ChatCapacityError, ChatPlanError } from '../chat/errors';
import { createKloakGate } from '../chat/gates';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import { PlaceholderVault, Scrubber, defaultViewSettings } from '../kloak/index';
import type { DeepReviewJob } from './deep_job';
import { createDeepReviewController, type ControllerDeps } from './deep_review_controller';
import { runDeepReview, sealJobPayload, type FlowDeps } from './deep_review_flow';
import { DeepReviewRunner } from './deep_review_runner';
import { documentJobCalls } from './document_jobs';
import { planDocumentReview } from './review_plan';
import { scaled } from '../lib/testing/time';

type Recorded = { path: string; body: string };
type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  fault(f: unknown): Promise<unknown>;
  requests(): Promise<Recorded[]>;
  stop(): Promise<unknown>;
};
let svc: StandIn;

beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});
beforeEach(async () => {
  await svc.reset();
});

const calls = () =>
  documentJobCalls({ fetch: standInFetch(svc.caPath) as typeof fetch, base: () => svc.baseUrl, install: () => ({}) });
const bodies = async (path: RegExp) =>
  (await svc.requests()).filter((r) => path.test(r.path)).map((r) => JSON.parse(r.body) as Record<string, unknown>);

const middle = 'Card 4111 1111 1111 1111, mail ana.silva@example.com.';
const fileText = () => {
  const half = Array.from(
    { length: 250 },
    (_, i) => `Clause ${i} sets delivery of batch ${i} within thirty days.`,
  ).join('\n\n');
  return `${half}\n\n${middle}\n\n${half}`;
};

function job(text: string): DeepReviewJob {
  const at = new Date().toISOString();
  return {
    version: 1,
    conversationMode: 'protected',
    conversationId: 'conv-standin',
    objective: 'Review this for ana.silva@example.com',
    createdAt: at,
    updatedAt: at,
    plan: planDocumentReview({ sourceId: 'document-a', text }),
    payloadText: text,
    extractedChars: text.length,
  };
}

function flowDeps(saves: DeepReviewJob[]): FlowDeps {
  return { calls: calls(), save: async (j) => (saves.push(j), true), sleep: async () => undefined };
}

async function kloakUpload(j: DeepReviewJob) {
  const vault = new PlaceholderVault(j.conversationId);
  const scrubber = new Scrubber();
  const document = await scrubber.scrubWithDetector(j.payloadText ?? '', vault, defaultViewSettings, undefined);
  const objective = await scrubber.scrubWithDetector(j.objective, vault, defaultViewSettings, undefined);
  const payload = sealJobPayload({
    document,
    objective,
    conversationMode: 'protected',
    conversationId: j.conversationId,
    policyVersion: 'web-protocol-v2',
    extractedChars: j.extractedChars,
  });
  return { payload, job: { ...j, objective: objective.scrubbed } };
}

describe('document job calls', { timeout: scaled(30_000) }, () => {
  it('a reservation is idempotent by key', async () => {
    const c = calls();
    const first = await c.createDocumentJob({
      pages: 1,
      chars: 10,
      chunks: 1,
      idempotencyKey: 'key-aaaaaaaa',
      protocolVersion: 2,
    });
    const again = await c.createDocumentJob({
      pages: 1,
      chars: 10,
      chunks: 1,
      idempotencyKey: 'key-aaaaaaaa',
      protocolVersion: 2,
    });
    expect(again.job_id).toBe(first.job_id);
    expect(first.protocol_version).toBe(2);
  });

  it.each([
    [503, { error: { code: 'at_capacity', message: 'Busy now' } }, ChatCapacityError, 'Busy now'],
    [401, { error: { message: 'Open the iPhone app' } }, ChatPlanError, 'Sign in required.'],
    [429, { error: { code: 'rate_limited', message: 'Slow down' } }, ChatPlanError, 'Slow down'],
    [409, { error: { code: 'job_conflict' } }, ChatPlanError, 'document job HTTP 409'],
    [
      403,
      { error: { code: 'plan_limit', message: 'Your iPhone session expired.' } },
      ChatPlanError,
      'Sign in required.',
    ],
    [500, {}, Error, 'document job HTTP 500'],
    [200, {}, Error, 'document job HTTP empty body'],
  ])('HTTP %i %j fails as %o', async (status, body, kind, message) => {
    await svc.fault({ path: '/v1/document-jobs', status, body, times: 1 });
    const error = await calls()
      .createDocumentJob({ pages: 1, chars: 1, chunks: 1 })
      .catch((e: Error) => e);
    expect(error).toBeInstanceOf(kind);
    expect((error as Error).message).toBe(message);
  });
});

describe('deep review against the stand-in', { timeout: scaled(30_000) }, () => {
  it('protocol 2: placeholders only, uploaded once, with extracted_chars; a resumed run polls only', async () => {
    const text = fileText();
    const saves: DeepReviewJob[] = [];
    const result = await runDeepReview(job(text), new AbortController().signal, flowDeps(saves), {
      chatMode: 'protected',
      buildUpload: kloakUpload,
    });
    expect(result.answer).toContain('## Review');
    const uploads = await bodies(/\/payload$/);
    expect(uploads).toHaveLength(1);
    const sent = JSON.stringify(uploads[0]);
    for (const secret of ['4111 1111 1111 1111', 'ana.silva@example.com']) expect(sent).not.toContain(secret);
    expect(uploads[0]).toMatchObject({
      protection_applied: true,
      conversation_mode: 'protected',
      extracted_chars: text.length,
      policy_version: 'web-protocol-v2',
    });
    expect(String(uploads[0].text)).toMatch(/\[[A-Z_]+_\d+\]/);

    // The record saved after the upload, found again after a reload, polls without uploading.
    const afterUpload = saves.find((s) => s.payloadText === undefined && !s.answer)!;
    await runDeepReview(afterUpload, new AbortController().signal, flowDeps([]), {
      chatMode: 'protected',
      buildUpload: kloakUpload,
    });
    expect(await bodies(/\/payload$/)).toHaveLength(1);
  });

  it('protocol 1: one document_map per chunk with the job id and token, events and completion', async () => {
    await svc.set('documentJobs', { protocol: 1, breakFirst: true });
    const text = fileText().repeat(3);
    const start = job(text);
    const gate = createKloakGate(svc.baseUrl, standInFetch(svc.caPath), () => ({}));
    const saves: DeepReviewJob[] = [];
    const result = await runDeepReview(start, new AbortController().signal, flowDeps(saves), {
      chatMode: 'protected',
      runner: (j, hooks) =>
        new DeepReviewRunner({
          kloakGate: gate,
          scrubber: new Scrubber(),
          vault: new PlaceholderVault(j.conversationId),
          settings: defaultViewSettings,
          jobId: j.serverAuthorization?.jobId,
          jobToken: j.serverAuthorization?.jobToken,
          ...hooks,
        }),
    });
    expect(result.answer).toContain('## Review');
    const chats = await bodies(/^\/v1\/chat$/);
    const auth = saves[saves.length - 1].serverAuthorization!;
    const maps = chats.filter((c) => c.document_task === 'document_map');
    // The first map reply is broken on purpose and retried once.
    expect(maps).toHaveLength(start.plan.chunks.length + 1);
    expect(maps.every((m) => m.job_id === auth.jobId && m.job_token === auth.jobToken)).toBe(true);
    expect(JSON.stringify(chats)).not.toContain('4111 1111 1111 1111');
    const events = (await bodies(/client-event$/)).map((e) => e.event);
    expect(events.slice(0, 2)).toEqual(['document_map_parse_failed', 'document_map_parse_ok']);
    expect(await bodies(/\/complete$/)).toHaveLength(1);
  });

  it('a consolidation the service cannot answer falls back to the local merge', async () => {
    await svc.set('documentJobs', { protocol: 1, failConsolidation: true, complete403: true });
    const text = fileText().repeat(3);
    const gate = createKloakGate(svc.baseUrl, standInFetch(svc.caPath), () => ({}));
    const result = await runDeepReview(job(text), new AbortController().signal, flowDeps([]), {
      chatMode: 'protected',
      runner: (j, hooks) =>
        new DeepReviewRunner({
          kloakGate: gate,
          scrubber: new Scrubber(),
          vault: new PlaceholderVault(j.conversationId),
          settings: defaultViewSettings,
          jobId: j.serverAuthorization?.jobId,
          jobToken: j.serverAuthorization?.jobToken,
          ...hooks,
        }),
    });
    expect(result.job.documentMap?.consolidated).toMatchObject({ facts: expect.arrayContaining(['Fact 1']) });
  });

  it("a follow-up after a review is answered in the chat's store, as document_followup with no job id", async () => {
    await svc.set('documentJobs', { protocol: 1 });
    const gate = createKloakGate(svc.baseUrl, standInFetch(svc.caPath), () => ({}));
    const start = job(fileText());
    const done = await runDeepReview(start, new AbortController().signal, flowDeps([]), {
      chatMode: 'protected',
      runner: (j, hooks) =>
        new DeepReviewRunner({
          kloakGate: gate,
          scrubber: new Scrubber(),
          vault: new PlaceholderVault(j.conversationId),
          settings: defaultViewSettings,
          jobId: j.serverAuthorization?.jobId,
          jobToken: j.serverAuthorization?.jobToken,
          ...hooks,
        }),
    });
    const chatVault = new PlaceholderVault(start.conversationId);
    const controller = createDeepReviewController({
      ...controllerStubs(),
      run: async () => done,
      answer: (j, question, history, vault, signal) =>
        new DeepReviewRunner({
          kloakGate: gate,
          scrubber: new Scrubber(),
          vault,
          settings: defaultViewSettings,
          signal,
        }).answerFollowUp(j.plan, j.documentMap!, question, history),
    });
    await controller.start(start);
    const question = 'when must clause 4 delivery of batch 4 happen';
    expect(controller.isFollowUp(question, start.conversationId, 'protected', [])).toBe(true);
    const answer = await controller.answerFollowUp({
      question,
      conversationId: start.conversationId,
      mode: 'protected',
      wireHistory: [],
      vault: chatVault,
      signal: new AbortController().signal,
    });
    expect(answer).toContain('deliver within 30 days');
    const followUps = (await bodies(/^\/v1\/chat$/)).filter((c) => c.document_task === 'document_followup');
    expect(followUps).toHaveLength(1);
    expect(followUps[0].job_id).toBeUndefined();
    expect(followUps[0].job_token).toBeUndefined();
  });
});

// The controller's other ports: storage that always works and no notifications.
function controllerStubs(): Omit<ControllerDeps, 'run' | 'answer'> {
  return {
    seal: async (text, _mode, id) => {
      const vault = new PlaceholderVault(id);
      return { sealed: await new Scrubber().scrubWithDetector(text, vault, defaultViewSettings, undefined), vault };
    },
    grant: () => undefined,
    saveJob: async () => true,
    loadJob: async () => null,
    deleteJob: async () => undefined,
    loadFollowUp: async () => null,
    cancelJob: async () => ({}),
    saveFollowUp: async () => true,
    saveChat: async (thread) => ({ id: thread.id }),
    settings: () => defaultViewSettings,
    notify: async () => undefined,
    requestNotifyPermission: async () => undefined,
    texts: { readyTitle: () => 'ready', readyBody: () => 'done' },
  };
}

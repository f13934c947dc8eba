// The chat call against the real stand-in service over loopback TLS.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { standInFetch } from './testing/stand_in_fetch.node';
import { ChatTransport } from './transport';
import { withReceipt } from './receipt_wrapper';
import { buildReceipt, type ReceiptEnvelope } from '../kloak/index';
import type { ChatDone } from './chat_types';
import { scaled } from '../lib/testing/time';

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<{ path: string; body: string; headers: Record<string, string> }[]>;
  stop(): Promise<unknown>;
};
let svc: StandIn;
let transport: ChatTransport;

beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
  transport = new ChatTransport(
    `${svc.baseUrl}/`,
    standInFetch(svc.caPath),
    () => ({ 'X-Orvane-Install': 'install-1' }),
    {
      replyLocale: () => 'en_GB',
    },
  );
}, scaled(30_000));
afterAll(async () => {
  await svc?.stop();
});
beforeEach(async () => {
  await svc.reset();
});

const request = (signal?: AbortSignal) => ({
  model: 'private-chat',
  messages: [{ role: 'user' as const, content: 'Hello there' }],
  bodyFields: { schedule_cards: 1 },
  signal,
});

async function run(req = request()) {
  const pieces: string[] = [];
  try {
    for await (const piece of transport.stream(req)) pieces.push(piece);
    return { pieces };
  } catch (error) {
    return { pieces, error: error as Error & { code?: string } };
  }
}

describe('chat call', () => {
  it('streams the answer and posts the body with its headers', async () => {
    const { pieces, error } = await run();
    expect(error).toBeUndefined();
    expect(pieces.join('')).toBe('You said: Hello there');
    const [seen] = await svc.requests();
    expect(seen.path).toBe('/v1/chat');
    expect(seen.headers).toMatchObject({
      accept: 'text/event-stream',
      'content-type': 'application/json',
      'x-orvane-install': 'install-1',
    });
    expect(JSON.parse(seen.body)).toMatchObject({
      model: 'private-chat',
      stream: true,
      reply_locale: 'en-GB',
      schedule_cards: 1,
    });
  });

  it.each([
    {
      name: '503 at capacity',
      set: { mode: 'http', status: 503, body: { error: { code: 'at_capacity' } } },
      error: {
        name: 'ChatCapacityError',
        code: 'at_capacity',
        message:
          'Orvane is at capacity right now. Your request was not processed or charged. Please try again shortly.',
      },
    },
    {
      name: '401 mentioning the iPhone',
      set: { mode: 'http', status: 401, body: { error: { message: 'Sign in again on your iPhone.' } } },
      error: { name: 'ChatPlanError', code: 'sign_in', message: 'Sign in expired. Log in again, then send.' },
    },
    {
      name: '401 with its own message',
      set: { mode: 'http', status: 401, body: { detail: 'Session ended.' } },
      error: { name: 'ChatPlanError', code: 'sign_in', message: 'Session ended.' },
    },
    {
      name: '403 without a code',
      set: { mode: 'http', status: 403, body: { error: { message: 'no' } } },
      error: { name: 'ChatPlanError', code: 'provider_unavailable', message: "Can't reach Orvane. Send again." },
    },
    {
      name: '429 with a code and no message',
      set: { mode: 'http', status: 429, body: { error: { code: 'slow_down' } } },
      error: { name: 'ChatPlanError', code: 'slow_down', message: 'chat HTTP 429' },
    },
    {
      name: '500',
      set: { mode: 'http', status: 500, body: { error: { code: 'boom', message: 'x' } } },
      error: { name: 'Error', code: undefined, message: 'chat HTTP 500' },
    },
    {
      name: 'an empty 200',
      set: { mode: 'empty' },
      error: { name: 'Error', code: undefined, message: 'chat HTTP empty body' },
    },
    {
      name: 'a mid-stream error event',
      set: { mode: 'error-event', error: { code: 'provider_not_allowed' } },
      error: { name: 'ChatPlanError', code: 'provider_not_allowed', message: 'That AI is temporarily unavailable.' },
    },
  ])('$name gives the exact error', async ({ set, error }) => {
    await svc.set('chat', set);
    const got = await run();
    expect(got.error).toBeDefined();
    expect({ name: got.error!.name, code: got.error!.code, message: got.error!.message }).toEqual(error);
  });

  it('a clean close without done ends the reply without error', async () => {
    await svc.set('chat', { mode: 'close', reply: 'partial answer' });
    expect(await run()).toEqual({ pieces: ['parti', 'al an', 'swer'] });
  });

  it('takes the reply reference once', async () => {
    await svc.set('chat', { requestId: ' ABCDEF0123456789 ' });
    await run();
    expect(transport.takeReplyReference()).toBe('abcdef01');
    expect(transport.takeReplyReference()).toBeUndefined();
    await svc.set('chat', { requestId: 'not-hex' });
    await run();
    expect(transport.takeReplyReference()).toBeUndefined();
  });
});

describe('one receipt per call', () => {
  async function withReceipts(set: Record<string, unknown>, abortAfterFirst: boolean) {
    await svc.set('chat', set);
    const receipts: ReceiptEnvelope[] = [];
    const dones: ChatDone[] = [];
    const controller = new AbortController();
    const req = { ...request(controller.signal), onDone: (d: ChatDone) => dones.push(d) };
    const pieces: string[] = [];
    let error: unknown;
    try {
      for await (const piece of withReceipt((r) => transport.stream(r), req, {
        build: (outcome, egress) => buildReceipt(undefined, { mode: 'direct', outcome, egress }),
        onReceipt: (e) => receipts.push(e),
        conversationId: 'c-1',
      })) {
        pieces.push(piece);
        if (abortAfterFirst) controller.abort();
      }
    } catch (e) {
      error = e;
    }
    return { receipts, dones, pieces, error };
  }

  it('an abort mid-stream gives one stopped receipt', async () => {
    const { receipts, error, pieces } = await withReceipts({ mode: 'stall' }, true);
    expect(pieces).toHaveLength(1);
    expect(error).toBeDefined();
    expect(receipts.map((r) => r.receipt.outcome)).toEqual(['stopped']);
    expect(receipts[0].conversationId).toBe('c-1');
  });

  it('a done event with only egress reaches the receipt and not onDone', async () => {
    const { receipts, dones } = await withReceipts(
      { done: { egress: { web: 'searched', web_calls: 2, images: 'none', weather: true } } },
      false,
    );
    expect(receipts).toHaveLength(1);
    expect(receipts[0].receipt).toMatchObject({
      outcome: 'sent',
      egressReported: true,
      web: 'searched',
      webCalls: 2,
      weather: true,
    });
    expect(dones).toEqual([]);
  });

  it('a clipped reply reaches onDone and a failure gives one failed receipt', async () => {
    const clipped = await withReceipts({ done: { reply_clipped: true } }, false);
    expect(clipped.dones).toHaveLength(1);
    expect(clipped.dones[0].replyClipped).toBe(true);
    const failed = await withReceipts({ mode: 'http', status: 500 }, false);
    expect(failed.receipts.map((r) => [r.receipt.outcome, r.receipt.egressReported])).toEqual([['failed', false]]);
  });
});

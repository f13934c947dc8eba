// Each failure the chat screen shows keeps its code when the catalogue's English is replaced by
// the pseudo-locale: the session sorts failures by code and takes every text from the catalogue.
// Against the real stand-in service over loopback TLS.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error the stand-in client is plain JavaScript
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { applyLanguageSetting, translate } from '../i18n/index';
import { Scrubber } from '../kloak/index';
import { createDirectGate, createKloakGate } from './gates';
import { unwiredPorts } from './ports';
import { ChatSession, type ChatSessionDeps, type SendResult } from './send_flow';
import { standInFetch } from './testing/stand_in_fetch.node';
import { scaled } from '../lib/testing/time';

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<{ path: string }[]>;
  stop(): Promise<unknown>;
};
let svc: StandIn;

beforeAll(async () => {
  svc = await startStandIn({ lifetime: scaled(300_000) / 1000, startTimeoutMs: scaled(10_000) });
  applyLanguageSetting('en-US', { pseudo: true, platform: 'mac' });
}, scaled(30_000));
afterAll(async () => {
  applyLanguageSetting('en-US', { platform: 'mac' });
  await svc?.stop();
});
beforeEach(async () => {
  await svc.reset();
});
afterEach(() => {
  vi.useRealTimers();
});

function session(mode: 'protected' | 'open_research', extra: Partial<ChatSessionDeps> = {}) {
  const fetchImpl = standInFetch(svc.caPath);
  const map = new Map<string, string>();
  const lines: { text: string; code: string }[] = [];
  const s = new ChatSession(
    {
      kloakGate: createKloakGate(svc.baseUrl, fetchImpl, () => ({})),
      directGate: createDirectGate(svc.baseUrl, fetchImpl, () => ({})),
      scrubber: new Scrubber(),
      storage: { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) },
      askKloakConsent: async () => true,
      onErrorLine: (text, code) => lines.push({ text, code }),
      ports: unwiredPorts,
      ...extra,
    },
    mode,
    `conv-fail-${Math.random().toString(36).slice(2)}`,
  );
  return { s, lines };
}

const codeOf = (result: SendResult) =>
  result.status === 'failed' ? result.code : result.status === 'refused' ? result.reason : result.status;

// Stalls the answer and lets the reply timer run out.
async function timedOut(s: ChatSession): Promise<SendResult> {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const sending = s.sendMessage('Tell me a story');
  for (let i = 0; i < 200 && (await svc.requests()).filter((r) => r.path === '/v1/chat').length === 0; i++)
    await new Promise((r) => setImmediate(r));
  await vi.advanceTimersByTimeAsync(600_000);
  return sending;
}

describe('failure codes under the pseudo-locale', () => {
  it('the catalogue is the pseudo-locale', () => {
    expect(translate('send.signIn')).toMatch(/^⟦.*⟧$/);
    expect(translate('send.signIn')).not.toBe('Sign in expired. Log in again, then send.');
  });

  it.each([
    {
      name: '401',
      set: { mode: 'http', status: 401, body: { detail: 'Session ended.' } },
      code: 'sign_in',
      text: (): string => translate('send.signIn'),
    },
    {
      name: '403 without a code',
      set: { mode: 'http', status: 403, body: { error: { message: 'no' } } },
      code: 'provider_unavailable',
      text: (): string => translate('send.couldNotComplete'),
    },
    {
      name: '403 with a code and a message of the service',
      set: { mode: 'http', status: 403, body: { error: { code: 'region_blocked', message: 'Not in your region.' } } },
      code: 'region_blocked',
      text: (): string => 'Not in your region.',
    },
    {
      name: '429 with a code and no message',
      set: { mode: 'http', status: 429, body: { error: { code: 'rate_limited' } } },
      code: 'rate_limited',
      text: (): string => translate('send.couldNotComplete'),
    },
    {
      name: '503 at capacity',
      set: { mode: 'http', status: 503, body: { error: { code: 'at_capacity' } } },
      code: 'at_capacity',
      text: (): string => translate('send.atCapacity'),
    },
    {
      name: 'a mid-stream error',
      set: { mode: 'error-event', error: { code: 'provider_not_allowed' } },
      code: 'provider_not_allowed',
      text: (): string => translate('send.couldNotComplete'),
    },
    {
      name: 'a mid-stream error with an outside model',
      set: { mode: 'error-event', error: { code: 'provider_unavailable' } },
      model: 'gpt_default',
      code: 'provider_unavailable',
      text: (): string => translate('send.modelCouldNotAnswer', { title: 'GPT' }),
    },
  ])('$name keeps its code', async ({ set, code, text, model }) => {
    await svc.set('chat', set);
    const { s, lines } = session('open_research');
    if (model) s.model = model;
    const result = await s.sendMessage('Plan a picnic');
    expect(codeOf(result)).toBe(code);
    expect(lines).toEqual([{ text: text(), code }]);
    expect(s.thread.displayHistory.map((m) => m.content)).toEqual(['Plan a picnic', text()]);
  });

  it('offline keeps its code', async () => {
    const { s, lines } = session('protected', { isOnline: () => false });
    expect(codeOf(await s.sendMessage('Plan a picnic'))).toBe('offline');
    expect(lines).toEqual([{ text: translate('offline.send'), code: 'offline' }]);
    expect(s.thread.displayHistory).toEqual([]);
  });

  it('a reply that takes too long keeps its code', async () => {
    await svc.set('chat', { mode: 'stall', reply: 'Partial words here' });
    const { s, lines } = session('protected');
    expect(codeOf(await timedOut(s))).toBe('timeout');
    expect(lines).toEqual([{ text: translate('send.timeout'), code: 'timeout' }]);
    expect(s.thread.displayHistory.at(-1)?.content).toBe(translate('send.timeout'));
  });
});

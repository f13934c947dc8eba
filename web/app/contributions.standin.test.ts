// The registered features with one more, a toy, against the real stand-in service over loopback
// TLS: its field goes out with the send and its steps run in order, after the list's.
import { describe, expect, it } from 'vitest';
import { standInSuite } from '../lib/testing/stand_in_suite.node';
import { Scrubber } from '../kloak/index';
import { createDirectGate, createKloakGate } from '../chat/gates';
import type { ConversationMode } from '../chat/record';
import { ChatSession } from '../chat/send_flow';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import { appFeatures } from './features';
import { testApplication } from './testing/application';
import { toyFeature, type ToyStep } from './testing/toy_feature';

type Seen = { path: string; body: string };
type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<Seen[]>;
  stop(): Promise<unknown>;
};
const svc = standInSuite<StandIn>();

function session(mode: ConversationMode, log: ToyStep[], toyModes?: readonly ConversationMode[]) {
  const fetchImpl = standInFetch(svc.caPath);
  const map = new Map<string, string>();
  // The one registration line.
  const app = testApplication({}, (units) => [...appFeatures(units), toyFeature(log, toyModes)]);
  return new ChatSession(
    {
      kloakGate: createKloakGate(svc.baseUrl, fetchImpl, () => ({})),
      directGate: createDirectGate(svc.baseUrl, fetchImpl, () => ({})),
      scrubber: new Scrubber(),
      storage: { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) },
      askKloakConsent: async () => true,
      ports: app.chat.chatPorts(),
      contributions: app.parts.contributions,
    },
    mode,
    `conv-toy-${Math.random().toString(36).slice(2)}`,
  );
}

const chatBodies = async () =>
  (await svc.requests()).filter((r) => r.path === '/v1/chat').map((r) => JSON.parse(r.body));

describe('a feature added to the registered list', () => {
  // What the contributions registered before it added to the request: the photos (Direct Chat
  // only), the reminders' keys and reader and the voice field.
  it.each([
    ['protected', ['bodyFields', 'readScheduleOffer', 'voice', 'wireHistory']],
    [
      'open_research',
      [
        'bodyFields',
        'candidateImage',
        'extraImages',
        'image',
        'onPicture',
        'readScheduleOffer',
        'voice',
        'wireHistory',
      ],
    ],
  ] as const)('sends its field and runs its steps in order, after the list’s (%s)', async (mode, after) => {
    await svc.set('chat', { reply: 'Tea at four suits everyone.' });
    const log: ToyStep[] = [];
    const s = session(mode, log);
    expect(await s.sendMessage('When shall we meet for tea?')).toEqual({ status: 'sent' });
    const [body] = await chatBodies();
    expect(body.answer_effort).toBe('quick');
    expect(log).toEqual([
      { step: 'beforeSend', text: 'When shall we meet for tea?' },
      { step: 'requestFields', after },
      { step: 'onDone', reply: 'Tea at four suits everyone.' },
    ]);
  });

  it('is skipped, without being asked, in a mode it does not serve', async () => {
    await svc.set('chat', { reply: 'Tea at four suits everyone.' });
    const log: ToyStep[] = [];
    const s = session('protected', log, ['open_research']);
    expect(await s.sendMessage('When shall we meet for tea?')).toEqual({ status: 'sent' });
    const [body] = await chatBodies();
    expect(body.answer_effort).toBeUndefined();
    expect(log).toEqual([]);
  });
});

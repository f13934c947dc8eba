// The chat engine's ports as the application root wires them, in a session that talks to the
// real stand-in service over loopback TLS.
import { describe, expect, it } from 'vitest';
import { standInSuite } from '../lib/testing/stand_in_suite.node';
import { Scrubber } from '../kloak/index';
import { createDirectGate, createKloakGate } from '../chat/gates';
import type { ReminderOffer } from '../chat/chat_types';
import type { Contribution } from '../chat/contributions';
import type { ChatPorts } from '../chat/ports';
import { standInUnits } from './testing/chat_contributions';
import { ChatSession } from '../chat/send_flow';
import { standInFetch } from '../chat/testing/stand_in_fetch.node';
import { remindersFeature } from '../reminders/reminders_feature';
import type { PageReminders, RemindersPort } from '../reminders/reminders_port';
import { testApplication } from './testing/application';

const app = testApplication();
const appChatPorts = (extra = {}) => app.chat.chatPorts(extra);

type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  stop(): Promise<unknown>;
};
const svc = standInSuite<StandIn>();

function session(ports: ChatPorts, contributions: readonly Contribution[], mode: 'protected' | 'open_research') {
  const fetchImpl = standInFetch(svc.caPath);
  const map = new Map<string, string>();
  return new ChatSession(
    {
      kloakGate: createKloakGate(svc.baseUrl, fetchImpl, () => ({})),
      directGate: createDirectGate(svc.baseUrl, fetchImpl, () => ({})),
      scrubber: new Scrubber(),
      storage: { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) },
      askKloakConsent: async () => true,
      ports,
      contributions,
    },
    mode,
    `conv-ports-${Math.random().toString(36).slice(2)}`,
  );
}

// The page's reminders as the reminders feature is given them, with a port that records.
function fakeReminders() {
  const read: unknown[] = [];
  const offered: { conversationId: string; offer: ReminderOffer; index: number; mode: string }[] = [];
  const port: RemindersPort = {
    ...standInUnits.reminders,
    parseScheduleOffer(value) {
      read.push(value);
      return typeof value === 'object' && value !== null ? { ...value } : undefined;
    },
    offerReminder(conversationId, offer, index, mode) {
      offered.push({ conversationId, offer, index, mode });
    },
  };
  const reminders: PageReminders = {
    controller: () => {
      throw new Error('no controller in this test');
    },
    port,
    openList() {},
    clearBeforeErase: async () => undefined,
  };
  return { reminders, port, read, offered };
}

const offer = { kind: 'reminder', what: 'water the plants', when_words: 'tomorrow at 9' };

describe('chat ports wired at the application root', () => {
  it('the reminders feature reads the offer of the done event and receives it with the answer', async () => {
    const reminders = fakeReminders();
    const feature = remindersFeature({
      seal: app.stores.seal,
      indexedDB: null,
      local: app.local,
      reminders: reminders.reminders,
    });
    const ports = appChatPorts();
    await svc.set('chat', { reply: 'I can remind you.', done: { schedule_offer: offer } });
    const s = session(ports, [feature.chat!], 'protected');
    expect(await s.sendMessage('Remind me to water the plants tomorrow at 9')).toEqual({ status: 'sent' });
    expect(reminders.read).toEqual([offer]);
    expect(reminders.offered).toEqual([{ conversationId: s.conversationId, offer, index: 1, mode: 'kloak' }]);
  });

  it('without the feature the session sends all the same and nothing receives the offer', async () => {
    await svc.set('chat', { reply: 'I can remind you.', done: { schedule_offer: offer } });
    const s = session(appChatPorts(), [], 'open_research');
    expect(await s.sendMessage('Remind me to water the plants tomorrow at 9')).toEqual({ status: 'sent' });
    expect(s.thread.displayHistory.at(-1)?.content).toBe('I can remind you.');
  });
});

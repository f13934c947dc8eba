import { describe, expect, it } from 'vitest';
import { createLocalSeal } from '../store/local_seal';
import { MemoryStorage } from '../store/testing/memory_storage';
import { PlaceholderVault, applyAndSeal, defaultViewSettings } from './index';
import { createEraseHooks } from '../store/erase_hooks';
import { eraseEverything } from '../store/erase';
import { createChatTallies } from './chat_tallies';
import { createPagePrivacyReport, PrivacyReportStore } from './privacy_report_store';
import { buildReceipt, isValidReceipt, parseEgress } from './receipts';
import { addReceipt, newLedger, newTally, updateMonth, type PrivacyLedger } from './tallies';

function cardPayload(vault: PlaceholderVault) {
  const text = 'Card 4111 1111 1111 1111';
  return applyAndSeal(
    text,
    [{ start: 5, end: text.length, type: 'CARD_NUMBER', confidence: 0.99, original: text.slice(5), source: 'regex' }],
    vault,
    defaultViewSettings,
  );
}

describe('receipts', () => {
  it('counts a card mapped earlier as one Kloak, no new mapping, one floor value', () => {
    const vault = new PlaceholderVault('c1');
    cardPayload(vault);
    const again = cardPayload(vault);
    const receipt = buildReceipt(again, { mode: 'kloak', outcome: 'sent' });
    expect(receipt).toMatchObject({
      kloaks: { CARD_NUMBER: 1 },
      newKloaks: 0,
      floorSealed: 1,
      spotted: {},
      egressReported: false,
    });
    expect(isValidReceipt(receipt)).toBe(true);
  });

  it.each([
    [{ web: 'searched', web_calls: 0, images: 'none', weather: false }, undefined],
    [
      { web: 'index', web_calls: 3, images: 'serpapi', weather: true },
      { web: 'index', webCalls: 3, images: 'serpapi', weather: true, lookups: 'none' },
    ],
    [{ web: 'none', web_calls: 100, images: 'none', weather: false }, undefined],
    [{ web: 'none', web_calls: 0, images: 'none', weather: 'no' }, undefined],
  ])('parseEgress(%j)', (value, expected) => expect(parseEgress(value)).toEqual(expected));

  it.each([
    ['an extra key', { x: 1 }],
    ['an extra key of the ledger', { startedDay: 3 }],
    ['an extra count of the tally', { kloakSent: 1 }],
    ['a negative count', { photos: -1 }],
    ['a fraction', { webCalls: 1.5 }],
    ['an unknown string', { web: 'lots' }],
  ])('refuses a receipt with %s and counts it as dropped', async (_name, change) => {
    const receipt = { ...buildReceipt(undefined, { mode: 'direct', outcome: 'sent' }), ...change };
    expect(isValidReceipt(receipt)).toBe(false);
    const store = new PrivacyReportStore(
      { read: async () => undefined, write: async () => true, clear: () => undefined },
      { now: () => new Date(2026, 0, 5), later: () => () => undefined },
    );
    await store.load();
    store.record({ receipt });
    expect(store.peek()!.dropped).toBe(1);
  });

  it('a document receipt raises documents but not sent or stopped', () => {
    const tally = addReceipt(
      newTally(),
      buildReceipt(undefined, { mode: 'kloak', outcome: 'stopped', document: true }),
    );
    expect([tally.documents, tally.sent, tally.stopped]).toEqual([1, 0, 0]);
  });

  it('keeps 13 months', () => {
    let ledger: PrivacyLedger = newLedger(new Date(2026, 0, 1));
    const keys = [
      ...Array.from({ length: 12 }, (_, i) => `2025-${String(i + 1).padStart(2, '0')}`),
      '2026-01',
      '2026-02',
    ];
    for (const key of keys) ledger = updateMonth(ledger, key, (t) => t);
    expect(Object.keys(ledger.months)).toHaveLength(13);
    expect(ledger.months['2025-01']).toBeUndefined();
  });

  it('restores a chat tally only when it shows more activity', () => {
    const one = addReceipt(newTally(), buildReceipt(undefined, { mode: 'direct', outcome: 'sent' }));
    const two = addReceipt(one, buildReceipt(undefined, { mode: 'direct', outcome: 'sent' }));
    const tallies = createChatTallies();
    tallies.restore('chat-x', two);
    tallies.restore('chat-x', one);
    expect(tallies.get('chat-x')?.sent).toBe(2);
  });

  it('debounces writes and records into the current month and the chat', async () => {
    const writes: PrivacyLedger[] = [];
    const timers: (() => void)[] = [];
    const store = new PrivacyReportStore(
      {
        read: async () => undefined,
        write: async (l) => {
          writes.push(l);
          return true;
        },
        clear: () => undefined,
      },
      {
        now: () => new Date(2026, 2, 9),
        later: (fn) => {
          timers.push(fn);
          return () => undefined;
        },
      },
    );
    store.record({ conversationId: 'chat-y', receipt: buildReceipt(undefined, { mode: 'kloak', outcome: 'failed' }) });
    store.held('chat-y');
    await store.load();
    expect(timers).toHaveLength(1);
    await store.flush();
    expect(writes).toHaveLength(1);
    expect(writes[0].months['2026-03']).toMatchObject({ sent: 1, failed: 1, held: 1, kloakSent: 1, notReported: 1 });
    expect(store.chatTallies.get('chat-y')).toMatchObject({ sent: 1, held: 1 });
  });

  it('counts sends whose text held personal details, and reads the stored ledger back', async () => {
    // Two Direct sends and three Kloak sends, each with a card number in it.
    const kloak = () => buildReceipt(cardPayload(new PlaceholderVault('k')), { mode: 'kloak', outcome: 'sent' });
    const direct = () => buildReceipt(cardPayload(new PlaceholderVault('d')), { mode: 'direct', outcome: 'sent' });
    let stored: unknown;
    const layer = {
      read: async () => stored,
      write: async (l: PrivacyLedger) => {
        stored = JSON.parse(JSON.stringify(l));
        return true;
      },
      clear: () => undefined,
    };
    const clock = { now: () => new Date(2026, 11, 16), later: () => () => undefined };
    const store = new PrivacyReportStore(layer, clock);
    await store.load();
    for (const receipt of [direct(), kloak(), direct(), kloak(), kloak()])
      store.record({ conversationId: 'chat-mixed', receipt });
    await store.flush();

    const expected = { sent: 5, kloakSent: 3, directSent: 2, kloaks: { CARD_NUMBER: 3 }, spotted: { CARD_NUMBER: 2 } };
    expect(store.peek()!.dropped).toBe(0);
    expect(store.peek()!.months['2026-12']).toMatchObject(expected);
    // After a restart the stored ledger is the one counting goes on from.
    const restarted = new PrivacyReportStore(layer, clock);
    await restarted.load();
    expect(restarted.peek()!.months['2026-12']).toMatchObject(expected);
  });

  it('"Erase everything" forgets the page report, so its pending write never lands', async () => {
    const eraseHooks = createEraseHooks();
    const tallies = createChatTallies();
    const writes: PrivacyLedger[] = [];
    const layer = {
      read: async () => undefined,
      write: async (l: PrivacyLedger) => {
        writes.push(l);
        return true;
      },
      clear: () => undefined,
    };
    const report = createPagePrivacyReport(layer, undefined, eraseHooks.onEraseEverything, tallies);
    report.record({ conversationId: 'chat-z', receipt: buildReceipt(undefined, { mode: 'direct', outcome: 'sent' }) });
    await report.load();
    expect(tallies.get('chat-z')).toMatchObject({ sent: 1 });

    const stores = {
      local: new MemoryStorage(),
      session: new MemoryStorage(),
      seal: createLocalSeal({ seal: async () => '', open: async () => '' }),
      eraseHooks,
    };
    await eraseEverything(stores);
    await report.flush();
    expect(writes).toEqual([]);
    expect(report.peek()).toBeUndefined();
    expect(tallies.get('chat-z')).toBeUndefined();
  });
});

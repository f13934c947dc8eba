import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { eraseAllData } from '../store/erase';
import { createEraseHooks } from '../store/erase_hooks';
import { createLocalSeal } from '../store/local_seal';
import { createSealingVault } from '../store/testing/sealing_vault';
import { MemoryStorage } from '../store/testing/memory_storage';
import { parseScheduleOffer, type ReminderRecord } from './reminder_model';
import { parseReminderResponses, reminderFacade, syncChain, type HostReminderCalls } from './reminder_notifications';
import { RemindersController } from './reminders_controller';
import { putReminder } from './reminders_snapshot';
import { createRemindersStore, indexedDbKeyValue } from './reminders_store';
import { quietPeriod } from '../lib/testing/time';

// 14:12:40 local on 1 June 2026.
const NOW = new Date(2026, 5, 1, 14, 12, 40);

function fakeHost(pending: string[] = []) {
  const calls: { cmd: string; args?: unknown }[] = [];
  const state = { pending: [...pending], responses: [] as unknown[], status: 'granted', askAnswer: true };
  const host: HostReminderCalls = {
    status: async () => (calls.push({ cmd: 'status' }), state.status),
    ask: async () => (calls.push({ cmd: 'ask' }), state.askAnswer),
    setup: async (...args) => void calls.push({ cmd: 'setup', args }),
    pending: async () => (calls.push({ cmd: 'pending' }), [...state.pending]),
    schedule: async (items) => {
      calls.push({ cmd: 'schedule', args: items });
      state.pending.push(...items.map((i) => i.identifier));
      return items.length;
    },
    cancel: async (ids) => {
      calls.push({ cmd: 'cancel', args: ids });
      state.pending = state.pending.filter((p) => !ids.includes(p));
      return null;
    },
    clearDelivered: async (ids) => void calls.push({ cmd: 'clearDelivered', args: ids }),
    takeResponses: async () => {
      calls.push({ cmd: 'takeResponses' });
      const out = state.responses;
      state.responses = [];
      return out;
    },
  };
  const commands = () => calls.map((c) => c.cmd).filter((c) => c !== 'status' && c !== 'setup');
  return { host, calls, state, commands };
}

const record = (id: string, over: Partial<ReminderRecord> = {}): ReminderRecord => ({
  v: 1,
  id,
  kind: 'reminder',
  text: `Call ${id}`,
  wire: '',
  mode: 'direct',
  due: '2026-06-02T09:00',
  repeat: 'none',
  state: 'scheduled',
  createdAt: '2026-06-01T00:00:00.000Z',
  updatedAt: '2026-06-01T00:00:00.000Z',
  ...over,
});

// The controller has read the pending requests and the responses of its first synchronisation.
const mounted = (t: { host: { commands(): string[] } }) =>
  vi.waitFor(() => expect(t.host.commands()).toContain('takeResponses'));

function setup(
  options: { factory?: IDBFactory; vault?: ReturnType<typeof createSealingVault>; pending?: string[] } = {},
) {
  const factory = options.factory ?? new IDBFactory();
  const vault = options.vault ?? createSealingVault();
  const host = fakeHost(options.pending);
  const facade = reminderFacade(host.host);
  const chain = syncChain(facade, () => NOW);
  const store = createRemindersStore({
    keyValue: indexedDbKeyValue(factory),
    seal: createLocalSeal(vault),
    owner: new MemoryStorage(),
    channel: null,
    now: () => NOW,
  });
  const controller = new RemindersController({ store, facade, chain, now: () => NOW, random: () => 0.5 });
  return { factory, vault, host, facade, chain, store, controller };
}

const offer = parseScheduleOffer({
  kind: 'reminder',
  what: 'call Anna',
  at: '2026-06-01T14:14:00+02:00',
  time_said: true,
})!;

describe('reminders controller', () => {
  it('synchronisation with nothing to change asks for the pending requests and nothing else', async () => {
    const t = setup();
    const stop = t.controller.mount();
    await vi.waitFor(() => expect(t.host.commands()).toEqual(['pending', 'takeResponses']));
    await quietPeriod(150); // and nothing after them
    expect(t.host.commands()).toEqual(['pending', 'takeResponses']);
    stop();
  });

  it('a card saved while notifications are granted becomes a scheduled request', async () => {
    const t = setup();
    const stop = t.controller.mount();
    await mounted(t);
    t.controller.takeOffer('chat-1', 1, offer, 'direct');
    await vi.waitFor(() => expect(t.store.current()?.cards).toHaveLength(1));
    t.controller.saveCard('chat-1:1', 'call Anna');
    await vi.waitFor(() => expect(t.host.calls.filter((c) => c.cmd === 'schedule')).toHaveLength(1));
    const snapshot = t.store.current()!;
    expect(snapshot.reminders).toHaveLength(1);
    expect(snapshot.reminders[0]).toMatchObject({
      text: 'call Anna',
      due: '2026-06-01T14:14',
      conversationId: 'chat-1',
    });
    expect(snapshot.cards[0]).toMatchObject({ state: 'saved', reminderId: snapshot.reminders[0].id });
    const scheduled = t.host.calls.filter((c) => c.cmd === 'schedule');
    expect(scheduled).toHaveLength(1);
    expect(scheduled[0].args).toMatchObject([
      { title: 'call Anna', trigger: { type: 'date', year: 2026, month: 6, day: 1, hour: 14, minute: 14 } },
    ]);
    stop();
  });

  it('while the answer is still open the prompt comes first, and Not now still saves', async () => {
    const t = setup();
    t.host.state.status = 'ask';
    const stop = t.controller.mount();
    t.controller.takeOffer('chat-1', 1, offer, 'direct');
    await vi.waitFor(() => expect(t.store.current()?.cards).toHaveLength(1));
    t.controller.saveCard('chat-1:1', 'call Anna');
    await vi.waitFor(() => expect(t.controller.snapshot().prompt).toBe(true));
    expect(t.store.current()!.reminders).toHaveLength(0);
    t.controller.notNow();
    await vi.waitFor(() => expect(t.store.current()!.reminders).toHaveLength(1));
    expect(t.controller.snapshot().prompt).toBe(false);
    expect(t.host.commands()).not.toContain('ask');
    stop();
  });

  it.each([
    ['hour', { snoozedTo: '2026-06-01T15:12', state: 'scheduled' }],
    ['done', { state: 'done' }],
  ] as const)('the %s response changes the reminder and replaces its notifications', async (action, expected) => {
    const t = setup();
    await t.store.update((s) => putReminder(s, record('r1', { due: '2026-06-01T14:00' })));
    t.host.state.responses = [{ identifier: 'rem-r1-0-abc', action }];
    const stop = t.controller.mount();
    await vi.waitFor(() => expect(t.store.current()!.reminders[0]).toMatchObject(expected));
    if (action === 'done') {
      await vi.waitFor(() => expect(t.host.calls).toContainEqual({ cmd: 'clearDelivered', args: ['r1'] }));
    }
    stop();
  });

  it('an open response opens the list; one for a deleted reminder changes nothing', async () => {
    const t = setup();
    t.host.state.responses = [
      { identifier: 'rem-gone-0-abc', action: 'done' },
      { identifier: 'rem-gone-0-abc', action: 'open' },
    ];
    const stop = t.controller.mount();
    await vi.waitFor(() => expect(t.controller.snapshot().listOpen).toBe(true));
    await quietPeriod(150); // the deleted reminder's response changes nothing after it
    expect(t.store.current()!.reminders).toEqual([]);
    expect(t.host.commands()).not.toContain('clearDelivered');
    stop();
  });

  // A list read from a value that did not open would cancel every notification.
  it('after a load that could not open the stored value no synchronisation runs', async () => {
    const factory = new IDBFactory();
    const vault = createSealingVault();
    const first = setup({ factory, vault });
    await first.store.update((s) => putReminder(s, record('r1')));
    vault.openFailure = 'vault locked';
    const t = setup({ factory, vault, pending: ['rem-r1-0-x'] });
    const stop = t.controller.mount();
    await vi.waitFor(() => expect(t.store.current()).not.toBeUndefined());
    await quietPeriod(150); // no synchronisation starts after the load
    expect(t.host.commands()).not.toContain('pending');
    expect(t.host.commands()).not.toContain('cancel');
    stop();
  });

  it('the pending offer summary names the open card of the conversation only', async () => {
    const t = setup();
    t.controller.takeOffer('chat-1', 1, offer, 'kloak');
    await vi.waitFor(() => expect(t.controller.pendingSummary('chat-1')).toBeDefined());
    expect(t.controller.pendingSummary('chat-1')).toEqual({ kind: 'reminder', what: 'call Anna', whenWords: '' });
    expect(t.controller.pendingSummary('chat-2')).toBeUndefined();
  });
});

describe('reminder responses', () => {
  it('reads the first 64 entries and skips unknown actions and identifiers', () => {
    const many = Array.from({ length: 70 }, (_, i) => ({ identifier: `rem-r${i}-0-x`, action: 'open' }));
    expect(parseReminderResponses(many)).toHaveLength(64);
    expect(
      parseReminderResponses([
        { identifier: 'rem-a-0-x', action: 'snooze' },
        { identifier: 'other-a-0-x', action: 'done' },
        { identifier: 'rem-a-0-x', action: 'tomorrow' },
        'junk',
      ]),
    ).toEqual([{ id: 'a', action: 'tomorrow' }]);
    expect(parseReminderResponses({})).toEqual([]);
  });

  it('rejections of the host are absorbed by the facade', async () => {
    const failing = reminderFacade({
      status: () => Promise.reject(new Error('x')),
      ask: () => Promise.reject(new Error('x')),
      setup: () => Promise.reject(new Error('x')),
      pending: () => Promise.reject(new Error('x')),
      schedule: () => Promise.reject(new Error('x')),
      cancel: () => Promise.reject(new Error('x')),
      clearDelivered: () => Promise.reject(new Error('x')),
      takeResponses: () => Promise.reject(new Error('x')),
    });
    expect(await failing.status()).toBe('unavailable');
    expect(await failing.ask()).toBe(false);
    expect(await failing.takeResponses()).toEqual([]);
    const chain = syncChain(failing, () => NOW);
    await expect(chain.sync([record('r1')])).resolves.toBeUndefined();
    await expect(chain.sync([record('r1')])).resolves.toBeUndefined();
  });
});

describe('erase', () => {
  it('waits for the sync in flight, then cancels every reminder request and clears the known ids', async () => {
    const host = fakeHost(['rem-old-0-x', 'other-1']);
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const slow = { ...host.host, schedule: async (items: never[]) => (await gate, host.host.schedule(items)) };
    const chain = syncChain(reminderFacade(slow), () => NOW);
    void chain.sync([record('r1')]);
    const hooks = createEraseHooks();
    const off = hooks.onEraseData(() => chain.clearAll(['r1', 'gone1']));
    try {
      const erased = hooks.runBeforeEraseData();
      await quietPeriod(150); // the erase waits for the sync held at the gate
      expect(host.calls.map((c) => c.cmd)).not.toContain('clearDelivered');
      release();
      await erased;
    } finally {
      off();
    }
    expect(host.state.pending).toEqual(['other-1']);
    expect(host.calls.at(-1)).toEqual({ cmd: 'clearDelivered', args: ['r1', 'gone1'] });
  });

  it('erasing the client’s data (log off) runs the reminders’ work first', async () => {
    const seen: (string | null)[] = [];
    const local = new MemoryStorage();
    local.setItem('orvane.some-key', 'x');
    // The job sees the data still there: it runs before anything is wiped.
    const eraseHooks = createEraseHooks();
    const off = eraseHooks.onEraseData(async () => void seen.push(local.getItem('orvane.some-key')));
    try {
      await eraseAllData({
        local,
        session: new MemoryStorage(),
        seal: createLocalSeal(createSealingVault()),
        eraseHooks,
      });
    } finally {
      off();
    }
    expect(seen).toEqual(['x']);
    expect(local.getItem('orvane.some-key')).toBeNull();
  });
});

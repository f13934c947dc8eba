import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it } from 'vitest';
import { createLocalSeal } from '../store/local_seal';
import { closeStorage, reopenStorage } from '../store/storage_epoch';
import { createSealingVault, type SealingVault } from '../store/testing/sealing_vault';
import { MemoryStorage } from '../store/testing/memory_storage';
import type { ReminderRecord } from './reminder_model';
import {
  deleteReminder,
  emptySnapshot,
  normaliseForWrite,
  normaliseOnRead,
  pendingOfferSummary,
  putCard,
  putReminder,
  takeOfferCard,
  type RemindersSnapshot,
} from './reminders_snapshot';
import {
  broadcastChannel,
  createRemindersStore,
  indexedDbKeyValue,
  REMINDERS_LABEL,
  type RemindersStore,
} from './reminders_store';
import { scaled } from '../lib/testing/time';

const NOW = new Date('2026-06-01T10:00:00.000Z');

const record = (id: string, over: Partial<ReminderRecord> = {}): ReminderRecord => ({
  v: 1,
  id,
  kind: 'reminder',
  text: `Reminder ${id}`,
  wire: '',
  mode: 'direct',
  due: '2026-06-02T09:00',
  repeat: 'none',
  state: 'scheduled',
  createdAt: NOW.toISOString(),
  updatedAt: NOW.toISOString(),
  ...over,
});

const channels: { close(): void }[] = [];
afterEach(() => {
  for (const c of channels.splice(0)) c.close();
});

function pageStore(factory: IDBFactory, vault: SealingVault, owner: Storage, channelName?: string): RemindersStore {
  let channel = null;
  if (channelName) {
    const raw = new BroadcastChannel(channelName);
    channels.push(raw);
    channel = {
      post: (m: string) => raw.postMessage(m),
      listen: (on: (m: unknown) => void) => {
        raw.onmessage = (event: MessageEvent) => on(event.data);
      },
    };
  }
  return createRemindersStore({
    keyValue: indexedDbKeyValue(factory),
    seal: createLocalSeal(vault),
    owner,
    channel,
    now: () => NOW,
  });
}

async function writeRaw(factory: IDBFactory, value: unknown): Promise<void> {
  await new Promise<void>((resolve, reject) => {
    const open = factory.open('orvane-reminders', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onsuccess = () => {
      const tx = open.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(value, 'snapshot');
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

async function sealedSnapshot(vault: SealingVault, snapshot: unknown): Promise<string> {
  return createLocalSeal(vault).seal(JSON.stringify(snapshot), REMINDERS_LABEL);
}

const eventually = async (check: () => boolean) => {
  for (const end = Date.now() + scaled(1_000); !check() && Date.now() < end;)
    await new Promise((r) => setTimeout(r, 5));
  return check();
};

describe('reminders store', () => {
  it('a save in one window shows in the other through the change channel', async () => {
    const factory = new IDBFactory();
    const vault = createSealingVault();
    const owner = new MemoryStorage();
    const name = `orvane-reminders-${Math.random()}`;
    const first = pageStore(factory, vault, owner, name);
    const second = pageStore(factory, vault, owner, name);
    await first.load();
    await second.load();
    const seen: RemindersSnapshot[] = [];
    first.subscribe((s) => seen.push(s));
    expect(await second.update((s) => putReminder(s, record('a1')))).toBe(true);
    expect(await eventually(() => seen.some((s) => s.reminders.length === 1))).toBe(true);
    expect(first.current()?.reminders.map((r) => r.id)).toEqual(['a1']);
  });

  it('writes re-read the stored snapshot, so two windows keep each other’s reminders', async () => {
    const factory = new IDBFactory();
    const vault = createSealingVault();
    const owner = new MemoryStorage();
    const first = pageStore(factory, vault, owner);
    const second = pageStore(factory, vault, owner);
    await first.load();
    await second.load();
    await first.update((s) => putReminder(s, record('a1')));
    await second.update((s) => putReminder(s, record('b2')));
    const third = pageStore(factory, vault, owner);
    expect((await third.load()).reminders.map((r) => r.id)).toEqual(['a1', 'b2']);
  });

  // A passing failure must not replace the stored reminders with an empty list.
  it.each([
    [
      'cannot be opened',
      async (v: SealingVault, f: IDBFactory) => {
        await writeRaw(f, await sealedSnapshot(v, { v: 1, reminders: [record('keep')], cards: [], gone: [] }));
        v.openFailure = 'vault locked';
      },
    ],
    ['is not sealed', async (_v: SealingVault, f: IDBFactory) => writeRaw(f, '{"v":1}')],
    [
      'is not JSON',
      async (v: SealingVault, f: IDBFactory) => writeRaw(f, await createLocalSeal(v).seal('{"v":1,', REMINDERS_LABEL)),
    ],
  ])('a stored value that %s is not overwritten and is not trusted', async (_name, arrange) => {
    const factory = new IDBFactory();
    const vault = createSealingVault();
    await arrange(vault, factory);
    const store = pageStore(factory, vault, new MemoryStorage());
    expect((await store.load()).reminders).toEqual([]);
    expect(store.trusted()).toBe(false);
    expect(await store.update((s) => putReminder(s, record('new')))).toBe(false);
    vault.openFailure = null;
    const before = await new Promise<unknown>((resolve) => {
      const open = factory.open('orvane-reminders', 1);
      open.onsuccess = () => {
        const get = open.result.transaction('files').objectStore('files').get('snapshot');
        get.onsuccess = () => {
          open.result.close();
          resolve(get.result);
        };
      };
    });
    expect(typeof before === 'string' && !before.includes('new')).toBe(true);
  });

  it('a refused seal answers false and keeps the snapshot', async () => {
    const vault = createSealingVault();
    const store = pageStore(new IDBFactory(), vault, new MemoryStorage());
    await store.update((s) => putReminder(s, record('a1')));
    vault.sealFailure = 'seal unavailable';
    expect(await store.update((s) => putReminder(s, record('b2')))).toBe(false);
    expect(store.current()?.reminders.map((r) => r.id)).toEqual(['a1']);
  });

  it('a closed storage answers false for a write and the empty snapshot for a first load', async () => {
    const owner = new MemoryStorage();
    const store = pageStore(new IDBFactory(), createSealingVault(), owner);
    closeStorage(owner);
    try {
      expect((await store.load()).reminders).toEqual([]);
      expect(await store.update((s) => putReminder(s, record('a1')))).toBe(false);
    } finally {
      reopenStorage(owner);
    }
  });

  it('reading does not create the database', async () => {
    const factory = new IDBFactory();
    const store = pageStore(factory, createSealingVault(), new MemoryStorage());
    await store.load();
    expect((await factory.databases()).map((d) => d.name)).not.toContain('orvane-reminders');
    expect(store.trusted()).toBe(true);
  });

  it('without IndexedDB the reminders live in memory', async () => {
    const store = createRemindersStore({
      keyValue: null,
      seal: createLocalSeal(createSealingVault()),
      owner: new MemoryStorage(),
      channel: null,
    });
    expect(await store.update((s) => putReminder(s, record('a1')))).toBe(true);
    expect((await store.reload()).reminders.map((r) => r.id)).toEqual(['a1']);
  });

  it('the page channel is made when BroadcastChannel exists', () => {
    const channel = broadcastChannel(`probe-${Math.random()}`);
    expect(channel).not.toBeNull();
  });
});

describe('snapshot rules', () => {
  it('reading keeps valid records and drops the rest', () => {
    const read = normaliseOnRead({
      v: 1,
      reminders: [record('ok'), record('x', { mode: 'open' as never }), record('y'.repeat(65)), 'junk'],
      cards: [{ key: 'c:1', offer: {}, state: 'open' }, { key: 3 }],
      gone: 'not a list',
    });
    expect(read.reminders.map((r) => r.id)).toEqual(['ok']);
    expect(read.cards).toHaveLength(1);
    expect(read.gone).toEqual([]);
    expect(normaliseOnRead({ v: 2, reminders: [record('ok')] })).toEqual(emptySnapshot());
  });

  it('writes keep the last 500 reminders and drop done ones older than 30 days', () => {
    const many = Array.from({ length: 510 }, (_, i) => record(`r${i}`));
    expect(normaliseForWrite({ ...emptySnapshot(), reminders: many }, NOW).reminders.map((r) => r.id)).toEqual(
      many.slice(10).map((r) => r.id),
    );
    const daysAgo = (d: number) => new Date(NOW.getTime() - d * 86_400_000).toISOString();
    const done = [
      record('old', { state: 'done', doneAt: daysAgo(31) }),
      record('recent', { state: 'done', doneAt: daysAgo(29) }),
    ];
    expect(normaliseForWrite({ ...emptySnapshot(), reminders: done }, NOW).reminders.map((r) => r.id)).toEqual([
      'recent',
    ]);
  });

  const reminderOffer = (what: string) =>
    ({
      kind: 'reminder',
      what,
      whenWords: '',
      at: '2026-06-02T09:00:00Z',
      zone: 'UTC',
      repeat: 'none',
      timeSaid: true,
      rolled: false,
      rest: false,
    }) as const;

  it('offers in one chat: a second replaces the first, a cancel cancels, a chip stands beside', () => {
    let s = takeOfferCard(emptySnapshot(), 'chat', 1, reminderOffer('one'), 'direct', NOW);
    s = takeOfferCard(s, 'chat', 3, reminderOffer('two'), 'direct', NOW);
    expect(s.cards.map((c) => [c.key, c.state])).toEqual([
      ['chat:1', 'replaced'],
      ['chat:3', 'open'],
    ]);
    s = takeOfferCard(s, 'chat', 5, { kind: 'chip' }, 'direct', NOW);
    expect(pendingOfferSummary(s, 'chat')?.what).toBe('two');
    s = takeOfferCard(s, 'chat', 7, { kind: 'cancel' }, 'direct', NOW);
    expect(s.cards.map((c) => [c.key, c.state])).toEqual([
      ['chat:1', 'replaced'],
      ['chat:3', 'cancelled'],
      ['chat:5', 'open'],
    ]);
    expect(pendingOfferSummary(s, 'chat')).toBeUndefined();
    expect(pendingOfferSummary(takeOfferCard(s, 'other', 1, reminderOffer('x'), 'kloak', NOW), 'chat')).toBeUndefined();
  });

  it('deleting a reminder saved from a card dismisses the card and notes the id as gone', () => {
    let s = takeOfferCard(emptySnapshot(), 'chat', 1, reminderOffer('one'), 'direct', NOW);
    s = putCard(putReminder(s, record('a1')), { ...s.cards[0], state: 'saved', reminderId: 'a1' });
    s = deleteReminder(s, 'a1', NOW);
    expect(s.cards[0]).toMatchObject({ state: 'dismissed' });
    expect(s.cards[0].reminderId).toBeUndefined();
    expect(s.gone).toEqual([{ id: 'a1', at: NOW.toISOString() }]);
    expect(putReminder(s, record('a1')).gone).toEqual([]);
  });
});

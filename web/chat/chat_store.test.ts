import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import { buildChatRecord, type ChatRecord } from './chat_records';
import { PICTURE_NOT_KEPT } from './made_pictures';
import { PictureStore, movePicturesOut } from './picture_store';
import { ProjectStore } from './projects';
import type { ChatMessage } from './thread';
import { chatFileLabel, chatIndexPath, chatRecordPath, indexAdditionsPath, recallCopyPath } from './chat_files';
import {
  deleteChat,
  deleteChatSelection,
  deleteChats,
  importChat,
  listChats,
  loadChat,
  markChatRead,
  recallDocuments,
  saveChat,
  saveChats,
  type ChatStores,
  type ChatThread,
} from './chat_store';
import { createLocalSeal } from '../store/local_seal';
import { closeStorage, reopenStorage } from '../store/storage_epoch';
import { DATABASES, ERASE_DATABASE_NAMES, STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault, type SealingVault } from '../store/testing/sealing_vault';

const LEGACY = STORAGE_KEYS.bookmarksFs;
let serial = 0;
const newId = () => `6a1f3c2e-9b7d-4e5f-8a6b-${String((serial += 1)).padStart(12, '0')}`;

// A PNG of 2 × 1 pixels (its header is all that matters here).
const PNG_HEADER = Uint8Array.from([
  0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0,
  0, 0,
]);
const png = (seed: number) => `data:image/png;base64,${Buffer.from([...PNG_HEADER, seed]).toString('base64')}`;

type Setup = {
  vault: SealingVault;
  stores: ChatStores;
  local: MemoryStorage;
  factory: IDBFactory;
  lockNames: string[];
};

function setup(overrides: Partial<ChatStores> = {}): Setup {
  const vault = createSealingVault();
  const local = new MemoryStorage();
  const factory = new IDBFactory();
  const lockNames: string[] = [];
  const stores: ChatStores = {
    local,
    session: new MemoryStorage(),
    seal: createLocalSeal(vault),
    chats: factory,
    locks: {
      request: (name, _options, job) => {
        lockNames.push(name);
        return job();
      },
    },
    prepareRecord: null,
    projects: null,
    ...overrides,
  };
  return { vault, stores, local, factory, lockNames };
}

const user = (content: string): ChatMessage => ({ role: 'user', content });
const assistant = (content: string): ChatMessage => ({ role: 'assistant', content });

function thread(id: string, messages: ChatMessage[], fields: Partial<ChatThread> = {}): ChatThread {
  return {
    id,
    title: 'Weekend in Ghent',
    createdAt: '2025-03-01T09:00:00.000Z',
    vault: new PlaceholderVault(`conv-${id}`),
    settings: defaultViewSettings,
    state: { wireHistory: messages, displayHistory: messages },
    conversationMode: 'open_research',
    ...fields,
  };
}

function record(id: string, updatedAt: string, fields: Record<string, unknown> = {}): ChatRecord {
  return buildChatRecord({
    id,
    title: `Chat ${id.slice(-2)}`,
    createdAt: '2025-01-01T00:00:00.000Z',
    updatedAt,
    vault: new PlaceholderVault(`conv-${id}`),
    settings: defaultViewSettings,
    state: { wireHistory: [user('Hello there')], displayHistory: [user('Hello there')] },
    ...fields,
  })!;
}

function openDb(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Every entry of a database store, as stored. */
async function rawEntries(factory: IDBFactory, db: string, store: string): Promise<[string, unknown][]> {
  const conn = await openDb(factory, db);
  try {
    return await new Promise((resolve, reject) => {
      const tx = conn.transaction(store, 'readonly');
      const keys = tx.objectStore(store).getAllKeys();
      const values = tx.objectStore(store).getAll();
      tx.oncomplete = () => resolve(keys.result.map((k, i) => [String(k), values.result[i]]));
      tx.onerror = () => reject(tx.error);
    });
  } finally {
    conn.close();
  }
}

async function databaseNames(factory: IDBFactory): Promise<string[]> {
  return (await factory.databases()).map((d) => d.name ?? '');
}

async function sealLegacy(s: Setup, files: Record<string, unknown>): Promise<void> {
  const text: Record<string, string> = {};
  for (const [path, value] of Object.entries(files)) text[path] = JSON.stringify(value);
  s.local.setItem(LEGACY, await s.stores.seal.seal(JSON.stringify({ files: text, dirs: ['web://'] }), LEGACY));
}

afterEach(() => {
  vi.useRealTimers();
});

describe('sealed at rest', () => {
  it('keeps every file sealed, and no record holds an inline picture', async () => {
    const s = setup();
    const pictures = new PictureStore({
      factory: s.factory,
      seal: s.stores.seal,
      makeThumbnail: async () => undefined,
    });
    s.stores.prepareRecord = (text) => movePicturesOut(text, (url, chatId) => pictures.keep(url, chatId));
    const direct = newId();
    const kloak = newId();
    const drawn = [user('Draw a lighthouse'), assistant(`Here it is ![Photo](${png(1)})`)];
    expect(await saveChat(thread(direct, drawn), s.stores)).toEqual({ id: direct });
    expect(await saveChat(thread(kloak, drawn, { conversationMode: 'protected' }), s.stores)).toEqual({ id: kloak });

    const entries = await rawEntries(s.factory, DATABASES.chats, 'files');
    expect(entries.map(([key]) => key).sort()).toEqual(
      [chatIndexPath(), chatRecordPath(direct), chatRecordPath(kloak), recallCopyPath(direct)].sort(),
    );
    for (const [key, value] of entries) {
      expect(String(value).startsWith('qxs1.')).toBe(true);
      const plain = await s.vault.open(String(value), chatFileLabel(key));
      expect(plain).not.toContain('data:image/');
    }
    const directRecord = await loadChat(direct, {}, s.stores);
    const [name] = (await pictures.list()).map((p) => p.name);
    expect(directRecord!.meta.picture).toBe(name);
    expect(directRecord!.snapshot.displayHistory[1].content).toBe(`Here it is ![Photo](orvane-made:${name})`);
    const kloakRecord = await loadChat(kloak, {}, s.stores);
    expect(kloakRecord!.snapshot.displayHistory[1].content).toBe(`Here it is ${PICTURE_NOT_KEPT}`);
    expect(kloakRecord!.meta).not.toHaveProperty('picture');
    expect(s.lockNames.every((n) => n === 'orvane-chats') && s.lockNames.length > 0).toBe(true);
    await pictures.close();
  });

  it('seals only well-formed text: a lone surrogate is kept as U+FFFD', async () => {
    const s = setup();
    const id = newId();
    const broken = `Half an emoji \ud83d here`;
    expect(await saveChat(thread(id, [user(broken)], { title: broken }), s.stores)).toEqual({ id });
    const loaded = await loadChat(id, {}, s.stores);
    expect(loaded!.meta.title).toBe('Half an emoji \ufffd here');
    expect(loaded!.snapshot.displayHistory[0].content).toBe('Half an emoji \ufffd here');
  });
});

describe('saveChat', () => {
  it('keeps lastMessageAt for an unchanged history and moves it when a message is added', async () => {
    const s = setup();
    const id = newId();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-03-01T10:00:00.000Z'));
    const first = [user('Plan a day in Ghent'), assistant('Start at the castle.')];
    await saveChat(thread(id, first), s.stores);
    vi.setSystemTime(new Date('2025-03-01T11:00:00.000Z'));
    await saveChat(thread(id, first), s.stores);
    let meta = (await listChats(s.stores))[0];
    expect(meta.lastMessageAt).toBe('2025-03-01T10:00:00.000Z');
    expect(meta.updatedAt).toBe('2025-03-01T11:00:00.000Z');
    vi.setSystemTime(new Date('2025-03-01T12:00:00.000Z'));
    await saveChat(thread(id, [...first, user('And lunch?')]), s.stores);
    meta = (await listChats(s.stores))[0];
    expect(meta.lastMessageAt).toBe('2025-03-01T12:00:00.000Z');
  });

  it('reports a failed save and succeeds at the next change', async () => {
    const s = setup();
    const id = newId();
    s.vault.sealFailure = 'locked';
    expect(await saveChat(thread(id, [user('Hello')]), s.stores)).toEqual({ error: 'write_failed' });
    expect(await listChats(s.stores)).toEqual([]);
    s.vault.sealFailure = null;
    expect(await saveChat(thread(id, [user('Hello'), assistant('Hi!')]), s.stores)).toEqual({ id });
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([id]);
  });

  it('writes nothing once an erase has begun', async () => {
    const s = setup();
    closeStorage(s.local);
    try {
      expect(await saveChat(thread(newId(), [user('Hello')]), s.stores)).toEqual({ error: 'write_failed' });
    } finally {
      reopenStorage(s.local);
    }
    expect(await databaseNames(s.factory)).not.toContain(DATABASES.chats);
  });

  it.each([
    ['an id that is not a UUID', 'chat-1', 'invalid'],
    ['a valid id', 'valid', 'saved'],
  ])('with %s', async (_name, given, outcome) => {
    const s = setup();
    const id = given === 'valid' ? newId() : given;
    const result = await saveChat(thread(id, [user('Hello')]), s.stores);
    expect(result).toEqual(outcome === 'invalid' ? { error: 'invalid' } : { id });
  });
});

describe('reading', () => {
  it('does not create the database before a chat is kept', async () => {
    const s = setup();
    expect(await listChats(s.stores)).toEqual([]);
    expect(await loadChat(newId(), {}, s.stores)).toBeNull();
    expect(await recallDocuments(undefined, s.stores)).toEqual([]);
    expect(await databaseNames(s.factory)).not.toContain(DATABASES.chats);
  });

  it('treats records and index entries that fail their checks as absent', async () => {
    const s = setup();
    const good = newId();
    const bad = newId();
    await saveChat(thread(good, [user('Hello')]), s.stores);
    // A record file that is not a chat record, listed in the index without a meta.
    const conn = await openDb(s.factory, DATABASES.chats);
    const blob = await s.vault.seal(
      JSON.stringify({ version: 1, meta: { id: 'x' } }),
      chatFileLabel(chatRecordPath(bad)),
    );
    const index = JSON.parse(
      await s.vault.open(
        String((await rawEntries(s.factory, DATABASES.chats, 'files')).find(([k]) => k === chatIndexPath())![1]),
        chatFileLabel(chatIndexPath()),
      ),
    );
    index.ids.push(bad, 'not-a-uuid');
    const indexBlob = await s.vault.seal(JSON.stringify(index), chatFileLabel(chatIndexPath()));
    await new Promise<void>((resolve) => {
      const tx = conn.transaction('files', 'readwrite');
      tx.objectStore('files').put(blob, chatRecordPath(bad));
      tx.objectStore('files').put(indexBlob, chatIndexPath());
      tx.oncomplete = () => resolve();
    });
    conn.close();
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([good]);
    expect(await loadChat(bad, {}, s.stores)).toBeNull();
    expect(await markChatRead(bad, s.stores)).toBe(false);
  });

  it('reads a file sealed under a lost key as absent', async () => {
    const s = setup();
    const id = newId();
    await saveChat(thread(id, [user('Hello')]), s.stores);
    s.vault.rekey();
    expect(await loadChat(id, {}, s.stores)).toBeNull();
    expect(await listChats(s.stores)).toEqual([]);
  });
});

describe('legacy snapshot', () => {
  const stored = '2025-02-01T10:00:00.000Z';
  it.each([
    ['the same updatedAt keeps the stored chat', stored, 'stored'],
    ['one second later replaces it', '2025-02-01T10:00:01.000Z', 'legacy'],
    ['one second earlier keeps the stored chat', '2025-02-01T09:59:59.000Z', 'stored'],
  ])('%s', async (_name, legacyAt, winner) => {
    const s = setup();
    const id = newId();
    await importChat(record(id, stored, { title: 'stored' }), s.stores);
    await sealLegacy(s, { [chatRecordPath(id)]: record(id, legacyAt, { title: 'legacy' }) });
    expect((await loadChat(id, {}, s.stores))!.meta.title).toBe(winner);
    expect(s.local.getItem(LEGACY)).toBeNull();
  });

  it('stays when a record failed to land, and is tried again at the next use', async () => {
    const s = setup();
    const [a, b] = [newId(), newId()];
    await sealLegacy(s, { [chatRecordPath(a)]: record(a, stored), [chatRecordPath(b)]: record(b, stored) });
    // Enough seals for one record with its recall copy, then the vault refuses.
    s.vault.sealsLeft = 4;
    await listChats(s.stores);
    expect(s.local.getItem(LEGACY)).not.toBeNull();
    s.vault.sealsLeft = null;
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, b].sort());
    expect(s.local.getItem(LEGACY)).toBeNull();
  });

  it.each([
    ['sealed under a lost key', (s: Setup) => s.vault.rekey()],
    ['while the vault is locked', (s: Setup) => (s.vault.openFailure = 'locked')],
  ])('is kept when it does not open (%s), and refuses writes over it', async (_name, breakIt) => {
    const s = setup();
    const id = newId();
    await sealLegacy(s, { [chatRecordPath(id)]: record(id, stored) });
    const before = s.local.getItem(LEGACY);
    breakIt(s);
    // The database back end leaves it for a later attempt ...
    expect(await listChats(s.stores)).toEqual([]);
    expect(s.local.getItem(LEGACY)).toBe(before);
    // ... and the legacy back end reads it as empty but never writes over it.
    const legacyOnly = { ...s.stores, chats: null };
    expect(await listChats(legacyOnly)).toEqual([]);
    expect(await saveChat(thread(newId(), [user('Hello')]), legacyOnly)).toEqual({ error: 'write_failed' });
    expect(s.local.getItem(LEGACY)).toBe(before);
  });

  it('serves as the store without IndexedDB, with pictures left out when persisted', async () => {
    const s = setup({ chats: null });
    const id = newId();
    await saveChat(thread(id, [user('Draw'), assistant(`![Photo](${png(2)})`)]), s.stores);
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([id]);
    const stored = s.local.getItem(LEGACY)!;
    expect(stored.startsWith('qxs1.')).toBe(true);
    const plain = await s.vault.open(stored, LEGACY);
    expect(plain).not.toContain('data:image/');
    expect(plain).toContain('The picture isn’t kept');
  });
});

describe('recall copies', () => {
  it('keeps one for a Direct chat only, and for an import only when marked for memory', async () => {
    const s = setup();
    const direct = newId();
    const kloak = newId();
    await saveChat(thread(direct, [user('Hello')]), s.stores);
    await saveChat(thread(kloak, [user('Hello')], { conversationMode: 'protected' }), s.stores);
    const keys = async () => (await rawEntries(s.factory, DATABASES.chats, 'files')).map(([k]) => k);
    expect(await keys()).toContain(recallCopyPath(direct));
    expect(await keys()).not.toContain(recallCopyPath(kloak));
    const source = { from: 'chatgpt', id: 'c-1', updatedAt: '2025-01-01' };
    await importChat(record(direct, '2025-03-02T00:00:00.000Z', { source }), s.stores);
    expect(await keys()).not.toContain(recallCopyPath(direct));
    await importChat(record(direct, '2025-03-03T00:00:00.000Z', { source, useForMemory: true }), s.stores);
    expect(await keys()).toContain(recallCopyPath(direct));
    expect((await recallDocuments(undefined, s.stores)).map((d) => [d.id, d.imported])).toEqual([[direct, true]]);
  });

  it('cuts a message to exactly 12,000 characters after its inline pictures are removed', async () => {
    const s = setup();
    const id = newId();
    const long = `![Photo](${png(3)})${'x'.repeat(12_005)}`;
    await saveChat(thread(id, [user('Hi'), assistant(long)]), s.stores);
    const [doc] = await recallDocuments(undefined, s.stores);
    expect(doc.messages[1].content).toBe('x'.repeat(12_000));
    expect(await recallDocuments(id, s.stores)).toEqual([]);
  });
});

async function storedIndexText(s: Setup): Promise<string> {
  const blob = (await rawEntries(s.factory, DATABASES.chats, 'files')).find(([k]) => k === chatIndexPath())![1];
  return s.vault.open(String(blob), chatFileLabel(chatIndexPath()));
}

async function storedIndex(s: Setup): Promise<{ ids: string[]; metas: Record<string, unknown> }> {
  return JSON.parse(await storedIndexText(s));
}

async function putStoredIndex(s: Setup, index: unknown): Promise<void> {
  const blob = await s.vault.seal(JSON.stringify(index), chatFileLabel(chatIndexPath()));
  const conn = await openDb(s.factory, DATABASES.chats);
  await new Promise<void>((resolve) => {
    const tx = conn.transaction('files', 'readwrite');
    tx.objectStore('files').put(blob, chatIndexPath());
    tx.oncomplete = () => resolve();
  });
  conn.close();
}

describe('the index order', () => {
  const at = '2025-01-02T00:00:00.000Z';
  // Each case starts from the chats A, B, C written one at a time (so listed C, B, A).
  it.each([
    [
      'a batch puts its new chats first, the last written first',
      (ids: string[]) => [record(ids[3], at), record(ids[4], at)],
      [4, 3, 2, 1, 0],
    ],
    [
      'a listed chat keeps its place when written again',
      (ids: string[]) => [record(ids[0], at), record(ids[3], at)],
      [3, 2, 1, 0],
    ],
    [
      'a chat twice in one batch is listed once',
      (ids: string[]) => [record(ids[3], at), record(ids[3], at)],
      [3, 2, 1, 0],
    ],
  ])('%s', async (_name, batch, expected) => {
    const s = setup();
    const ids = Array.from({ length: 5 }, newId);
    for (const id of ids.slice(0, 3)) await importChat(record(id, at), s.stores);
    await saveChats(batch(ids), s.stores);
    // The batch's addition is merged into the index by the first listing.
    await listChats(s.stores);
    const index = await storedIndex(s);
    expect(index.ids).toEqual(expected.map((n) => ids[n]));
    expect(Object.keys(index.metas).sort()).toEqual(expected.map((n) => ids[n]).sort());
  });

  it('writes the JSON of its version, its ids and their metas, with texts made well formed', async () => {
    const s = setup();
    const [a, b] = Array.from({ length: 2 }, newId);
    const broken = record(a, at, { title: 'Half an emoji \ud83d here' });
    await importChat(broken, s.stores);
    await importChat(record(b, at), s.stores);
    const metas = { [b]: record(b, at).meta, [a]: { ...broken.meta, title: 'Half an emoji \ufffd here' } };
    expect(await storedIndexText(s)).toBe(JSON.stringify({ v: 1, ids: [b, a], metas }));
  });

  it('writes the same JSON and order when the page gets its turn after every entry', async () => {
    const s = setup();
    const ids = Array.from({ length: 4 }, newId);
    for (const id of ids.slice(0, 3)) await importChat(record(id, at), s.stores);
    await saveChats([record(ids[3], at)], s.stores);
    // Every slice has run its time at once: each entry is a slice of its own.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 50));
    const listed = await listChats(s.stores);
    vi.restoreAllMocks();
    const order = [ids[3], ids[2], ids[1], ids[0]];
    const metas = Object.fromEntries(order.map((id) => [id, record(id, at).meta]));
    expect(await storedIndexText(s)).toBe(JSON.stringify({ v: 1, ids: order, metas }));
    expect(listed.map((meta) => meta.id).sort()).toEqual([...ids].sort());
  });

  it('lists an import batch without writing the index, and merges it at the first listing', async () => {
    const s = setup();
    const [kept, a, b, c] = Array.from({ length: 4 }, newId);
    await importChat(record(kept, at), s.stores);
    const indexWrites = () => s.vault.sealedLabels.filter((l) => l === chatFileLabel(chatIndexPath())).length;
    const additions = async () =>
      (await rawEntries(s.factory, DATABASES.chats, 'files')).filter(([k]) => k.startsWith(indexAdditionsPath()));
    const writesBefore = indexWrites();
    expect(await saveChats([record(a, at), record(b, at)], s.stores)).toEqual({ written: [a, b], failed: 0 });
    expect(await saveChats([record(c, at)], s.stores)).toEqual({ written: [c], failed: 0 });
    expect(indexWrites()).toBe(writesBefore);
    expect(await additions()).toHaveLength(2);
    // Read as if the batches had been written into the index: newest first, then the index.
    expect((await loadChat(b, {}, s.stores))?.meta.id).toBe(b);
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([kept, a, b, c].sort());
    expect((await storedIndex(s)).ids).toEqual([c, b, a, kept]);
    expect(await additions()).toEqual([]);
    expect(indexWrites()).toBe(writesBefore + 1);
  });

  it('lists no chat again from an addition left behind by a write that merged it', async () => {
    const s = setup();
    const [a, b] = Array.from({ length: 2 }, newId);
    await saveChats([record(a, at), record(b, at)], s.stores);
    // Listed before the index was ever written.
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, b].sort());
    await saveChats([record(a, at), record(b, at)], s.stores);
    const left = (await rawEntries(s.factory, DATABASES.chats, 'files')).filter(([k]) =>
      k.startsWith(indexAdditionsPath()),
    );
    // The deletion merges the addition; the addition comes back as if removing it had failed.
    await deleteChats([a], s.stores);
    const conn = await openDb(s.factory, DATABASES.chats);
    await new Promise<void>((resolve) => {
      const tx = conn.transaction('files', 'readwrite');
      for (const [key, value] of left) tx.objectStore('files').put(value, key);
      tx.oncomplete = () => resolve();
    });
    conn.close();
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([b]);
    expect((await storedIndex(s)).ids).toEqual([b]);
  });

  it('drops repeated and malformed ids of a stored index at the next write, keeping the order', async () => {
    const s = setup();
    const [a, b, c] = Array.from({ length: 3 }, newId);
    await importChat(record(a, at), s.stores);
    await importChat(record(b, at), s.stores);
    const before = await storedIndex(s);
    await putStoredIndex(s, { v: 1, ids: [b, 'not-a-uuid', a, b, a], metas: { ...before.metas, [a]: { id: b } } });
    await importChat(record(c, at), s.stores);
    const index = await storedIndex(s);
    // A's meta was stored under the wrong id: it is rebuilt from its record when listed.
    expect(index.ids).toEqual([c, b, a]);
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, b, c].sort());
    expect(Object.keys((await storedIndex(s)).metas).sort()).toEqual([a, b, c].sort());
  });

  it('deletes a selection one by one with one index write', async () => {
    const deleted: string[] = [];
    const forgotten: string[] = [];
    const s = setup({
      synced: { overlay: null, observer: { saved: () => undefined, deleted: (id) => deleted.push(id) } },
      followUps: { forget: async (id) => forgotten.push(id) },
    });
    const ids = Array.from({ length: 4 }, newId);
    for (const id of ids) await importChat(record(id, at), s.stores);
    const indexWrites = () => s.vault.sealedLabels.filter((l) => l === chatFileLabel(chatIndexPath())).length;
    const writesBefore = indexWrites();
    await deleteChatSelection([ids[2], ids[0]], s.stores);
    expect(indexWrites() - writesBefore).toBe(1);
    expect((await storedIndex(s)).ids).toEqual([ids[3], ids[1]]);
    expect(deleted).toEqual([ids[2], ids[0]]);
    expect(forgotten).toEqual([ids[2], ids[0]]);
    const keys = (await rawEntries(s.factory, DATABASES.chats, 'files')).map(([k]) => k);
    expect(keys).not.toContain(chatRecordPath(ids[0]));
    expect(keys).toContain(chatRecordPath(ids[1]));
  });
});

describe('the index between jobs', () => {
  const at = '2025-01-02T00:00:00.000Z';
  // Counts the index's openings: each is a parse of every entry kept.
  function countIndexOpens(s: Setup): () => number {
    let opens = 0;
    const open = s.vault.open.bind(s.vault);
    s.vault.open = (blob, label) => {
      if (label === chatFileLabel(chatIndexPath())) opens += 1;
      return open(blob, label);
    };
    return () => opens;
  }

  it('is opened and parsed once, not again at every save, deletion and listing after it', async () => {
    const s = setup();
    const [a, b, c] = Array.from({ length: 3 }, newId);
    for (const id of [a, b]) await importChat(record(id, at), s.stores);
    const opens = countIndexOpens(s);
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, b].sort());
    const first = opens();
    expect(await saveChat(thread(c, [user('Hello')]), s.stores)).toEqual({ id: c });
    expect(await saveChat(thread(a, [user('Hello'), assistant('Hi!')]), s.stores)).toEqual({ id: a });
    await deleteChats([b], s.stores);
    // Both saves may fall in one millisecond, where the list orders by id: the set is what counts.
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, c].sort());
    expect(opens()).toBe(first);
    expect((await storedIndex(s)).ids).toEqual([c, a]);
  });

  it('is read again once another window wrote it, or once the key it was sealed under is gone', async () => {
    const s = setup();
    const [a, b] = Array.from({ length: 2 }, newId);
    for (const id of [a, b]) await importChat(record(id, at), s.stores);
    expect((await listChats(s.stores)).map((m) => m.id).sort()).toEqual([a, b].sort());
    await putStoredIndex(s, { v: 1, ids: [b], metas: { [b]: record(b, at).meta } });
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([b]);
    s.vault.rekey();
    expect(await listChats(s.stores)).toEqual([]);
  });

  it('stays as stored when a save fails to write it: the failed edit is not listed', async () => {
    const s = setup();
    const [a, b] = Array.from({ length: 2 }, newId);
    await saveChat(thread(a, [user('Hello')], { title: 'Before' }), s.stores);
    expect((await listChats(s.stores)).map((m) => m.title)).toEqual(['Before']);
    // The record and its recall copy are sealed; the index is not.
    s.vault.sealsLeft = 2;
    expect(await saveChat(thread(a, [user('Hello'), assistant('Hi')], { title: 'After' }), s.stores)).toEqual({
      error: 'write_failed',
    });
    s.vault.sealsLeft = 2;
    expect(await saveChat(thread(b, [user('Hello')]), s.stores)).toEqual({ error: 'write_failed' });
    s.vault.sealsLeft = null;
    expect((await listChats(s.stores)).map((m) => [m.id, m.title])).toEqual([[a, 'Before']]);
  });
});

describe('deleting', () => {
  it('deletes the files of a chat missing from the index and writes the index back unchanged', async () => {
    const s = setup();
    const kept = newId();
    const stray = newId();
    await saveChat(thread(kept, [user('Hello')]), s.stores);
    await importChat(record(stray, '2025-01-02T00:00:00.000Z'), s.stores);
    await deleteChats([stray], s.stores); // leaves no trace of it in the index
    await saveChats([record(stray, '2025-01-02T00:00:00.000Z')], s.stores);
    const conn = await openDb(s.factory, DATABASES.chats);
    const indexBlob = await s.vault.seal(
      JSON.stringify({ v: 1, ids: [kept], metas: {} }),
      chatFileLabel(chatIndexPath()),
    );
    await new Promise<void>((resolve) => {
      const tx = conn.transaction('files', 'readwrite');
      tx.objectStore('files').put(indexBlob, chatIndexPath());
      tx.oncomplete = () => resolve();
    });
    conn.close();
    await deleteChat(stray, {}, s.stores);
    const keys = (await rawEntries(s.factory, DATABASES.chats, 'files')).map(([k]) => k);
    expect(keys).not.toContain(chatRecordPath(stray));
    expect(keys).not.toContain(recallCopyPath(stray));
    expect((await listChats(s.stores)).map((m) => m.id)).toEqual([kept]);
  });

  it('takes the chat out of its project after the chat job, on the same storage chain', async () => {
    const s = setup();
    const projects = new ProjectStore({ stores: s.stores });
    s.stores.projects = projects;
    const id = newId();
    await saveChat(thread(id, [user('Hello')]), s.stores);
    const project = await projects.create({ name: 'Taxes 2025', mode: 'open_research' });
    if (project === 'failed') throw new Error('project not created');
    expect(await projects.move([id], project.id, { [id]: 'open_research' })).toBe(true);
    expect(projects.projectOf(id)).toBe(project.id);
    await deleteChat(id, {}, s.stores);
    expect(projects.projectOf(id)).toBeNull();
    expect(await listChats(s.stores)).toEqual([]);
  });

  it('closes its connection when an erase deletes the database', async () => {
    const s = setup();
    await saveChat(thread(newId(), [user('Hello')]), s.stores);
    const outcome = await new Promise<string>((resolve) => {
      const request = s.factory.deleteDatabase(DATABASES.chats);
      request.onsuccess = () => resolve('deleted');
      request.onblocked = () => resolve('blocked');
    });
    expect(outcome).toBe('deleted');
    expect(ERASE_DATABASE_NAMES).toEqual(expect.arrayContaining([DATABASES.chats, DATABASES.pictures]));
    // The next use opens a fresh database.
    expect(await listChats(s.stores)).toEqual([]);
  });
});

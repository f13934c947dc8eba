// The chat store: the chats the user keeps, on this device only, sealed with the vault key. One
// file per chat, an index of their list entries and, for kept Direct chats, a recall copy.
//
// Every operation runs as a storage job of localStorage (so an erase stops it) and, on the
// IndexedDB back end, under the Web Lock "orvane-chats" (so other windows wait). The facade turns
// every failure into its empty result; the screens never see an exception from here, except from
// `deleteChats`, which passes its failure on.
import {
  buildChatRecord,
  chatMetaOf,
  emptyChatIndex,
  normalizeChatRecord,
  parseChatIndex,
  parseIndexAddition,
  sortChatsNewestFirst,
  type ChatIndex,
  type ChatKind,
  type ChatMeta,
  type ChatRecord,
  type IndexAddition,
} from './chat_records';
import type { ConversationMode } from './record';
import type { ChatMessage, ThreadState } from './thread';
import type { ChatTallies, PlaceholderVault, ViewSettings } from '../kloak/index';
import type { BrowserStores } from '../store/browser_stores';
import {
  chatDirectoryPath,
  chatIndexPath,
  chatRecordPath,
  chatRecordPrefix,
  deleteIfPresent,
  importStatePath,
  indexAdditionPath,
  indexAdditionsPath,
  recallCopyPath,
  recallDirectoryPath,
  temporaryPath,
  writeAtomically,
  type ChatFiles,
} from './chat_files';
import {
  RECALL_DOCUMENT_LIMIT,
  buildRecallDocument,
  isRecallEligible,
  parseRecallDocument,
  recallMessages,
  recallTime,
  type RecallItem,
} from './chat_recall';
import { IndexedDbChatFiles, listChatFileKeys } from './indexeddb_chat_files';
import { LegacyChatFiles, readLegacySnapshot } from './legacy_chat_files';
import { timeSlices, type Slices } from '../lib/next_task';
import { secureRemove } from '../store/secure_remove';
import { storageEpochNow, storageOpenSince, withStorageEpoch } from '../store/storage_epoch';
import { DATABASES, STORAGE_KEYS } from '../store/storage_keys';
import { wellFormedJson } from '../store/well_formed_json';

export const CHAT_LOCK = DATABASES.chats;

export interface ChatLocks {
  request<T>(name: string, options: { mode: 'exclusive' }, job: () => Promise<T>): Promise<T>;
}

/** What the store asks of the picture store when a chat record is written. */
export type PrepareRecord = (recordText: string) => Promise<string>;

export interface ChatStores extends BrowserStores {
  /** The browser's IndexedDB, or null when it has none (the legacy back end is used). */
  chats: IDBFactory | null;
  /** The Web Locks API; without it jobs run directly. */
  locks?: ChatLocks | null;
  /** Moves inline pictures out of a chat record before it is sealed. */
  prepareRecord?: PrepareRecord | null;
  /** The project store, told when a chat is deleted. */
  projects?: { forgetChat(chatId: string): Promise<unknown> } | null;
  /** The document review's follow-ups of a chat, forgotten when it is deleted. */
  followUps?: { forget(chatId: string): Promise<unknown> } | null;
  /** Device sync's synced copies and its save observer, filled in while sync is installed. */
  synced?: ChatSyncLink | null;
  /** The chats' privacy tallies: a kept record carries its chat's, an opened one gives it back. */
  tallies?: Pick<ChatTallies, 'get' | 'restore'> | null;
}

// ---- Sync hooks ------------------------------------------------------------------------------

export interface SyncedChatOverlay {
  has(id: string): boolean;
  ids(): string[];
  load(id: string): Promise<ChatRecord | null | undefined> | ChatRecord | null | undefined;
  save(record: ChatRecord): Promise<boolean | void> | boolean | void;
  remove(id: string): Promise<unknown> | unknown;
}

export interface ChatSaveObserver {
  saved(id: string): void;
  deleted(id: string): void;
}

/** The slots device sync fills: the chats held only as synced copies, and who hears a save. */
export interface ChatSyncLink {
  overlay: SyncedChatOverlay | null;
  observer: ChatSaveObserver | null;
}

export function emptyChatSyncLink(): ChatSyncLink {
  return { overlay: null, observer: null };
}

function tell(stores: ChatStores, call: (o: ChatSaveObserver) => void): void {
  try {
    const observer = stores.synced?.observer;
    if (observer) call(observer);
  } catch {
    // The observer's failures are its own.
  }
}

function overlayHas(stores: ChatStores, id: string): boolean {
  try {
    return stores.synced?.overlay?.has(id) === true;
  } catch {
    return false;
  }
}

async function overlayRecords(stores: ChatStores, skip: ReadonlySet<string>): Promise<ChatRecord[]> {
  const overlay = stores.synced?.overlay;
  if (!overlay) return [];
  let ids: string[];
  try {
    ids = overlay.ids();
  } catch {
    return [];
  }
  const records: ChatRecord[] = [];
  for (const id of ids) {
    if (skip.has(id)) continue;
    try {
      const record = normalizeChatRecord(await overlay.load(id));
      if (record) records.push(record);
    } catch {
      // An unreadable synced copy is absent.
    }
  }
  return records;
}

// ---- The job frame ---------------------------------------------------------------------------

const backendCheckCache = new WeakMap<IDBFactory, Promise<boolean>>();

// Checked once per page: a browser whose IndexedDB cannot list keys keeps the legacy back end.
function indexedDbUsable(factory: IDBFactory): Promise<boolean> {
  let check = backendCheckCache.get(factory);
  if (!check) {
    check = listChatFileKeys(factory, chatRecordPrefix()).then(
      () => true,
      () => false,
    );
    backendCheckCache.set(factory, check);
  }
  return check;
}

function underLock<T>(stores: ChatStores, job: () => Promise<T>): Promise<T> {
  const locks = stores.locks;
  if (!locks) return job();
  return locks.request(CHAT_LOCK, { mode: 'exclusive' }, job);
}

/** Runs a job on the chat files; rejects (SealUnavailableError) once an erase has begun. */
export function withChatFiles<T>(stores: ChatStores, job: (files: ChatFiles) => Promise<T>): Promise<T> {
  const noted = storageEpochNow(stores.local);
  const stillOpen = () => storageOpenSince(stores.local, noted);
  return withStorageEpoch(stores.local, async () => {
    const factory = stores.chats;
    if (factory && (await indexedDbUsable(factory))) {
      return underLock(stores, async () => {
        const files = new IndexedDbChatFiles({
          factory,
          seal: stores.seal,
          stillOpen,
          prepareRecord: stores.prepareRecord ?? undefined,
        });
        await migrateLegacyChats(files, stores, stillOpen).catch(() => undefined);
        return job(files);
      });
    }
    return job(new LegacyChatFiles(stores, await readLegacySnapshot(stores, stillOpen), stillOpen));
  });
}

// ---- Files of one chat -----------------------------------------------------------------------

async function readJson(files: ChatFiles, path: string): Promise<unknown> {
  try {
    return JSON.parse(await files.readAsStringAsync(path));
  } catch {
    return undefined;
  }
}

/**
 * The index as one job reads and edits it. Membership is a set and new ids wait in `added`, so
 * every edit costs the same at any number of chats; the list of ids is rebuilt once, when the
 * index is written.
 */
type IndexEdit = {
  read: ChatIndex;
  /** The entries this job put in (undefined: taken out), over those read. */
  changed: Map<string, ChatMeta | undefined>;
  listed: Set<string>;
  /** Ids put in by this job, oldest first; each goes in front of the ids before it. */
  added: string[];
  /** The index additions read into this edit, removed once the index holding them is written. */
  additions: string[];
};

// The read index may be the one the back end keeps: an edit leaves it as it is until it is written.
function editOf(index: ChatIndex): IndexEdit {
  return { read: index, changed: new Map(), listed: new Set(index.ids), added: [], additions: [] };
}

function metaOf(edit: IndexEdit, id: string): ChatMeta | undefined {
  return edit.changed.has(id) ? edit.changed.get(id) : edit.read.metas[id];
}

/** The listed ids, newest first as inserted; the page gets its turn between slices. */
async function indexIds(edit: IndexEdit, slices: Slices): Promise<string[]> {
  if (edit.added.length === 0 && edit.listed.size === edit.read.ids.length) return edit.read.ids;
  const ids: string[] = [];
  const placed = new Set<string>();
  const place = (id: string) => {
    if (!edit.listed.has(id) || placed.has(id)) return;
    placed.add(id);
    ids.push(id);
  };
  for (let i = edit.added.length - 1; i >= 0; i -= 1) {
    if (slices.due()) await slices.next();
    place(edit.added[i]);
  }
  for (const id of edit.read.ids) {
    if (slices.due()) await slices.next();
    place(id);
  }
  return ids;
}

// ---- Index additions --------------------------------------------------------------------------
//
// An import batch lists its chats without reading or writing the whole index: their entries go
// to a small file of their own, which every index read takes in after the index, as if the batch
// had been written into it, and the next index write merges and removes. (Reading and writing
// the whole index per batch made every batch cost as much as all the chats kept.)

async function additionNames(files: ChatFiles): Promise<string[]> {
  try {
    return (await files.readDirectoryAsync(indexAdditionsPath())).filter((name) => name.endsWith('.enc')).sort();
  } catch {
    return [];
  }
}

async function storedRecordIds(files: ChatFiles): Promise<Set<string>> {
  const slices = timeSlices();
  const ids = new Set<string>();
  for (const name of await files.readDirectoryAsync(chatDirectoryPath())) {
    if (slices.due()) await slices.next();
    if (name.endsWith('.enc')) ids.add(name.slice(0, -'.enc'.length));
  }
  return ids;
}

// An entry left behind by a write that merged it and removed its chat is not listed again.
async function takeInAdditions(files: ChatFiles, edit: IndexEdit): Promise<void> {
  const names = await additionNames(files);
  if (names.length === 0) return;
  let stored: Set<string> | undefined;
  for (const name of names) {
    const path = indexAdditionPath(name);
    const metas = parseIndexAddition(await readJson(files, path));
    // One that does not open now (a locked vault) stays for a later read.
    if (!metas) continue;
    edit.additions.push(path);
    for (const meta of metas) {
      if (!edit.listed.has(meta.id) && !(stored ??= await storedRecordIds(files)).has(meta.id)) continue;
      putInIndex(edit, meta);
    }
  }
}

// Names sort in the order written: one past the last addition still there.
async function writeAddition(files: ChatFiles, metas: ChatMeta[]): Promise<void> {
  const last = (await additionNames(files)).at(-1);
  const next = last ? Number.parseInt(last, 10) + 1 : 0;
  const name = String(Number.isSafeInteger(next) ? next : 0).padStart(12, '0');
  const addition: IndexAddition = { v: 1, metas };
  await files.makeDirectoryAsync(indexAdditionsPath());
  await writeAtomically(files, indexAdditionPath(name), wellFormedJson(addition));
}

// The index of tens of thousands of chats is megabytes: parsing it and checking its entries leave
// the page its turn between slices of their work. A back end that keeps the parsed index reads
// it again only when another window has written it since.
async function parseIndexText(text: string, slices: Slices): Promise<ChatIndex | undefined> {
  if (slices.due()) await slices.next();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (slices.due()) await slices.next();
  return parseChatIndex(value, slices);
}

async function readStoredIndex(files: ChatFiles, slices: Slices): Promise<ChatIndex | undefined> {
  try {
    const parse = (text: string) => parseIndexText(text, slices);
    if (files.readParsedAsync) return await files.readParsedAsync(chatIndexPath(), parse);
    return await parse(await files.readAsStringAsync(chatIndexPath()));
  } catch {
    return undefined;
  }
}

export async function readIndex(files: ChatFiles): Promise<IndexEdit> {
  const edit = editOf((await readStoredIndex(files, timeSlices())) ?? emptyChatIndex());
  await takeInAdditions(files, edit);
  return edit;
}

// An entry's JSON, made once per entry: an index write rewrites only the texts of changed ones.
// Entries are never edited in place (a listing hands them out to be read): a change puts a new
// one in the index.
const metaTexts = new WeakMap<ChatMeta, string>();

function metaJson(meta: ChatMeta): string {
  let text = metaTexts.get(meta);
  if (text === undefined) {
    text = wellFormedJson(meta);
    metaTexts.set(meta, text);
  }
  return text;
}

/** The index's text: the JSON of `{ v, ids, metas }` with only listed metas, texts well formed. */
async function indexText(
  ids: readonly string[],
  metaOfId: (id: string) => ChatMeta | undefined,
  slices: Slices,
): Promise<string> {
  // Each slice's entries are joined and added to the text made so far, which the engine puts
  // together only once, when the text is sealed: no one step copies the whole index twice.
  let idsText = '';
  let metasText = '';
  let quoted: string[] = [];
  let entries: string[] = [];
  const addSlice = () => {
    if (quoted.length > 0) idsText += (idsText === '' ? '' : ',') + quoted.join(',');
    if (entries.length > 0) metasText += (metasText === '' ? '' : ',') + entries.join(',');
    quoted = [];
    entries = [];
  };
  for (const id of ids) {
    if (slices.due()) {
      addSlice();
      await slices.next();
    }
    const idJson = JSON.stringify(id);
    quoted.push(idJson);
    const meta = metaOfId(id);
    if (meta) entries.push(`${idJson}:${metaJson(meta)}`);
  }
  addSlice();
  const text = `{"v":1,"ids":[${idsText}],"metas":{${metasText}}}`;
  // Sealing the text is a task of its own.
  if (slices.due()) await slices.next();
  return text;
}

/** Writes the edit; the edit is done then (the back end may keep its parts as the index read next). */
async function writeIndex(files: ChatFiles, edit: IndexEdit, listed?: string[]): Promise<void> {
  const slices = timeSlices();
  const ids = listed ?? (await indexIds(edit, slices));
  await writeAtomically(files, chatIndexPath(), await indexText(ids, (id) => metaOf(edit, id), slices));
  // Written: the entries read become the ones stored, changed in place rather than copied.
  const metas = edit.read.metas;
  for (const [id, meta] of edit.changed) {
    if (meta) metas[id] = meta;
    else delete metas[id];
  }
  edit.changed.clear();
  await files.keepParsed?.(chatIndexPath(), { v: 1, ids, metas } satisfies ChatIndex);
  for (const path of edit.additions) await deleteIfPresent(files, path);
  edit.additions = [];
}

async function readRecord(files: ChatFiles, id: string): Promise<ChatRecord | undefined> {
  const record = normalizeChatRecord(await readJson(files, chatRecordPath(id)));
  return record && record.meta.id === id ? record : undefined;
}

async function writeRecord(files: ChatFiles, record: ChatRecord): Promise<void> {
  const id = record.meta.id;
  await files.makeDirectoryAsync(chatDirectoryPath());
  await writeAtomically(files, chatRecordPath(id), wellFormedJson(record));
  if (isRecallEligible(record.meta)) {
    await files.makeDirectoryAsync(recallDirectoryPath());
    await writeAtomically(files, recallCopyPath(id), wellFormedJson(buildRecallDocument(record)));
  } else {
    await deleteIfPresent(files, recallCopyPath(id));
  }
}

// A new chat goes first; a listed one keeps its place.
function putInIndex(edit: IndexEdit, meta: ChatMeta): void {
  if (!edit.listed.has(meta.id)) {
    edit.listed.add(meta.id);
    edit.added.push(meta.id);
  }
  edit.changed.set(meta.id, meta);
}

async function deleteFilesOf(files: ChatFiles, id: string): Promise<void> {
  await deleteIfPresent(files, chatRecordPath(id));
  await deleteIfPresent(files, temporaryPath(chatRecordPath(id)));
  await deleteIfPresent(files, recallCopyPath(id));
}

function dropFromIndex(edit: IndexEdit, id: string): void {
  edit.listed.delete(id);
  edit.changed.set(id, undefined);
}

async function localMetas(files: ChatFiles): Promise<ChatMeta[]> {
  const index = await readIndex(files);
  const slices = timeSlices();
  const ids = await indexIds(index, slices);
  const metas: ChatMeta[] = [];
  let rebuilt = false;
  for (const id of ids) {
    if (slices.due()) await slices.next();
    const known = metaOf(index, id);
    if (known) {
      metas.push(known);
      continue;
    }
    const record = await readRecord(files, id);
    if (!record) continue;
    const meta = chatMetaOf(record);
    index.changed.set(id, meta);
    metas.push(meta);
    rebuilt = true;
  }
  // The first listing after an import merges its additions into the index.
  if (rebuilt || index.additions.length > 0) await writeIndex(files, index, ids).catch(() => undefined);
  return sortChatsNewestFirst(metas);
}

// ---- Migration from the legacy snapshot ------------------------------------------------------

async function storedUpdatedAt(files: ChatFiles, index: IndexEdit, id: string): Promise<string | undefined> {
  return metaOf(index, id)?.updatedAt ?? (await readRecord(files, id))?.meta.updatedAt;
}

/** Moves the legacy snapshot's chats into the database; the snapshot goes only once all landed. */
export async function migrateLegacyChats(
  files: ChatFiles,
  stores: ChatStores,
  stillOpen: () => boolean,
): Promise<void> {
  if (stores.local.getItem(STORAGE_KEYS.bookmarksFs) === null) return;
  const read = await readLegacySnapshot(stores, stillOpen);
  // A snapshot that did not open still holds the chats: it stays for a later attempt.
  if (read.state !== 'opened') return;
  const candidates: ChatRecord[] = [];
  for (const [path, text] of Object.entries(read.snapshot.files)) {
    if (!path.startsWith(chatRecordPrefix()) || !path.endsWith('.enc')) continue;
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch {
      continue;
    }
    const record = normalizeChatRecord(value);
    if (record && path === chatRecordPath(record.meta.id)) candidates.push(record);
  }
  const index = await readIndex(files);
  const stored = new Set(
    (await files.readDirectoryAsync(chatDirectoryPath())).map((name) => name.replace(/\.enc$/, '')),
  );
  const newer: ChatRecord[] = [];
  const unlisted: ChatMeta[] = [];
  for (const record of candidates) {
    const id = record.meta.id;
    if (!stored.has(id) && !index.listed.has(id)) {
      newer.push(record);
      continue;
    }
    const storedAt = Date.parse((await storedUpdatedAt(files, index, id)) ?? '');
    if (Number.isNaN(storedAt) || Date.parse(record.meta.updatedAt) > storedAt) {
      newer.push(record);
      continue;
    }
    // A record that landed in an earlier attempt whose index write failed: list the stored one.
    const kept = index.listed.has(id) ? undefined : await readRecord(files, id);
    if (kept) unlisted.push(chatMetaOf(kept));
  }
  let { failed } = await writeChats(files, newer);
  if (failed === 0 && unlisted.length > 0) {
    try {
      const current = await readIndex(files);
      for (const meta of unlisted) putInIndex(current, meta);
      await writeIndex(files, current);
    } catch {
      failed = unlisted.length;
    }
  }
  if (failed === 0 && stillOpen()) secureRemove(stores.local, STORAGE_KEYS.bookmarksFs);
}

// ---- The facade ------------------------------------------------------------------------------

export type ChatThread = {
  id: string;
  title: string;
  createdAt: string | number;
  vault: PlaceholderVault;
  settings: ViewSettings;
  state: ThreadState;
  conversationMode?: ConversationMode;
  kind?: ChatKind;
  unread?: boolean;
  favorite?: boolean;
};

export type SaveChatResult = { id: string } | { error: 'invalid' | 'write_failed' };

const isoOf = (time: string | number): string => (typeof time === 'number' ? new Date(time).toISOString() : time);

// A history gained something when it is not empty and is longer, or ends differently.
function historyGained(before: readonly ChatMessage[] | undefined, after: readonly ChatMessage[]): boolean {
  if (after.length === 0) return false;
  if (!before || before.length === 0) return true;
  if (before.length !== after.length) return after.length > before.length;
  const a = before[before.length - 1];
  const b = after[after.length - 1];
  return a.role !== b.role || a.content !== b.content;
}

function recordOfThread(stores: ChatStores, thread: ChatThread, updatedAt: string, carried: Partial<ChatMeta> = {}) {
  return buildChatRecord({
    id: thread.id,
    title: thread.title,
    createdAt: isoOf(thread.createdAt),
    updatedAt,
    vault: thread.vault,
    settings: thread.settings,
    state: thread.state,
    conversationMode: thread.conversationMode,
    kind: thread.kind,
    unread: thread.unread,
    favorite: thread.favorite,
    report: stores.tallies?.get(thread.vault.conversationId),
    ...carried,
  });
}

/** Keeps a thread. A failure leaves the chat open and unsaved; the next save tries again. */
export async function saveChat(thread: ChatThread, stores: ChatStores): Promise<SaveChatResult> {
  const overlay = stores.synced?.overlay;
  if (overlay && overlayHas(stores, thread.id)) {
    const record = recordOfThread(stores, thread, new Date().toISOString());
    if (!record) return { error: 'invalid' };
    try {
      if ((await overlay.save(record)) === false) return { error: 'write_failed' };
    } catch {
      return { error: 'write_failed' };
    }
    tell(stores, (o) => o.saved(thread.id));
    return { id: thread.id };
  }
  let result: SaveChatResult;
  try {
    result = await withChatFiles(stores, async (files): Promise<SaveChatResult> => {
      const now = new Date().toISOString();
      const index = await readIndex(files);
      const old = await readRecord(files, thread.id);
      const gained = historyGained(old?.snapshot.displayHistory, thread.state.displayHistory);
      // A chat whose history grew is the user's own now: a newer import adds beside it, removing
      // the import keeps it, and it reaches linked devices. One only opened stays untouched.
      const record = recordOfThread(stores, thread, now, {
        lastMessageAt: gained ? now : old?.meta.lastMessageAt,
        source: old?.meta.source,
        importBatch: old?.meta.importBatch,
        useForMemory: old?.meta.useForMemory,
        localOnly: gained ? undefined : old?.meta.localOnly,
      });
      if (!record) return { error: 'invalid' };
      await writeRecord(files, record);
      putInIndex(index, chatMetaOf(record));
      await writeIndex(files, index);
      return { id: record.meta.id };
    });
  } catch {
    return { error: 'write_failed' };
  }
  if ('id' in result) tell(stores, (o) => o.saved(result.id));
  return result;
}

async function writeChats(
  files: ChatFiles,
  records: readonly unknown[],
): Promise<{ written: string[]; failed: number }> {
  if (records.length === 0) return { written: [], failed: 0 };
  let index: IndexEdit;
  try {
    index = await readIndex(files);
  } catch {
    return { written: [], failed: records.length };
  }
  const { written, metas, failed } = await writeRecords(files, records);
  if (written.length === 0) return { written, failed };
  for (const meta of metas) putInIndex(index, meta);
  try {
    await writeIndex(files, index);
  } catch {
    return { written: [], failed: records.length };
  }
  return { written, failed };
}

// Each readable record written in turn; one that is invalid or fails to write is counted.
async function writeRecords(
  files: ChatFiles,
  records: readonly unknown[],
): Promise<{ written: string[]; metas: ChatMeta[]; failed: number }> {
  const written: string[] = [];
  const metas: ChatMeta[] = [];
  let failed = 0;
  for (const value of records) {
    const record = normalizeChatRecord(value);
    if (!record) {
      failed += 1;
      continue;
    }
    try {
      await writeRecord(files, record);
      metas.push(chatMetaOf(record));
      written.push(record.meta.id);
    } catch {
      failed += 1;
    }
  }
  return { written, metas, failed };
}

// The records, then one index addition listing them: a batch costs what its chats cost, at any
// number of chats kept.
async function addChats(files: ChatFiles, records: readonly unknown[]): Promise<{ written: string[]; failed: number }> {
  const { written, metas, failed } = await writeRecords(files, records);
  if (written.length === 0) return { written, failed };
  try {
    await writeAddition(files, metas);
  } catch {
    return { written: [], failed: records.length };
  }
  return { written, failed };
}

/** Writes a batch of records (the chat-history import), listed through one index addition. */
export async function saveChats(
  records: readonly unknown[],
  stores: ChatStores,
): Promise<{ written: string[]; failed: number }> {
  try {
    return await withChatFiles(stores, (files) => addChats(files, records));
  } catch {
    return { written: [], failed: records.length };
  }
}

/** Writes one record as it is (device sync); true when it was written. */
export async function importChat(value: unknown, stores: ChatStores): Promise<boolean> {
  const record = normalizeChatRecord(value);
  if (!record) return false;
  try {
    return await withChatFiles(stores, async (files) => {
      const index = await readIndex(files);
      await writeRecord(files, record);
      putInIndex(index, chatMetaOf(record));
      await writeIndex(files, index);
      return true;
    });
  } catch {
    return false;
  }
}

export async function markChatRead(id: string, stores: ChatStores): Promise<boolean> {
  try {
    return await withChatFiles(stores, async (files) => {
      const record = await readRecord(files, id);
      if (!record) return false;
      if (!record.meta.unread) return true;
      const { unread: _unread, ...rest } = record.meta;
      const updated: ChatRecord = { ...record, meta: { ...rest, updatedAt: new Date().toISOString() } };
      const index = await readIndex(files);
      await writeRecord(files, updated);
      putInIndex(index, chatMetaOf(updated));
      await writeIndex(files, index);
      return true;
    });
  } catch {
    return false;
  }
}

// The project step queues on the storage chain itself, so it runs after the chat job, never
// inside it: a job waiting for a job behind it would wait for ever.
async function forgetInProject(stores: ChatStores, id: string): Promise<void> {
  try {
    await stores.projects?.forgetChat(id);
  } catch {
    // The membership goes with the next project write at the latest.
  }
}

export async function deleteChat(id: string, options: { quiet?: boolean }, stores: ChatStores): Promise<void> {
  await deleteEach([id], options, stores);
}

/** Deletes chats in the order given, each as `deleteChat` does, with one index write for all. */
export async function deleteChatSelection(ids: readonly string[], stores: ChatStores): Promise<void> {
  await deleteEach(ids, {}, stores);
}

async function deleteEach(ids: readonly string[], options: { quiet?: boolean }, stores: ChatStores): Promise<void> {
  if (!options.quiet) {
    for (const id of ids) {
      try {
        await stores.synced?.overlay?.remove(id);
      } catch {
        // A synced copy that cannot be removed is removed by sync itself.
      }
      tell(stores, (o) => o.deleted(id));
    }
  }
  try {
    await withChatFiles(stores, async (files) => {
      const index = await readIndex(files);
      for (const id of ids) {
        await deleteFilesOf(files, id);
        dropFromIndex(index, id);
      }
      await writeIndex(files, index).catch(() => undefined);
    });
  } catch {
    // Deleting is best effort; the list is refreshed in any case.
  }
  for (const id of ids) {
    try {
      await stores.followUps?.forget(id);
    } catch {
      // Nothing more to do.
    }
    await forgetInProject(stores, id);
  }
}

/** Deletes the files of several chats with one index write; a failure is passed on. */
export async function deleteChats(ids: readonly string[], stores: ChatStores): Promise<void> {
  await withChatFiles(stores, async (files) => {
    const index = await readIndex(files);
    for (const id of ids) {
      await deleteFilesOf(files, id);
      dropFromIndex(index, id);
    }
    await writeIndex(files, index);
  });
  for (const id of ids) await forgetInProject(stores, id);
}

export async function loadChat(
  id: string,
  options: { skipOverlay?: boolean },
  stores: ChatStores,
): Promise<ChatRecord | null> {
  let record: ChatRecord | undefined;
  try {
    record = await withChatFiles(stores, (files) => readRecord(files, id));
  } catch {
    record = undefined;
  }
  if (record) return record;
  const overlay = stores.synced?.overlay;
  if (options.skipOverlay || !overlay) return null;
  try {
    return normalizeChatRecord(await overlay.load(id)) ?? null;
  } catch {
    return null;
  }
}

/** The kept chats and the synced-only ones, newest first. */
export async function listChats(stores: ChatStores): Promise<ChatMeta[]> {
  let local: ChatMeta[];
  try {
    local = await withChatFiles(stores, localMetas);
  } catch {
    local = [];
  }
  if (!stores.synced?.overlay) return local;
  const known = new Set(local.map((m) => m.id));
  const synced = (await overlayRecords(stores, known)).map(chatMetaOf);
  return synced.length === 0 ? local : sortChatsNewestFirst([...local, ...synced]);
}

export async function readImportState(stores: ChatStores): Promise<unknown> {
  try {
    return (await withChatFiles(stores, (files) => readJson(files, importStatePath()))) ?? null;
  } catch {
    return null;
  }
}

export async function writeImportState(state: unknown, stores: ChatStores): Promise<boolean> {
  try {
    await withChatFiles(stores, (files) => files.writeAsStringAsync(importStatePath(), wellFormedJson(state)));
    return true;
  } catch {
    return false;
  }
}

async function localRecall(files: ChatFiles, excludeId: string | undefined): Promise<RecallItem[]> {
  const eligible = (await localMetas(files))
    .filter((meta) => meta.id !== excludeId && isRecallEligible(meta))
    .sort((a, b) => (recallTime(b) ?? 0) - (recallTime(a) ?? 0))
    .slice(0, RECALL_DOCUMENT_LIMIT);
  const items: RecallItem[] = [];
  for (const meta of eligible) {
    let copy = parseRecallDocument(await readJson(files, recallCopyPath(meta.id)), meta.id);
    if (!copy) {
      const record = await readRecord(files, meta.id);
      if (!record || !isRecallEligible(record.meta)) continue;
      copy = buildRecallDocument(record);
      await writeAtomically(files, recallCopyPath(meta.id), wellFormedJson(copy)).catch(() => undefined);
    }
    const item: RecallItem = {
      id: meta.id,
      kind: 'chat',
      conversationMode: 'open_research',
      title: meta.title,
      messages: copy.messages,
    };
    const savedAt = recallTime(meta);
    if (savedAt !== undefined) item.savedAt = savedAt;
    if (meta.source) item.imported = true;
    items.push(item);
  }
  return items;
}

/** What recall may draw on: kept and synced Direct chats, newest first, at most 500. */
export async function recallDocuments(excludeId: string | undefined, stores: ChatStores): Promise<RecallItem[]> {
  let local: RecallItem[] = [];
  let localIds = new Set<string>();
  try {
    const found = await withChatFiles(stores, async (files) => ({
      items: await localRecall(files, excludeId),
      ids: (await readIndex(files)).listed,
    }));
    local = found.items;
    localIds = found.ids;
  } catch {
    local = [];
  }
  const skip = new Set([...localIds, ...local.map((item) => item.id), ...(excludeId ? [excludeId] : [])]);
  const synced: RecallItem[] = (await overlayRecords(stores, skip))
    .filter((r) => r.meta.conversationMode === 'open_research' && r.meta.kind !== 'deep_review')
    .map((r) => {
      const item: RecallItem = {
        id: r.meta.id,
        kind: 'chat',
        conversationMode: 'open_research',
        title: r.meta.title,
        messages: recallMessages(r.snapshot.displayHistory),
      };
      const savedAt = Date.parse(r.meta.updatedAt) || Date.parse(r.meta.createdAt);
      if (!Number.isNaN(savedAt)) item.savedAt = savedAt;
      return item;
    });
  return [...local, ...synced].sort((a, b) => (b.savedAt ?? 0) - (a.savedAt ?? 0)).slice(0, RECALL_DOCUMENT_LIMIT);
}

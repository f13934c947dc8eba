// The one reminders store of the page: the snapshot sealed in IndexedDB, re-read inside every
// write so that two windows do not overwrite each other, and a change channel that makes the
// other windows read again.
import { wellFormedJson } from '../store/well_formed_json';
import { openObjectStoreDatabase } from '../store/indexeddb_open';
import { isSealedBlob, type LocalSeal } from '../store/local_seal';
import { withStorageEpoch } from '../store/storage_epoch';
import { DATABASES } from '../store/storage_keys';
import { emptySnapshot, normaliseForWrite, normaliseOnRead, type RemindersSnapshot } from './reminders_snapshot';

export const REMINDERS_LABEL = 'orvane.reminders.v1';
const DB_VERSION = 1;
const STORE_NAME = 'files';
const SNAPSHOT_KEY = 'snapshot';
const CHANNEL_NAME = 'orvane-reminders';

// What a read found: nothing stored, a snapshot, or a stored value that could not be had. The
// last must never be replaced by a write, or a passing failure would wipe every reminder.
export type StoredRead =
  { kind: 'absent' } | { kind: 'read'; snapshot: RemindersSnapshot } | { kind: 'unreadable'; reason: string };

export interface SnapshotKeyValue {
  get(): Promise<unknown>;
  put(value: string): Promise<void>;
  /** False when the database is known not to exist; undefined when that cannot be told. */
  exists(): Promise<boolean | undefined>;
}

export interface ChangeChannel {
  post(message: string): void;
  listen(onMessage: (message: unknown) => void): void;
}

export interface RemindersStore {
  load(): Promise<RemindersSnapshot>;
  current(): RemindersSnapshot | undefined;
  /** Whether the snapshot in memory is what is stored (false after a read that failed). */
  trusted(): boolean;
  subscribe(listener: (snapshot: RemindersSnapshot) => void): () => void;
  reload(): Promise<RemindersSnapshot>;
  update(change: (snapshot: RemindersSnapshot) => RemindersSnapshot): Promise<boolean>;
}

export type StoreDeps = {
  keyValue: SnapshotKeyValue | null;
  seal: LocalSeal;
  owner: Storage;
  channel: ChangeChannel | null;
  now?: () => Date;
};

function requestDone<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error('IndexedDB request failed'));
  });
}

/** The snapshot's key in the "orvane-reminders" database, over one shared connection. */
export function indexedDbKeyValue(factory: IDBFactory): SnapshotKeyValue {
  let connection: Promise<IDBDatabase> | null = null;
  const forget = () => {
    connection = null;
  };
  const db = () => {
    connection ??= openObjectStoreDatabase(factory, DATABASES.reminders, DB_VERSION, { name: STORE_NAME }, forget);
    connection.catch(forget);
    return connection;
  };
  const transact = async <T>(mode: IDBTransactionMode, job: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> => {
    const open = await db();
    let tx: IDBTransaction;
    try {
      tx = open.transaction(STORE_NAME, mode);
    } catch {
      forget();
      throw new Error('IndexedDB transaction failed');
    }
    const result = requestDone(job(tx.objectStore(STORE_NAME)));
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(new Error('IndexedDB transaction failed'));
      tx.onabort = () => reject(new Error('IndexedDB transaction aborted'));
    });
    return result;
  };
  return {
    get: () => transact('readonly', (s) => s.get(SNAPSHOT_KEY)),
    put: async (value) => {
      await transact('readwrite', (s) => s.put(value, SNAPSHOT_KEY));
    },
    async exists() {
      if (connection || typeof factory.databases !== 'function') return undefined;
      try {
        const listed = await factory.databases();
        return listed.some((d) => d.name === DATABASES.reminders);
      } catch {
        return undefined;
      }
    },
  };
}

export async function readStoredSnapshot(keyValue: SnapshotKeyValue, seal: LocalSeal): Promise<StoredRead> {
  if ((await keyValue.exists()) === false) return { kind: 'absent' };
  let stored: unknown;
  try {
    stored = await keyValue.get();
  } catch (error) {
    return { kind: 'unreadable', reason: error instanceof Error ? error.message : 'IndexedDB request failed' };
  }
  if (stored === undefined) return { kind: 'absent' };
  if (!isSealedBlob(stored)) return { kind: 'unreadable', reason: 'not sealed' };
  let plain: string;
  try {
    plain = await seal.open(stored, REMINDERS_LABEL);
  } catch {
    return { kind: 'unreadable', reason: 'not opened' };
  }
  try {
    return { kind: 'read', snapshot: normaliseOnRead(JSON.parse(plain)) };
  } catch {
    return { kind: 'unreadable', reason: 'not JSON' };
  }
}

export function createRemindersStore(deps: StoreDeps): RemindersStore {
  const now = deps.now ?? (() => new Date());
  const listeners = new Set<(snapshot: RemindersSnapshot) => void>();
  let snapshot: RemindersSnapshot | undefined;
  let trusted = false;
  let loading: Promise<void> | undefined;
  // Counts the snapshots kept, so that a load does not overwrite one set meanwhile.
  let generation = 0;

  const keep = (next: RemindersSnapshot, isTrusted: boolean) => {
    snapshot = next;
    trusted = isTrusted;
    generation += 1;
    for (const listener of [...listeners]) listener(next);
  };

  // A read as a snapshot to show: an unreadable value shows as nothing, and is not trusted.
  const readForShow = async (): Promise<{ snapshot: RemindersSnapshot; trusted: boolean }> => {
    if (!deps.keyValue) return { snapshot: snapshot ?? emptySnapshot(), trusted: true };
    const read = await readStoredSnapshot(deps.keyValue, deps.seal);
    if (read.kind === 'read') return { snapshot: read.snapshot, trusted: true };
    if (read.kind === 'absent') return { snapshot: emptySnapshot(), trusted: true };
    return { snapshot: emptySnapshot(), trusted: false };
  };

  const store: RemindersStore = {
    load() {
      loading ??= (async () => {
        const seen = generation;
        const failed = () => ({ snapshot: emptySnapshot(), trusted: false });
        const result = await withStorageEpoch(deps.owner, readForShow, failed).catch(failed);
        if (generation === seen) keep(result.snapshot, result.trusted);
      })();
      return loading.then(() => snapshot ?? emptySnapshot());
    },
    current: () => snapshot,
    trusted: () => trusted,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async reload() {
      const fallback = () => ({ snapshot: snapshot ?? emptySnapshot(), trusted });
      const result = await withStorageEpoch(deps.owner, readForShow, fallback).catch(fallback);
      // A failed re-read keeps what is shown rather than blanking the list.
      if (result.trusted || !snapshot) keep(result.snapshot, result.trusted);
      return snapshot ?? result.snapshot;
    },
    async update(change) {
      await store.load();
      return withStorageEpoch(
        deps.owner,
        async () => {
          let base: RemindersSnapshot;
          if (!deps.keyValue) base = snapshot ?? emptySnapshot();
          else {
            const read = await readStoredSnapshot(deps.keyValue, deps.seal);
            if (read.kind === 'unreadable') return false;
            base = read.kind === 'read' ? read.snapshot : emptySnapshot();
          }
          const next = normaliseForWrite(change(base), now());
          if (deps.keyValue) {
            try {
              const blob = await deps.seal.seal(wellFormedJson(next), REMINDERS_LABEL);
              await deps.keyValue.put(blob);
            } catch {
              return false;
            }
          }
          keep(next, true);
          try {
            deps.channel?.post('changed');
          } catch {
            // Another window then learns of the change at its next read.
          }
          return true;
        },
        () => false,
      ).catch(() => false);
    },
  };
  deps.channel?.listen((message) => {
    if (message === 'changed') void store.reload();
  });
  return store;
}

/** The page's change channel, or none when BroadcastChannel is missing or refused. */
export function broadcastChannel(name = CHANNEL_NAME): ChangeChannel | null {
  try {
    if (typeof BroadcastChannel !== 'function') return null;
    const channel = new BroadcastChannel(name);
    return {
      post: (message) => channel.postMessage(message),
      listen: (onMessage) => {
        channel.onmessage = (event: MessageEvent) => onMessage(event.data);
      },
    };
  } catch {
    return null;
  }
}

/**
 * The page's store over its IndexedDB, sealed with the page's seal. `local`: the page's local
 * storage, which orders the writes of the page (an object of our own when there is none).
 */
export function pageRemindersStore(
  seal: LocalSeal,
  indexedDB: IDBFactory | null,
  local: Storage | undefined,
): RemindersStore {
  return createRemindersStore({
    keyValue: indexedDB ? indexedDbKeyValue(indexedDB) : null,
    seal,
    owner: local ?? ({} as Storage),
    channel: broadcastChannel(),
  });
}

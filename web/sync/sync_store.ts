// The sync database: one object store "kv" of the device's identity, the engine state and the
// synced copies. Every operation opens the database, runs one transaction and closes it again,
// so an erase that deletes the database never waits on a connection held here.
import { openObjectStoreDatabase } from '../store/indexeddb_open';
import { DATABASES } from '../store/storage_keys';

export const SYNC_STORE_NAME = 'kv';
export const SYNC_DB_VERSION = 1;

export const SYNC_KEYS = {
  device: 'device',
  deviceNext: 'device-next',
  state: 'state',
  stateNext: 'state-next',
  projects: 'projects',
  settings: 'settings',
  chatPrefix: 'chat:',
} as const;

export interface SyncStore {
  get(key: string): Promise<unknown>;
  put(key: string, value: unknown): Promise<void>;
  remove(key: string): Promise<void>;
  keys(): Promise<string[]>;
  clear(): Promise<void>;
}

function done(request: IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error('sync store failed'));
  });
}

export function indexedDbSyncStore(factory: IDBFactory | null | undefined = globalThis.indexedDB): SyncStore {
  const withStore = async <T>(mode: IDBTransactionMode, job: (store: IDBObjectStore) => IDBRequest): Promise<T> => {
    const db = await openObjectStoreDatabase(
      factory,
      DATABASES.sync,
      SYNC_DB_VERSION,
      { name: SYNC_STORE_NAME },
      () => undefined,
    );
    try {
      const tx = db.transaction(SYNC_STORE_NAME, mode);
      const result = done(job(tx.objectStore(SYNC_STORE_NAME)));
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(new Error('sync store failed'));
        tx.onabort = () => reject(new Error('sync store failed'));
      });
      return (await result) as T;
    } finally {
      db.close();
    }
  };
  return {
    get: (key) => withStore('readonly', (s) => s.get(key)),
    put: async (key, value) => {
      await withStore('readwrite', (s) => s.put(value, key));
    },
    remove: async (key) => {
      await withStore('readwrite', (s) => s.delete(key));
    },
    keys: async () => ((await withStore<IDBValidKey[]>('readonly', (s) => s.getAllKeys())) ?? []).map(String),
    clear: async () => {
      await withStore('readwrite', (s) => s.clear());
    },
  };
}

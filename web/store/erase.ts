// Erasing the web client's data: every "orvane." key but a keep list, the databases, the
// native vault key and the caches. Each step's failure is ignored; the next step runs.
import type { BrowserStores, PageStores } from './browser_stores';
import { secureRemove, secureRemovePrefix, storageKeys } from './secure_remove';
import { awaitPendingSeals, closeStorage, reopenStorage } from './storage_epoch';
import {
  DATABASES,
  ERASE_DATABASE_NAMES,
  KEPT_BY_LOG_OFF,
  STORAGE_KEYS,
  STORAGE_PREFIX,
  keptByEraseEverything,
} from './storage_keys';

// Without a vault or hooks (a caller with stores of its own) the key stays and nothing runs first.
type ErasingStores = BrowserStores & Partial<Pick<PageStores, 'vault' | 'eraseHooks'>>;

export interface EraseOptions {
  keepOnly?: ReadonlySet<string>;
  reopen?: boolean;
}

function wipeKeys(stores: BrowserStores, keep: ReadonlySet<string>): void {
  for (const key of storageKeys(stores.local)) {
    if (key.startsWith(STORAGE_PREFIX) && !keep.has(key)) secureRemove(stores.local, key);
  }
  secureRemovePrefix(stores.session, STORAGE_PREFIX);
}

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve) => {
    try {
      const request = globalThis.indexedDB.deleteDatabase(name);
      request.onsuccess = () => resolve();
      request.onerror = () => resolve();
      request.onblocked = () => resolve();
    } catch {
      resolve();
    }
  });
}

async function deleteDatabases(): Promise<void> {
  if (!globalThis.indexedDB) return;
  const names = new Set(ERASE_DATABASE_NAMES);
  try {
    const listed = await globalThis.indexedDB.databases?.();
    for (const db of listed ?? []) if (db.name) names.add(db.name);
  } catch {
    // Listing is optional; the fixed names are still deleted.
  }
  await Promise.all([...names].filter((n) => n.startsWith('orvane')).map(deleteDatabase));
}

async function deleteCaches(): Promise<void> {
  try {
    const cacheStorage = globalThis.caches;
    if (!cacheStorage) return;
    const names = await cacheStorage.keys();
    await Promise.all(names.filter((n) => n.toLowerCase().includes('orvane')).map((n) => cacheStorage.delete(n)));
  } catch {
    // Caches hold nothing personal; a failure here is not worth stopping for.
  }
}

export async function eraseAllData(stores: ErasingStores, options: EraseOptions = {}): Promise<void> {
  const keep = options.keepOnly ?? KEPT_BY_LOG_OFF;
  await stores.eraseHooks?.runBeforeEraseData();
  // From here every queued storage job takes its fallback and every seal is refused.
  closeStorage(stores.local);
  wipeKeys(stores, keep);
  await awaitPendingSeals();
  await deleteDatabases();
  await stores.vault?.erase().catch(() => undefined);
  await deleteCaches();
  // A job that finished meanwhile may have written a key.
  await awaitPendingSeals();
  wipeKeys(stores, keep);
  if (options.reopen !== false) reopenStorage(stores.local);
}

/** "Erase everything"; the storage stays closed until the caller reloads the page. */
export async function eraseEverything(stores: ErasingStores): Promise<void> {
  let startMode: string | null = null;
  try {
    startMode = stores.local.getItem(STORAGE_KEYS.defaultResearch);
  } catch {
    startMode = null;
  }
  stores.eraseHooks?.forgetBeforeErase();
  await eraseAllData(stores, { keepOnly: keptByEraseEverything(startMode), reopen: false });
  void deleteDatabase(DATABASES.sync);
}

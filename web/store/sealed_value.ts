// Reading and writing a storage key whose value is sealed under the key itself as label.
// Writers go through the storage job chain, so an erase in between refuses the write
// instead of letting plain text or a stale blob land.
import type { BrowserStores } from './browser_stores';
import { isSealedBlob } from './local_seal';
import { SealUnavailableError } from './seal_errors';
import { secureRemove } from './secure_remove';
import { storageOpenSince, storageEpochNow, withStorageEpoch } from './storage_epoch';

/** Seals and stores the text; rejects (SealUnavailableError) with nothing written. */
export function writeSealedKey(stores: BrowserStores, key: string, plain: string): Promise<void> {
  const noted = storageEpochNow(stores.local);
  return withStorageEpoch(stores.local, async () => {
    try {
      const blob = await stores.seal.seal(plain, key);
      // The erase may have started while the seal was in flight.
      if (!storageOpenSince(stores.local, noted)) throw new SealUnavailableError();
      stores.local.setItem(key, blob);
    } catch (err) {
      if (!isSealedBlob(stores.local.getItem(key))) secureRemove(stores.local, key);
      throw err;
    }
  });
}

export interface SealedRead {
  /** The text, or null when absent or no longer opening. */
  value: string | null;
  /** The stored value was plain text from an older version and should be rewritten sealed. */
  wasPlain: boolean;
}

/** Reads and opens the key; a refused open (SealUnavailableError) is passed on. */
export function readSealedKey(stores: BrowserStores, key: string, fallback?: () => SealedRead): Promise<SealedRead> {
  return withStorageEpoch(
    stores.local,
    async () => {
      const stored = stores.local.getItem(key);
      if (stored === null) return { value: null, wasPlain: false };
      if (!isSealedBlob(stored)) return { value: stored, wasPlain: true };
      try {
        return { value: await stores.seal.open(stored, key), wasPlain: false };
      } catch (err) {
        if (err instanceof SealUnavailableError) throw err;
        return { value: null, wasPlain: false };
      }
    },
    fallback,
  );
}

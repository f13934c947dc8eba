// The samples at rest: one sealed JSON value under its storage key, the last read kept while the
// stored value is unchanged, with subscribers told of every saved list.
import {
  isSealedBlob,
  secureRemove,
  STORAGE_KEYS,
  withStorageEpoch,
  writeSealedKey,
  type BrowserStores,
} from '../store/index';
import { normalizeSamples, type WritingSample } from './writing_samples';

const KEY = STORAGE_KEYS.voiceSamples;

/** What the store holds: the samples, and whether a sealed value is there that does not open. */
export type SampleRead = { samples: WritingSample[]; unreadable: boolean };

function parse(text: string): WritingSample[] {
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null || (value as { v?: unknown }).v !== 1) return [];
    return normalizeSamples((value as { samples?: unknown }).samples);
  } catch {
    return [];
  }
}

export interface WritingSampleStore {
  /** The stored samples; a value that is not a sealed blob reads as none. */
  read(): Promise<SampleRead>;
  /**
   * Seals and stores the list, or removes the key for an empty one; false when that fails. A
   * stored sealed value that does not open is never overwritten by a list: it may hold samples
   * that open again later (only an empty list, "Remove all", replaces it).
   */
  save(list: readonly WritingSample[]): Promise<boolean>;
  /** Tells `listener` of every saved list until the returned stop. */
  subscribe(listener: (samples: WritingSample[]) => void): () => void;
}

/** One per application, built by the root over its stores. */
export function createWritingSampleStore(stores: BrowserStores): WritingSampleStore {
  // The last read, kept while the stored value is unchanged.
  let cache: { stored: string; read: SampleRead } | undefined;
  const listeners = new Set<(samples: WritingSample[]) => void>();

  const read = async (): Promise<SampleRead> => {
    const stored = stores.local.getItem(KEY);
    if (stored === null || !isSealedBlob(stored)) return { samples: [], unreadable: false };
    if (cache && cache.stored === stored && !cache.read.unreadable) return cache.read;
    let result: SampleRead;
    try {
      const text = await withStorageEpoch(stores.local, () => stores.seal.open(stored, KEY));
      result = { samples: parse(text), unreadable: false };
    } catch {
      result = { samples: [], unreadable: true };
    }
    cache = { stored, read: result };
    return result;
  };

  const save = async (list: readonly WritingSample[]): Promise<boolean> => {
    const samples = normalizeSamples(list);
    try {
      if (samples.length === 0) {
        await withStorageEpoch(stores.local, async () => secureRemove(stores.local, KEY));
        cache = undefined;
      } else {
        if ((await read()).unreadable) return false;
        await writeSealedKey(stores, KEY, JSON.stringify({ v: 1, samples }));
        const stored = stores.local.getItem(KEY);
        if (stored !== null) cache = { stored, read: { samples, unreadable: false } };
      }
    } catch {
      // Sealing refused (locked, erased meanwhile) or storage full: nothing was stored.
      return false;
    }
    for (const listener of [...listeners]) listener([...samples]);
    return true;
  };

  return {
    read,
    save,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

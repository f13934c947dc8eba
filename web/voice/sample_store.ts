// The samples at rest: one sealed JSON value under its storage key, cached per storage while the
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

type Cached = { stored: string; read: SampleRead };
const cache = new WeakMap<Storage, Cached>();
const listeners = new Set<(samples: WritingSample[]) => void>();

function parse(text: string): WritingSample[] {
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null || (value as { v?: unknown }).v !== 1) return [];
    return normalizeSamples((value as { samples?: unknown }).samples);
  } catch {
    return [];
  }
}

/** The stored samples; a value that is not a sealed blob reads as none. */
export async function readWritingSamples(stores: BrowserStores): Promise<SampleRead> {
  const stored = stores.local.getItem(KEY);
  if (stored === null || !isSealedBlob(stored)) return { samples: [], unreadable: false };
  const known = cache.get(stores.local);
  if (known && known.stored === stored && !known.read.unreadable) return known.read;
  let read: SampleRead;
  try {
    const text = await withStorageEpoch(stores.local, () => stores.seal.open(stored, KEY));
    read = { samples: parse(text), unreadable: false };
  } catch {
    read = { samples: [], unreadable: true };
  }
  cache.set(stores.local, { stored, read });
  return read;
}

/**
 * Seals and stores the list, or removes the key for an empty one; false when that fails. A
 * stored sealed value that does not open is never overwritten by a list: it may hold samples
 * that open again later (only an empty list, "Remove all", replaces it).
 */
export async function saveWritingSamples(stores: BrowserStores, list: readonly WritingSample[]): Promise<boolean> {
  const samples = normalizeSamples(list);
  try {
    if (samples.length === 0) {
      await withStorageEpoch(stores.local, async () => secureRemove(stores.local, KEY));
      cache.delete(stores.local);
    } else {
      if ((await readWritingSamples(stores)).unreadable) return false;
      await writeSealedKey(stores, KEY, JSON.stringify({ v: 1, samples }));
      const stored = stores.local.getItem(KEY);
      if (stored !== null) cache.set(stores.local, { stored, read: { samples, unreadable: false } });
    }
  } catch {
    // Sealing refused (locked, erased meanwhile) or storage full: nothing was stored.
    return false;
  }
  for (const listener of listeners) listener([...samples]);
  return true;
}

export function subscribeWritingSamples(listener: (samples: WritingSample[]) => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

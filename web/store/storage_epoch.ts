// Storage jobs run one at a time per Storage, behind an epoch: closing a storage (the erase)
// advances its epoch, so a job queued before the close never runs its body afterwards, even
// once the storage is reopened. Every seal, open and job in flight is counted as pending so
// that the erase can wait for them.
import { SealUnavailableError } from './seal_errors';
import { settledWithin } from '../lib/settle';

interface Epoch {
  epoch: number;
  closed: boolean;
  tail: Promise<unknown>;
}

const epochs = new WeakMap<Storage, Epoch>();
let closedCount = 0;
const pending = new Set<Promise<unknown>>();

function epochOf(storage: Storage): Epoch {
  let entry = epochs.get(storage);
  if (!entry) {
    entry = { epoch: 0, closed: false, tail: Promise.resolve() };
    epochs.set(storage, entry);
  }
  return entry;
}

export function anyStorageClosed(): boolean {
  return closedCount > 0;
}

export function storageEpochNow(storage: Storage): number {
  return epochOf(storage).epoch;
}

/** Whether the storage is open and has not been closed since the noted epoch. */
export function storageOpenSince(storage: Storage, noted: number): boolean {
  const entry = epochOf(storage);
  return !entry.closed && entry.epoch === noted;
}

export function closeStorage(storage: Storage): void {
  const entry = epochOf(storage);
  entry.epoch += 1;
  if (!entry.closed) {
    entry.closed = true;
    closedCount += 1;
  }
}

export function reopenStorage(storage: Storage): void {
  const entry = epochOf(storage);
  if (!entry.closed) return;
  entry.closed = false;
  closedCount = Math.max(0, closedCount - 1);
}

/** Counts the promise among the pending seals until it settles. */
export function trackPending<T>(promise: Promise<T>): Promise<T> {
  pending.add(promise);
  const forget = () => pending.delete(promise);
  promise.then(forget, forget);
  return promise;
}

export function withStorageEpoch<T>(
  storage: Storage,
  job: () => T | Promise<T>,
  fallback?: () => T | Promise<T>,
): Promise<T> {
  const entry = epochOf(storage);
  const noted = entry.epoch;
  const run = entry.tail.then(() => {
    if (entry.closed || entry.epoch !== noted) {
      if (fallback) return fallback();
      throw new SealUnavailableError();
    }
    return job();
  });
  // A failed job must not break the chain for the jobs behind it.
  entry.tail = run.catch(() => undefined);
  return trackPending(run);
}

/** Waits for every pending seal, open and job (also those added meanwhile), up to the limit. */
export async function awaitPendingSeals(limitMs = 3000): Promise<void> {
  const drain = (async () => {
    while (pending.size > 0) await Promise.allSettled([...pending]);
  })();
  await settledWithin(drain, limitMs);
}

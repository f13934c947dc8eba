// The automatic-detection switch at rest: anything but "0" (absent too) means on. A change is
// told to every listener, so the chat's scrubbers follow it.
import { STORAGE_KEYS } from '../store/storage_keys';

type PrefStorage = Pick<Storage, 'getItem' | 'setItem'>;

const listeners = new Set<(on: boolean) => void>();

function pageStorage(): PrefStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export function automaticDetectionPref(storage: PrefStorage | undefined = pageStorage()): boolean {
  try {
    return storage?.getItem(STORAGE_KEYS.automaticDetection) !== '0';
  } catch {
    return true;
  }
}

/** Stores the switch; false when the storage refused it (the setting is then unchanged). */
export function setAutomaticDetectionPref(on: boolean, storage: PrefStorage | undefined = pageStorage()): boolean {
  try {
    if (!storage) return false;
    storage.setItem(STORAGE_KEYS.automaticDetection, on ? '1' : '0');
  } catch {
    return false;
  }
  for (const listener of listeners) {
    try {
      listener(on);
    } catch {
      // One listener's failure does not keep the others from hearing.
    }
  }
  return true;
}

export function onAutomaticDetectionChange(listener: (on: boolean) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

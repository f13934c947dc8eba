// The automatic-detection switch at rest: anything but "0" (absent too) means on. One per
// application, built by the root over its storage; a stored change is told to those who follow
// it, so the chat's scrubbers follow the switch.
import { STORAGE_KEYS } from '../store/storage_keys';

type PrefStorage = Pick<Storage, 'getItem' | 'setItem'>;

export interface DetectionSetting {
  read(): boolean;
  /** Stores the switch; false when the storage refused it (the setting is then unchanged). */
  store(on: boolean): boolean;
  /** Tells `listener` of every stored change until the returned stop. */
  follow(listener: (on: boolean) => void): () => void;
}

export function createDetectionSetting(storage: PrefStorage | undefined): DetectionSetting {
  const listeners = new Set<(on: boolean) => void>();
  return {
    read() {
      try {
        return storage?.getItem(STORAGE_KEYS.automaticDetection) !== '0';
      } catch {
        return true;
      }
    },
    store(on) {
      try {
        if (!storage) return false;
        storage.setItem(STORAGE_KEYS.automaticDetection, on ? '1' : '0');
      } catch {
        return false;
      }
      for (const listener of [...listeners]) {
        try {
          listener(on);
        } catch {
          // One listener's failure does not keep the others from hearing.
        }
      }
      return true;
    },
    follow(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

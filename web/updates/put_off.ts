// "Later" on the update banner: the version put off, kept in the window's session storage so
// that it outlives the page reload of a lock and unlock, and is gone when the application
// restarts.
import { STORAGE_KEYS } from '../store/storage_keys';

type SessionStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

const windowSession = (): SessionStore | undefined => globalThis.sessionStorage;

export function putOffVersion(storage: () => SessionStore | undefined = windowSession): string {
  try {
    return storage()?.getItem(STORAGE_KEYS.updatePutOff) ?? '';
  } catch {
    return ''; // storage unavailable: nothing was put off
  }
}

/** Stores the version put off; an empty version takes the put-off away. */
export function putOffUpdate(version: string, storage: () => SessionStore | undefined = windowSession): void {
  try {
    if (version) storage()?.setItem(STORAGE_KEYS.updatePutOff, version);
    else storage()?.removeItem(STORAGE_KEYS.updatePutOff);
  } catch {
    // Storage unavailable: "Later" lasts as long as the banner's own state.
  }
}

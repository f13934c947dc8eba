// One vault unlock at a time for the whole page: a second ask while one runs (StrictMode's
// second mount, a double click) shares the first, so the system prompt shows once.
import { nativeVault, rejectionText } from '../shell/bridge';
import { NATIVE_ERRORS } from '../shell/native_errors';

let inFlight: Promise<void> | null = null;

export function unlockVault(reason: string): Promise<void> {
  if (!inFlight) {
    inFlight = nativeVault
      .unlock(reason)
      .then(() => undefined)
      .finally(() => {
        inFlight = null;
      });
  }
  return inFlight;
}

export type UnlockOutcome = 'unlocked' | 'keychain' | 'cancelled' | 'failed';

export async function tryUnlock(reason: string): Promise<UnlockOutcome> {
  try {
    await unlockVault(reason);
    return 'unlocked';
  } catch (err) {
    const failure = rejectionText(err);
    if (failure === NATIVE_ERRORS.keychainUnavailable) return 'keychain';
    if (failure === NATIVE_ERRORS.cancelled) return 'cancelled';
    return 'failed';
  }
}

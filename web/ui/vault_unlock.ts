// One vault unlock at a time for the whole page: a second ask while one runs (StrictMode's
// second mount, a double click) shares the first, so the system prompt shows once. One per
// application, built by the root and handed to the lock and keyring screens.
import { rejectionText } from '../shell/bridge';
import { NATIVE_ERRORS } from '../shell/native_errors';

export type UnlockOutcome = 'unlocked' | 'keychain' | 'cancelled' | 'failed';

export interface VaultUnlock {
  tryUnlock(reason: string): Promise<UnlockOutcome>;
}

export function createVaultUnlock(vault: { unlock(reason: string): Promise<unknown> }): VaultUnlock {
  let inFlight: Promise<void> | null = null;
  const unlock = (reason: string): Promise<void> => {
    if (!inFlight) {
      inFlight = vault
        .unlock(reason)
        .then(() => undefined)
        .finally(() => {
          inFlight = null;
        });
    }
    return inFlight;
  };
  return {
    async tryUnlock(reason) {
      try {
        await unlock(reason);
        return 'unlocked';
      } catch (err) {
        const failure = rejectionText(err);
        if (failure === NATIVE_ERRORS.keychainUnavailable) return 'keychain';
        if (failure === NATIVE_ERRORS.cancelled) return 'cancelled';
        return 'failed';
      }
    },
  };
}

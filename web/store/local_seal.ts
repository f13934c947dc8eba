// Sealing at rest: the native vault seals and opens; the web client never holds the key.
import { SealUnavailableError } from './seal_errors';
import { anyStorageClosed, trackPending } from './storage_epoch';
import { VAULT_ERRORS } from './vault_errors';
import type { VaultSealCalls } from './vault_port';

export interface LocalSeal {
  seal(plain: string, label: string): Promise<string>;
  open(blob: string, label: string): Promise<string>;
}

export function isSealedBlob(value: unknown): value is string {
  return typeof value === 'string' && value.startsWith('qxs1.');
}

export function createLocalSeal(vault: VaultSealCalls): LocalSeal {
  return {
    async seal(plain, label) {
      if (anyStorageClosed()) throw new SealUnavailableError();
      let blob: string;
      try {
        blob = await vault.seal(plain, label);
      } catch {
        throw new SealUnavailableError();
      }
      // Never hand back something that would be stored as if it were sealed.
      if (!isSealedBlob(blob)) throw new SealUnavailableError();
      return blob;
    },
    async open(blob, label) {
      if (!isSealedBlob(blob)) throw new Error(VAULT_ERRORS.notSealedBlob);
      if (anyStorageClosed()) throw new SealUnavailableError();
      return vault.open(blob, label);
    },
  };
}

/** The page's seal over the vault; every call is counted among the pending seals an erase waits for. */
export function countedSeal(vault: VaultSealCalls): LocalSeal {
  const inner = createLocalSeal(vault);
  return {
    seal: (plain, label) => trackPending(inner.seal(plain, label)),
    open: (blob, label) => trackPending(inner.open(blob, label)),
  };
}

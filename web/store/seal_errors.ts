import { VAULT_ERRORS } from './vault_errors';

export const SEAL_UNAVAILABLE_MESSAGE = 'The local encryption key is unavailable. Nothing was written.';

/** A seal (or a storage job) refused: nothing was written. */
export class SealUnavailableError extends Error {
  constructor() {
    super(SEAL_UNAVAILABLE_MESSAGE);
    this.name = 'SealUnavailableError';
  }
}

/**
 * The seal cannot be reached for now (storage closing, the keyring not answering): what is held
 * stays, as the sealed text may open later.
 */
export function isSealUnavailable(error: unknown): boolean {
  return (
    error instanceof SealUnavailableError ||
    (error instanceof Error && error.message === VAULT_ERRORS.keychainUnavailable)
  );
}

const LOST_TEXTS = [VAULT_ERRORS.openFailed, VAULT_ERRORS.notSealedBlob, VAULT_ERRORS.malformedSealedBlob];

/**
 * A sealed text that will never open: the vault key that sealed it is gone (a keyring reset
 * makes a new one) or it was never a sealed blob. A locked or missing vault is not this; its
 * texts may open later and must not be replaced.
 */
export function isSealLost(error: unknown): boolean {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
  return LOST_TEXTS.some((lost) => text.includes(lost));
}

export const SEAL_UNAVAILABLE_MESSAGE = 'The local encryption key is unavailable. Nothing was written.';

/** A seal (or a storage job) refused: nothing was written. */
export class SealUnavailableError extends Error {
  constructor() {
    super(SEAL_UNAVAILABLE_MESSAGE);
    this.name = 'SealUnavailableError';
  }
}

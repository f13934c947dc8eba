// Written by tools/gen-native-errors.mjs from src/base/failure_texts.def; change that file, not this one.
// The fixed texts with which the vault's seal and open reject a call.
export const VAULT_ERRORS = Object.freeze({
  sealFailed: 'seal failed',
  notSealedBlob: 'not a sealed blob',
  malformedSealedBlob: 'malformed sealed blob',
  openFailed: 'open failed',
  keychainUnavailable: 'keychain_unavailable',
} as const);

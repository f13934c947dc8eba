// Written by tools/gen-native-errors.mjs from src/base/failure_texts.def; change that file, not this one.
// The fixed texts with which native commands reject a call. The web client compares a
// rejection only with these, as it names commands only through the bridge's facades. The
// vault's texts are declared below the shell, in the store, and are taken from there.
import { VAULT_ERRORS } from '../store/vault_errors';

export const NATIVE_ERRORS = Object.freeze({
  ...VAULT_ERRORS,
  cancelled: 'cancelled',
  denied: 'denied',
  locked: 'locked',
  network: 'network',
  signedOut: 'signed_out',
  signIn: 'sign-in',
  signInFailed: 'sign-in failed',
  expired: 'expired',
  keychainWriteFailed: 'keychain write failed',
  keychainItemExists: 'keychain item exists',
  vaultKeyDamaged: 'vault key damaged',
  lockFailed: 'lock failed',
  unlockFailed: 'unlock failed',
  noUpdate: 'no update',
} as const);

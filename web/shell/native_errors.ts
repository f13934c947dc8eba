// The fixed texts with which native commands reject a call. The web client compares a
// rejection only with these, as it names commands only through the bridge's facades; a text
// that changes on the native side changes here and nowhere else. The vault's texts are declared
// with the store's vault port, which sits below the shell, and are taken from there.
import { VAULT_ERRORS } from '../store/vault_port';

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
  keychainUnavailable: 'keychain_unavailable',
  keychainWriteFailed: 'keychain write failed',
  keychainItemExists: 'keychain item exists',
  vaultKeyDamaged: 'vault key damaged',
  lockFailed: 'lock failed',
  unlockFailed: 'unlock failed',
} as const);

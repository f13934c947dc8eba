// The start-state decision: sign in, must update, locked, keychain trouble, or open.
import { resolveSessionGate, fetchSessionInfo } from '../account/session_gate';
import { nativeApp, nativeVault, rejectionText, type VaultStatus } from './bridge';
import { NATIVE_ERRORS } from './native_errors';
import { isOlderVersion } from './version';

export type StartState = 'loading' | 'login' | 'update' | 'locked' | 'keychain' | 'open';

export async function needsMacUpdate(): Promise<boolean> {
  try {
    const [info, session] = await Promise.all([nativeApp.info(), fetchSessionInfo()]);
    const minimum = session.mac_min_version;
    // An answer without a version cannot prove the app is too old.
    if (typeof minimum !== 'string' || typeof info?.version !== 'string') return false;
    return isOlderVersion(info.version, minimum);
  } catch {
    return false;
  }
}

/** `onSignedIn` is told once the device is found signed in, while the rest is still asked. */
export async function resolveStartState(onSignedIn?: () => void): Promise<Exclude<StartState, 'loading'>> {
  if ((await resolveSessionGate(onSignedIn)) !== 'open') return 'login';
  if (await needsMacUpdate()) return 'update';
  let status: VaultStatus | null = null;
  try {
    status = await nativeVault.status();
  } catch {
    status = null;
  }
  if (status?.locked) return 'locked';
  if (status && status.lockEnabled === false) {
    try {
      await nativeVault.unlock('');
    } catch (err) {
      if (rejectionText(err) === NATIVE_ERRORS.keychainUnavailable) return 'keychain';
    }
  }
  return 'open';
}

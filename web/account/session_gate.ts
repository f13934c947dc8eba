// The session module: whether the user may pass the start ("open") or must sign in ("login"),
// and the service's session answer that the client reads.
import { nativeSession } from '../shell/bridge';
import { apiBase } from '../shell/config';
import { setSignedInFlag } from '../shell/signed_in';
import { STORAGE_KEYS } from '../store/storage_keys';
import { pageLocalStorage, pageSessionStorage } from '../store/page_storage';

export { isSignedIn } from '../shell/signed_in';

/** The service's answer to GET /v1/session, as far as the client reads it. */
export interface SessionInfo {
  ok?: boolean;
  required?: boolean;
  account?: string;
  turnstile_site_key?: string;
  mac_min_version?: string;
}

/** GET /v1/session through the page's (authenticated) fetch; throws on network or bad JSON. */
export async function fetchSessionInfo(): Promise<SessionInfo> {
  const response = await fetch(`${apiBase()}/v1/session`, { headers: { accept: 'application/json' } });
  const info: unknown = await response.json();
  return info && typeof info === 'object' ? (info as SessionInfo) : {};
}

export function clearWebSession(): void {
  for (const storage of [pageLocalStorage(), pageSessionStorage()]) {
    try {
      storage?.removeItem(STORAGE_KEYS.webSession);
    } catch {
      // Storage unavailable: nothing to remove.
    }
  }
}

export type SessionGate = 'open' | 'login';

/** `onSignedIn` is told as soon as the device holds a session, before the service is asked. */
export async function resolveSessionGate(onSignedIn: () => void = () => {}): Promise<SessionGate> {
  let signedIn = false;
  try {
    signedIn = (await nativeSession.status())?.signedIn === true;
  } catch {
    signedIn = false;
  }
  if (!signedIn) {
    setSignedInFlag(false);
    return 'login';
  }
  setSignedInFlag(true);
  clearWebSession();
  onSignedIn();
  let info: SessionInfo;
  try {
    info = await fetchSessionInfo();
  } catch {
    // A signed-in Mac that cannot reach the service is not locked out.
    return 'open';
  }
  if (info.required === false || info.ok === true) return 'open';
  setSignedInFlag(false);
  return 'login';
}

export async function getAccountEmail(): Promise<string> {
  try {
    const info = await fetchSessionInfo();
    return info.ok === true && typeof info.account === 'string' ? info.account.trim() : '';
  } catch {
    return '';
  }
}

export async function signOutSession(): Promise<void> {
  try {
    await nativeSession.signOut();
  } catch {
    // Signing out never fails towards the caller.
  }
  setSignedInFlag(false);
  clearWebSession();
}

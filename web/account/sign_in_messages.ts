import type { MacTexts } from '../i18n';
import { NATIVE_ERRORS } from '../shell/native_errors';

type SignInMessageKey = 'signInExpired' | 'offline' | 'signInFailed';

/** The message a failed sign-in shows, by the rejection's text; none for a cancelled sheet. */
export function signInMessageKey(rejection: string): SignInMessageKey | null {
  if (rejection === NATIVE_ERRORS.cancelled) return null;
  if (rejection === NATIVE_ERRORS.expired) return 'signInExpired';
  if (rejection === NATIVE_ERRORS.network) return 'offline';
  return 'signInFailed';
}

export function signInMessage(rejection: string, texts: MacTexts): string {
  const key = signInMessageKey(rejection);
  return key ? texts[key] : '';
}

// Every request to the service carries the access token and the platform header, never
// cookies, and gets one retry with a refreshed token after a 401. Other origins are untouched.
import { rejectionText, nativeSession } from './bridge';
import { NATIVE_ERRORS } from './native_errors';
import { apiBase } from './config';

type Fetch = typeof fetch;

export function isApiUrl(url: string): boolean {
  try {
    const resolved = new URL(url, globalThis.location?.href);
    return resolved.origin === new URL(apiBase()).origin;
  } catch {
    return false;
  }
}

function addressOf(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

export interface AuthenticatedFetchDeps {
  plainFetch: Fetch;
  token: (force: boolean) => Promise<string>;
  isApiUrl: (url: string) => boolean;
  onSignedOut: () => void;
}

export function makeAuthenticatedFetch(deps: AuthenticatedFetchDeps): Fetch {
  const attempt = async (input: RequestInfo | URL, init: RequestInit | undefined, force: boolean) => {
    const built = new Request(input, init);
    let token = '';
    try {
      const answer = await deps.token(force);
      token = typeof answer === 'string' ? answer : '';
    } catch (err) {
      if (rejectionText(err) === NATIVE_ERRORS.signedOut) deps.onSignedOut();
    }
    const headers = new Headers(built.headers);
    if (token) headers.set('Authorization', `Bearer ${token}`);
    headers.set('X-Orvane-Platform', 'mac');
    // Cookies never go to the service, whatever the caller asked.
    return deps.plainFetch(new Request(built, { headers, credentials: 'omit' }));
  };

  return async (input: RequestInfo | URL, init?: RequestInit) => {
    if (!deps.isApiUrl(addressOf(input))) return deps.plainFetch(input, init);
    // A request object's body can be read once; the first attempt sends a clone so the
    // retry still has the original.
    const first = await attempt(input instanceof Request ? input.clone() : input, init, false);
    if (first.status !== 401) return first;
    return attempt(input, init, true);
  };
}

let installed = false;

/** Replaces the page's fetch; the entry script calls this once, before anything else. */
export function installAuthenticatedFetch(onSignedOut: () => void): void {
  if (installed) return;
  installed = true;
  const plainFetch = globalThis.fetch.bind(globalThis);
  globalThis.fetch = makeAuthenticatedFetch({
    plainFetch,
    token: (force) => nativeSession.token(force),
    isApiUrl,
    onSignedOut,
  });
}

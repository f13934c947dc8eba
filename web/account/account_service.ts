// How the account card reaches the service: the API base, the page's (authenticated) fetch and
// the install header. Tests hand in the stand-in service instead.
import { apiBase } from '../shell/config';
import { installHeaders } from '../shell/install_id';

export type AccountFetch = (url: string, init: RequestInit) => Promise<Response>;

export interface AccountService {
  base: string;
  fetch: AccountFetch;
  installHeaders: () => Record<string, string>;
}

export function pageAccountService(): AccountService {
  return {
    base: apiBase(),
    fetch: (url, init) => globalThis.fetch(url, init),
    installHeaders,
  };
}

/** A path with one identifier, encoded as a URI component. */
export function pathWithId(prefix: string, id: string): string {
  return `${prefix}/${encodeURIComponent(id)}`;
}

export async function readJson(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return null;
  }
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The console's one door to the service's "/ops" endpoints: every outcome is a value.
import { apiBase, siteBase } from '../shell/config';

export type OpsResult<T = unknown> = { ok: true; data: T } | { ok: false; status: number; message: string };

export interface OpsRequestOptions {
  method?: 'GET' | 'POST' | 'DELETE';
  /** Query parameters; GET requests also get `t`, the time in milliseconds. */
  query?: Record<string, string | number | undefined>;
  /** A JSON body for POST. */
  body?: unknown;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  /** The answer's bytes as they came instead of its JSON (the export). */
  blob?: boolean;
  now?: () => number;
}

export const UNREACHABLE_TEXT = 'Could not reach the API.';
export const NOT_OWNER_TEXT = 'This page is limited to the owner account.';

export function signInText(): string {
  return `Sign in on ${siteBase()}/app as the owner account, then reload this page.`;
}

/** The message of a refused request; `detail` speaks only for 400, 404 and 409. */
export function opsErrorMessage(status: number, detail: unknown): string {
  if ((status === 400 || status === 404 || status === 409) && typeof detail === 'string' && detail) return detail;
  if (status === 403) return NOT_OWNER_TEXT;
  if (status === 401) return signInText();
  return `That did not work (${status}).`;
}

/** The gate's message for 401 and 403; a 403 names the account that is signed in. */
export function ownerDenialText(status: number, email: string): string {
  if (status === 403 && email) {
    return `You are signed in as ${email}, which is not the owner account. Sign out on ${siteBase()}/app and sign in as the owner.`;
  }
  return opsErrorMessage(status, undefined);
}

/** A path segment taken from data (an application, user or device id). */
export function opsSegment(id: string | number): string {
  return encodeURIComponent(String(id));
}

export function opsUrl(
  path: string,
  query: OpsRequestOptions['query'] = {},
  method: OpsRequestOptions['method'] = 'GET',
  now: () => number = Date.now,
): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) if (value !== undefined) params.set(key, String(value));
  if (method === 'GET') params.set('t', String(now()));
  const text = params.toString();
  return `${apiBase()}${path}${text ? `?${text}` : ''}`;
}

async function detailOf(response: Response): Promise<unknown> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === 'object' ? (body as { detail?: unknown }).detail : undefined;
  } catch {
    return undefined;
  }
}

export async function opsRequest<T = unknown>(path: string, options: OpsRequestOptions = {}): Promise<OpsResult<T>> {
  const method = options.method ?? 'GET';
  const headers: Record<string, string> = { accept: 'application/json', ...options.headers };
  if (options.body !== undefined) headers['content-type'] = 'application/json';
  let response: Response;
  try {
    response = await fetch(opsUrl(path, options.query, method, options.now), {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      credentials: 'include',
      cache: 'no-store',
      signal: options.signal,
    });
  } catch {
    return { ok: false, status: 0, message: UNREACHABLE_TEXT };
  }
  if (!response.ok) {
    return { ok: false, status: response.status, message: opsErrorMessage(response.status, await detailOf(response)) };
  }
  try {
    if (options.blob) return { ok: true, data: (await response.blob()) as T };
    const body = await response.text();
    return { ok: true, data: (body ? JSON.parse(body) : {}) as T };
  } catch {
    return { ok: false, status: response.status, message: `That did not work (${response.status}).` };
  }
}

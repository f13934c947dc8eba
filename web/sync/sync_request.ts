// `syncRequest`: one call to the service's sync API through the page's authenticated fetch,
// which adds the access token, retries once after a 401 and never sends cookies.
import { syncTrafficOf, type PrivacyReportStore } from '../kloak/index';
import { apiBase } from '../shell/config';
import { installHeaders } from '../shell/install_id';
import type { SyncAnswer, SyncRequest } from './sync_engine';

export type SyncFetch = (request: SyncRequest) => Promise<SyncAnswer>;

function parseBody(text: string | undefined): unknown {
  if (text === undefined) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function makeSyncRequest(deps: {
  fetch: typeof fetch;
  base: () => string;
  install: () => Record<string, string>;
  count?: (request: SyncRequest, answer: SyncAnswer) => void;
}): SyncFetch {
  return async (request) => {
    const response = await deps.fetch(`${deps.base()}${request.path}`, {
      method: request.method,
      body: request.body,
      headers: {
        accept: 'application/json',
        'content-type': 'application/json',
        ...deps.install(),
        ...request.headers,
      },
    });
    let json: unknown = {};
    try {
      const text = await response.text();
      json = text ? JSON.parse(text) : {};
    } catch {
      json = {};
    }
    if (typeof json !== 'object' || json === null) json = {};
    const answer = { status: response.status, json };
    deps.count?.(request, answer);
    return answer;
  };
}

/** The page's sync request: the service's base address, the install headers, the privacy count. */
export const pageSyncRequest = (report: Pick<PrivacyReportStore, 'sync'>): SyncFetch =>
  makeSyncRequest({
    fetch: (input, init) => globalThis.fetch(input, init),
    base: apiBase,
    install: installHeaders,
    count: (request, answer) => {
      const traffic = syncTrafficOf(
        { method: request.method, path: request.path, body: parseBody(request.body) },
        answer,
      );
      if (traffic) report.sync(traffic);
    },
  });

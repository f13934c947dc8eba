// The fixed labels of the sync formats. Every device of a sync group, the phone included, uses
// the same six texts; they differ from one another so no value can stand in for another.
export const SYNC_LABELS = {
  wrap: 'orvane-sync-wrap-v1',
  history: 'orvane-sync-history-v1',
  envelope: 'orvane-env-key',
  roster: 'orvane-sync-roster-v1',
  welcome: 'orvane-sync-welcome-v1',
  request: 'orvane-sync-req-v1',
} as const;

export type Outcome<T> = { ok: true; value: T } | { ok: false; code: string };

export const succeed = <T>(value: T): Outcome<T> => ({ ok: true, value });
export const fail = <T = never>(code: string): Outcome<T> => ({ ok: false, code });

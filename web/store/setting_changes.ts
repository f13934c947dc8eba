// The one hook through which preference setters tell sync about a change.

/** Sent on the window with `{ keys }` once changes from another device are applied. */
export const SETTINGS_SYNCED_EVENT = 'orvane:settings-synced';

export interface SettingChange {
  key: string;
  value: unknown;
}

let hook: ((change: SettingChange) => void) | null = null;
let applyingDepth = 0;

export function setSettingChangeHook(next: ((change: SettingChange) => void) | null): void {
  hook = next;
}

/** Setters call this before they write; nothing is reported for an unchanged stored value. */
export function reportSettingChange(change: SettingChange, oldStored: string | null, newStored: string | null): void {
  if (applyingDepth > 0 || oldStored === newStored || !hook) return;
  try {
    hook(change);
  } catch {
    // Sync's own failures never stop a preference from being set.
  }
}

/** Runs a job that applies a change from sync; nothing it sets is reported back. */
export async function applyingSyncedChange<T>(job: () => T | Promise<T>): Promise<T> {
  applyingDepth += 1;
  try {
    return await job();
  } finally {
    applyingDepth -= 1;
  }
}

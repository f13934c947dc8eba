// How preference setters tell sync about a change: one channel per application, which sync
// listens on while it is installed.

/** Sent on the window with `{ keys }` once changes from another device are applied. */
export const SETTINGS_SYNCED_EVENT = 'orvane:settings-synced';

export interface SettingChange {
  key: string;
  value: unknown;
}

/** What a setter is given: it reports before it writes. */
export interface SettingReporter {
  /** Nothing is reported for an unchanged stored value, nor while a synced change is applied. */
  report(change: SettingChange, oldStored: string | null, newStored: string | null): void;
}

export interface SettingChanges extends SettingReporter {
  /** Runs a job that applies a change from sync; nothing it sets is reported back. */
  applyingSynced<T>(job: () => T | Promise<T>): Promise<T>;
  /** One listener at a time (sync while installed); the returned function takes it back. */
  listen(listener: (change: SettingChange) => void): () => void;
}

export function createSettingChanges(): SettingChanges {
  let listener: ((change: SettingChange) => void) | null = null;
  let applyingDepth = 0;
  return {
    report(change, oldStored, newStored) {
      if (applyingDepth > 0 || oldStored === newStored || !listener) return;
      try {
        listener(change);
      } catch {
        // Sync's own failures never stop a preference from being set.
      }
    },
    async applyingSynced(job) {
      applyingDepth += 1;
      try {
        return await job();
      } finally {
        applyingDepth -= 1;
      }
    },
    listen(next) {
      listener = next;
      return () => {
        if (listener === next) listener = null;
      };
    },
  };
}

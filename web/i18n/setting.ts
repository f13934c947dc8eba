// The stored language setting. Storage failures never reach the caller: an unreadable value
// reads as "system" and a failed write is dropped.
import { normalizeLanguageSetting, type LanguageChoice } from './runtime';

export const LANGUAGE_STORAGE_KEY = 'orvane.language.v1';
export const LANGUAGE_SYNC_KEY = 'language.v1';

export type SettingChangeReporter = (
  change: { key: string; value: unknown },
  oldStored: string | null,
  newStored: string,
) => void;

let reporter: SettingChangeReporter = () => {};

// The settings-sync hook; it decides itself whether a change is worth reporting.
export function setLanguageChangeReporter(next: SettingChangeReporter): void {
  reporter = next;
}

function localStore(): Storage | undefined {
  try {
    return (globalThis as { localStorage?: Storage }).localStorage;
  } catch {
    return undefined;
  }
}

export function readLanguageSetting(storage: Storage | undefined = localStore()): LanguageChoice {
  try {
    return normalizeLanguageSetting(storage?.getItem(LANGUAGE_STORAGE_KEY));
  } catch {
    return 'system';
  }
}

export function storeLanguageSetting(value: string, storage: Storage | undefined = localStore()): void {
  let old: string | null = null;
  try {
    old = storage?.getItem(LANGUAGE_STORAGE_KEY) ?? null;
  } catch {
    old = null;
  }
  try {
    reporter({ key: LANGUAGE_SYNC_KEY, value }, old, value);
  } catch {
    // the hook's failures never stop the write
  }
  try {
    storage?.setItem(LANGUAGE_STORAGE_KEY, value);
  } catch {
    // storage errors are ignored
  }
}

// The stored language setting. Storage failures never reach the caller: an unreadable value
// reads as "system" and a failed write is dropped.
import { STORAGE_KEYS } from '../store/storage_keys';
import type { SettingReporter } from '../store/setting_changes';
import { normalizeLanguageSetting, type LanguageChoice } from './runtime';

const LANGUAGE_SYNC_KEY = 'language.v1';

export function readLanguageSetting(storage: Storage | undefined): LanguageChoice {
  try {
    return normalizeLanguageSetting(storage?.getItem(STORAGE_KEYS.language));
  } catch {
    return 'system';
  }
}

// Sync hears of the change first (only when the stored value really changes), then the key is written.
export function storeLanguageSetting(
  value: string,
  storage: Storage | undefined,
  changes: SettingReporter | null,
): void {
  let old: string | null = null;
  try {
    old = storage?.getItem(STORAGE_KEYS.language) ?? null;
  } catch {
    old = null;
  }
  changes?.report({ key: LANGUAGE_SYNC_KEY, value }, old, value);
  try {
    storage?.setItem(STORAGE_KEYS.language, value);
  } catch {
    // storage errors are ignored
  }
}

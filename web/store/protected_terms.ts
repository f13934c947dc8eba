// Sync's reader and writer of the user's protected terms, a sealed JSON list of texts; the page
// itself keeps its list in the Kloak terms store, under the same key.
import type { BrowserStores } from './browser_stores';
import { isSealedBlob } from './local_seal';
import { writeSealedKey } from './sealed_value';
import { withStorageEpoch } from './storage_epoch';
import type { SettingReporter } from './setting_changes';
import { STORAGE_KEYS } from './storage_keys';

const KEY = STORAGE_KEYS.customTerms;

/**
 * The stored terms from a read that completed, or null when it did not: a blob that does not
 * open is not an empty list. Sync seeds its ledger only from such a reading.
 */
export async function readProtectedTerms(stores: BrowserStores): Promise<string[] | null> {
  try {
    return await withStorageEpoch(
      stores.local,
      async () => {
        const stored = stores.local.getItem(KEY);
        if (stored === null) return [];
        const text = isSealedBlob(stored) ? await stores.seal.open(stored, KEY) : stored;
        const list: unknown = JSON.parse(text);
        if (!Array.isArray(list)) return null;
        return list.filter((t): t is string => typeof t === 'string');
      },
      () => null,
    );
  } catch {
    return null;
  }
}

export async function saveProtectedTerms(
  terms: string[],
  stores: BrowserStores,
  changes: SettingReporter | null,
): Promise<boolean> {
  const next = terms.filter((t) => typeof t === 'string');
  const nextText = JSON.stringify(next);
  // The ledger finds what changed, as for the page's own saves.
  changes?.report({ key: 'terms', value: next }, null, nextText);
  try {
    await writeSealedKey(stores, KEY, nextText);
    return true;
  } catch {
    return false;
  }
}

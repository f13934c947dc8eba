// The open conversation's identifier and the legacy saved conversations of older versions.
import type { BrowserStores } from './browser_stores';
import { randomUuid } from './random_id';
import { secureRemove, secureRemovePrefix } from './secure_remove';
import { STORAGE_KEYS, STORAGE_PREFIX } from './storage_keys';

function read(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

function write(storage: Storage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch {
    // A refused write leaves the identifier for this page only.
  }
}

function freshId(): string {
  try {
    return randomUuid();
  } catch {
    return `web-${Date.now()}`;
  }
}

export function newConversationId(stores: BrowserStores): string {
  const id = freshId();
  write(stores.local, STORAGE_KEYS.conversationId, id);
  return id;
}

export function currentConversationId(stores: BrowserStores): string {
  return read(stores.local, STORAGE_KEYS.conversationId) || newConversationId(stores);
}

function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export interface LegacyConversation<R> {
  mode: 'direct' | 'kloak';
  record: R;
}

/** `parse` is the conversation record's own parse function, which gives nothing for a record it refuses. */
export function restoreLegacyConversation<R>(
  stores: BrowserStores,
  parse: (value: unknown) => R | undefined,
): LegacyConversation<R> | null {
  const direct = parse(parseJson(read(stores.session, STORAGE_KEYS.legacyOpenResearch)));
  if (direct) return { mode: 'direct', record: direct };
  const kloak = parseJson(read(stores.local, STORAGE_KEYS.legacyVault));
  if (!kloak || typeof kloak !== 'object') return null;
  const mappings = parseJson(read(stores.session, STORAGE_KEYS.legacyVaultMappings));
  const record = parse({ ...kloak, mappings: Array.isArray(mappings) ? mappings : [] });
  return record ? { mode: 'kloak', record } : null;
}

export function forgetLegacyConversation(stores: BrowserStores, openConversationId: string): void {
  for (const key of [STORAGE_KEYS.legacyOpenResearch, STORAGE_KEYS.legacyVaultMappings]) {
    if (read(stores.session, key) !== null) secureRemove(stores.session, key);
  }
  if (read(stores.local, STORAGE_KEYS.legacyVault) !== null) secureRemove(stores.local, STORAGE_KEYS.legacyVault);
  write(stores.local, STORAGE_KEYS.conversationId, openConversationId);
}

export function clearOpenConversationKeys(stores: BrowserStores): void {
  for (const key of [STORAGE_KEYS.legacyVault, STORAGE_KEYS.conversationId]) {
    if (read(stores.local, key) !== null) secureRemove(stores.local, key);
  }
  secureRemovePrefix(stores.session, STORAGE_PREFIX);
}

// The local store: storage keys, sealing at rest, storage jobs and erase. It is the lowest
// layer of the web client: what it needs from above (the native vault, what an erase must
// forget) is handed to it.
export {
  STORAGE_KEYS,
  STORAGE_KEY_TABLE,
  STORAGE_PREFIX,
  KEPT_BY_LOG_OFF,
  DATABASES,
  keptByEraseEverything,
  type StorageKeyName,
} from './storage_keys';
export { SealUnavailableError, SEAL_UNAVAILABLE_MESSAGE, isSealUnavailable } from './seal_errors';
export { createLocalSeal, countedSeal, isSealedBlob, type LocalSeal } from './local_seal';
export type { VaultPort, VaultSealCalls } from './vault_port';
export { closeStorage, reopenStorage, withStorageEpoch, awaitPendingSeals } from './storage_epoch';
export { createBrowserStores, type BrowserStores, type PageStores } from './browser_stores';
export { readSealedKey, writeSealedKey, type SealedRead } from './sealed_value';
export { secureRemove, secureRemovePrefix } from './secure_remove';
export {
  createSettingChanges,
  SETTINGS_SYNCED_EVENT,
  type SettingChange,
  type SettingChanges,
  type SettingReporter,
} from './setting_changes';
export { readProtectedTerms, saveProtectedTerms } from './protected_terms';
export {
  currentConversationId,
  newConversationId,
  restoreLegacyConversation,
  forgetLegacyConversation,
  clearOpenConversationKeys,
  type LegacyConversation,
} from './conversation_keys';
export { randomUuid } from './random_id';
export { eraseAllData, eraseEverything, type EraseOptions } from './erase';
export { createEraseHooks, type EraseHooks } from './erase_hooks';

// Device sync: what the rest of the application mounts and calls.
export { SyncCard, type SyncCardPort } from './SyncCard';
export { SyncLockedRow, type SyncLockedRowPort } from './SyncLockedRow';
export { SyncSettingsNotices, type SyncSettingsNoticesPort } from './SyncSettingsNotices';
export { createPageSync, attachSyncToChatScreen, documentVisibility } from './page_sync';
export type { SyncController, SyncStatus, SyncPhase } from './sync_controller';
export { SETTINGS_SYNCED_EVENT, readSyncNotices } from './synced_preferences';

// The page's device sync, made on first use, and as the chat engine reaches it: a chat held here
// only as a masked copy from another device is read-only, and one held only in the locked sync
// store is unlocked before it opens.
import type { SyncPort } from './sync_contribution';
import type { SyncController } from './sync_controller';

/** The page's sync controller, made when the chat screen first mounts, not at start. */
export interface PageSync {
  get(): SyncController;
  /** The controller when it was made, without making it. */
  existing(): SyncController | null;
  /** Called first by the end of a session (log off): leave the group when linked, then forget it. */
  leaveForLogOff(): Promise<void>;
}

export function lazyPageSync(make: () => SyncController): PageSync {
  let made: SyncController | null = null;
  return {
    get: () => (made ??= make()),
    existing: () => made,
    leaveForLogOff: () => (made ? made.leaveSyncForLogOff() : Promise.resolve()),
  };
}

export function syncChatPort(sync: Pick<PageSync, 'existing'>): SyncPort {
  return {
    isReadOnly: (chatId) => sync.existing()?.isReadOnlySyncedChat(chatId) ?? false,
    prepareOpen: async (chatId) => {
      const controller = sync.existing();
      if (controller?.isLockedSyncedChat(chatId)) await controller.unlockSync();
    },
  };
}

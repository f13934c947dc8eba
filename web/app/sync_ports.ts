// Device sync wired into the chat engine: a chat held here only as a masked copy from another
// device is read-only, and one held only in the locked sync store is unlocked before it opens.
// The controller itself is made when the chat screen first mounts.
import type { SyncPort } from '../chat/ports';
import { existingPageSync } from '../sync/index';

export const syncChatPort: SyncPort = {
  isReadOnly: (chatId) => existingPageSync()?.isReadOnlySyncedChat(chatId) ?? false,
  prepareOpen: async (chatId) => {
    const sync = existingPageSync();
    if (sync?.isLockedSyncedChat(chatId)) await sync.unlockSync();
  },
};

// Device sync in the chat: a chat held here only as a masked copy from another device is
// read-only, so a send to it is refused; one held only in the locked sync store is unlocked
// before it opens.
import type { Contribution } from '../chat/contributions';

// `prepareOpen`: a chat held only in the locked sync store is unlocked before it opens.
export type SyncPort = {
  prepareOpen(chatId: string): Promise<void>;
  // Whether the kept chat is held here only as a masked copy from another device (read-only).
  isReadOnly(chatId: string): boolean;
};

export function syncContribution(sync: SyncPort): Contribution {
  return {
    name: 'sync',
    refuses: (view) => (view.keptId && sync.isReadOnly(view.keptId) ? 'read-only' : undefined),
    beforeOpen: (chatId) => sync.prepareOpen(chatId),
  };
}

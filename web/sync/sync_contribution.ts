// Device sync in the send: a chat held here only as a masked copy from another device is
// read-only, so a send to it is refused.
import type { Contribution } from '../chat/contributions';
import type { ChatOpening } from '../chat/ports';

export type SyncPort = ChatOpening & {
  // Whether the kept chat is held here only as a masked copy from another device (read-only).
  isReadOnly(chatId: string): boolean;
};

export function syncContribution(sync: Pick<SyncPort, 'isReadOnly'>): Contribution {
  return {
    name: 'sync',
    refuses: (view) => (view.keptId && sync.isReadOnly(view.keptId) ? 'read-only' : undefined),
  };
}

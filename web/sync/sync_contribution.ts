// Device sync in the send: a chat held here only as a masked copy from another device is
// read-only, so a send to it is refused.
import type { Contribution } from '../chat/contributions';
import type { SyncPort } from '../chat/ports';

export function syncContribution(sync: Pick<SyncPort, 'isReadOnly'>): Contribution {
  return {
    name: 'sync',
    refuses: (view) => (view.keptId && sync.isReadOnly(view.keptId) ? 'read-only' : undefined),
  };
}

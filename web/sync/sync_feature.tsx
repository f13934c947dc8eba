// Device sync as one feature: the read-only refusal and the unlock before a synced chat opens,
// the locked row above the chat list and the notices of settings another device changed, the
// settings card, and the sync run (config, unlock, long poll, the pull every minute) while a
// chat screen is open.
import type { Feature } from '../ui/feature';
import { syncChatPort, type PageSync } from './page_sync_handle';
import { attachSyncToChatScreen } from './page_sync';
import { SyncCard } from './SyncCard';
import { SyncLockedRow } from './SyncLockedRow';
import { SyncSettingsNotices, type SyncSettingsNoticesPort } from './SyncSettingsNotices';
import { syncContribution } from './sync_contribution';

export function syncFeature(units: { sync: PageSync; storage: Storage }): Feature {
  const { sync } = units;
  const port = syncChatPort(sync);
  const notices: SyncSettingsNoticesPort = {
    storage: units.storage,
    accept: (kind) => sync.get().acceptSyncSuggestion(kind),
  };
  return {
    name: 'sync',
    chat: {
      ...syncContribution(port),
      slots: {
        railTop: () => <SyncLockedRow sync={sync.get()} />,
        dockTop: () => <SyncSettingsNotices port={notices} />,
      },
    },
    settingsCards: [
      { name: 'device-sync', page: 'research_mode', place: 'deviceSync', draw: () => <SyncCard sync={sync.get()} /> },
    ],
    onScreen: (screen) =>
      attachSyncToChatScreen({
        sync: sync.get(),
        refreshList: () => void screen.rail.refreshList().catch(() => undefined),
        onChatsChanged: (ids) => void screen.conversation.closeIfDeletedElsewhere(ids),
      }),
  };
}

// What a linked phone changed in the settings of this computer, shown in the chat screen's
// dock: a change that was applied is told once; one that would weaken privacy here, and that
// this computer's user chose against, is only suggested, with a button to take it.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import {
  dismissSyncNotice,
  readSyncNotices,
  SETTINGS_SYNCED_EVENT,
  type PreferenceStorage,
  type SyncNotice,
} from './synced_preferences';
import { DialogActions } from '../widgets/DialogActions';

export type SyncSettingsNoticesPort = {
  storage: PreferenceStorage;
  accept(kind: 'suggestDirect' | 'suggestWebSearch'): void;
};

// In the order they are shown; a suggestion carries the button that takes it.
const NOTICES: readonly { notice: SyncNotice; text: string; take?: string }[] = [
  { notice: 'suggestDirect', text: 'sync.settings.suggestDirect', take: 'sync.settings.useDirect' },
  { notice: 'suggestWebSearch', text: 'sync.settings.suggestWebSearch', take: 'sync.settings.useWebSearch' },
  { notice: 'direct', text: 'sync.settings.direct' },
  { notice: 'webSearch', text: 'sync.settings.webSearch' },
];

export function SyncSettingsNotices({ port }: { port: SyncSettingsNoticesPort }) {
  const [shown, setShown] = useState(() => readSyncNotices(port.storage));
  useEffect(() => {
    const reread = () => setShown(readSyncNotices(port.storage));
    reread();
    globalThis.addEventListener(SETTINGS_SYNCED_EVENT, reread);
    return () => globalThis.removeEventListener(SETTINGS_SYNCED_EVENT, reread);
  }, [port]);
  const close = (notice: SyncNotice) => {
    dismissSyncNotice(port.storage, notice);
    setShown(readSyncNotices(port.storage));
  };
  const open = NOTICES.filter(({ notice }) => shown[notice]);
  if (open.length === 0) return null;
  return (
    <>
      {open.map(({ notice, text, take }) => (
        <section key={notice} className="banner sync-settings-notice" role="status" data-notice={notice}>
          <p className="banner-body">{translate(text)}</p>
          <DialogActions
            className="banner-actions"
            cancel={{ label: translate(take ? 'notify.notNow' : 'common.gotIt'), onClick: () => close(notice) }}
            confirm={
              take
                ? {
                    label: translate(take),
                    onClick: () => {
                      port.accept(notice as 'suggestDirect' | 'suggestWebSearch');
                      setShown(readSyncNotices(port.storage));
                    },
                  }
                : undefined
            }
          />
        </section>
      ))}
    </>
  );
}

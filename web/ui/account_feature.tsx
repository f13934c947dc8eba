// The account and this computer as one feature: the account card and the log-off dialog it
// opens, this computer's section (lock, keyring, updates) and "Erase everything".
import { AccountCard } from '../account/AccountCard';
import { LogOffDialog } from '../account/LogOffDialog';
import type { ReadyUpdates } from '../updates/ready_update';
import { ReadyUpdateRow } from '../updates/ReadyUpdateRow';
import { EraseDataCard } from './EraseDataCard';
import type { Feature, ScreenHandle } from './feature';
import { MacSettingsSection } from './MacSettingsSection';
import type { SheetHost } from './sheet_host';

/** The log-off dialog's name, for the profile menu that opens it too. */
export const LOG_OFF_SHEET = 'log-off';

export function accountFeature(units: { sheets: SheetHost; screen: ScreenHandle; updates: ReadyUpdates }): Feature {
  const { sheets, screen, updates } = units;
  return {
    name: 'account',
    settingsCards: [
      {
        name: 'account',
        page: 'subscription',
        place: 'account',
        draw: ({ closeSheet }) => (
          <AccountCard
            onLogOff={() => {
              closeSheet();
              sheets.show(LOG_OFF_SHEET);
            }}
          />
        ),
      },
      {
        name: 'this-computer',
        page: 'about',
        place: 'macSettings',
        draw: () => <MacSettingsSection readyUpdate={<ReadyUpdateRow updates={updates} />} updates={updates} />,
      },
      {
        name: 'erase-data',
        page: 'data',
        place: 'eraseData',
        draw: () => (
          <EraseDataCard
            onErase={async () => {
              await screen.current()?.sessionEnd.endSession('erase');
            }}
          />
        ),
      },
    ],
    sheets: [
      {
        name: LOG_OFF_SHEET,
        draw: (onClose) => (
          <LogOffDialog onCancel={onClose} onLogOff={() => void screen.current()?.sessionEnd.endSession('log-off')} />
        ),
      },
    ],
  };
}

// Reminders as one feature: the page's reminders over the sealed store, their part in the chat,
// the settings row that opens their list, and their clean-up before the stores are erased.
import { translate } from '../i18n/index';
import type { LocalSeal } from '../store/local_seal';
import type { Feature } from '../ui/feature';
import { LinkRow } from '../ui/SettingsSheet';
import { remindersContribution } from './reminders_contribution';
import { createPageReminders, type PageReminders } from './reminders_port';

// `reminders`: the page's reminders as the tests give them; built from the store otherwise.
export function remindersFeature(units: {
  seal: LocalSeal;
  indexedDB: IDBFactory | null;
  local: Storage;
  reminders?: PageReminders;
}): Feature {
  const reminders = units.reminders ?? createPageReminders(units.seal, units.indexedDB, units.local);
  return {
    name: 'reminders',
    chat: remindersContribution(reminders.port),
    settingsCards: [
      {
        name: 'reminders',
        page: 'research_mode',
        place: 'chatsLinks',
        draw: ({ closeSheet }) => (
          <div className="set-card">
            <LinkRow
              label={translate('reminders.title')}
              hint={translate('reminders.settings.detail')}
              onOpen={() => {
                closeSheet();
                reminders.openList();
              }}
            />
          </div>
        ),
      },
    ],
    erase: { beforeEraseData: () => reminders.clearBeforeErase() },
  };
}

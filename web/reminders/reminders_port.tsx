// The reminders as the chat engine and the main screen reach them: one controller for the
// page, over the page's store, the host's notifications and the one synchronisation chain.
import type { RemindersPort } from '../chat/ports';
import { onNativeEvent } from '../shell/bridge';
import type { ReminderOfferParsed } from './reminder_model';
import { nativeReminders, pageSyncChain } from './reminder_notifications';
import { RemindersController } from './reminders_controller';
import { forgetRemindersStore, getRemindersStore } from './reminders_store';
import { ReminderCardSlot, RemindersRailEntry, RemindersScreens } from './RemindersScreens';

let shared: RemindersController | undefined;

export function pageRemindersController(): RemindersController {
  shared ??= new RemindersController({
    store: getRemindersStore(),
    facade: nativeReminders,
    chain: pageSyncChain,
    onNativeEvent,
    document: globalThis.document,
  });
  return shared;
}

/** Opens the reminders list (the settings row). */
export const openRemindersList = (): void => pageRemindersController().openList();

export function remindersPort(controller: () => RemindersController = pageRemindersController): RemindersPort {
  return {
    parseScheduleOffer: (value) => controller().readOffer(value),
    offerReminder: (conversationId, offer, index, mode) =>
      controller().takeOffer(conversationId, index, offer as ReminderOfferParsed, mode),
    scheduleCards: () => true,
    schedulePending: (conversationId) => controller().pendingSummary(conversationId),
    card: (input) => <ReminderCardSlot key="reminder-card" controller={controller()} input={input} />,
    railEntry: ({ onOpen }) => <RemindersRailEntry controller={controller()} onOpen={onOpen} />,
    screens: () => <RemindersScreens controller={controller()} />,
  };
}

// Before an erase or a log off: every reminder request leaves the desktop and the delivered
// notifications of every known reminder are cleared, once the sync runs in flight are over.
// The page then starts again from an empty store.
export async function clearRemindersBeforeErase(): Promise<void> {
  const store = getRemindersStore();
  const snapshot = await store.load().catch(() => undefined);
  const ids = new Set([...(snapshot?.reminders ?? []).map((r) => r.id), ...(snapshot?.gone ?? []).map((g) => g.id)]);
  await pageSyncChain.clearAll([...ids]);
  forgetRemindersStore();
  shared = undefined;
}

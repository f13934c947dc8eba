// The reminders as the chat engine and the main screen reach them: one controller for the
// page, over the page's store, the host's notifications and the one synchronisation chain.
import type { ReactNode } from 'react';
import type { ReminderOffer } from '../chat/chat_types';
import type { ReplyCardInput } from '../chat/ports';
import { onNativeEvent } from '../shell/bridge';
import type { LocalSeal } from '../store/local_seal';
import type { ReminderOfferParsed } from './reminder_model';
import { nativeReminders, syncChain } from './reminder_notifications';
import { RemindersController } from './reminders_controller';
import { pageRemindersStore, type RemindersStore } from './reminders_store';
import { ReminderCardSlot, RemindersRailEntry, RemindersScreens } from './RemindersScreens';

// What the reminders give the chat: the offer read from a done event and handed over with the
// answer, the open offer of the next request, and what the screen draws (the card under a reply,
// the rail entry, the sheets of the open chat).
export type PendingOffer = { kind: string; what: string; whenWords?: string };

// What each chat request asks of the reminders: whether reply cards are drawn, and the chat's
// open offer; nothing without one.
export type ReminderRequests = {
  scheduleCards(): boolean;
  schedulePending(conversationId: string): PendingOffer | undefined;
};

export type RemindersPort = ReminderRequests & {
  // Reads the done event's `schedule_offer`; nothing when it is not a valid offer.
  parseScheduleOffer(value: unknown): ReminderOffer | undefined;
  // Hands the offer of a finished turn to the reminders controller, for the chat it came in:
  // a reply that ends after the user switched chats still lands in its own.
  offerReminder(conversationId: string, offer: ReminderOffer, messageIndex: number, mode: 'direct' | 'kloak'): void;
  card(input: ReplyCardInput): ReactNode;
  railEntry(input: { onOpen: () => void }): ReactNode;
  screens(input: { conversationId: string | undefined }): ReactNode;
};

export interface PageReminders {
  /** The page's controller, made on first use and again after an erase. */
  controller(): RemindersController;
  port: RemindersPort;
  /** Opens the reminders list (the settings row). */
  openList(): void;
  /** Before an erase or a log off (see below). */
  clearBeforeErase(): Promise<void>;
}

// The store and controller are made on first use, so a page that never shows a reminder opens
// no database and no channel; an erase forgets both and the page starts from an empty store.
export function createPageReminders(seal: LocalSeal, indexedDB: IDBFactory | null, local: Storage): PageReminders {
  // The one chain every schedule run of the page waits its turn on.
  const chain = syncChain(nativeReminders);
  let store: RemindersStore | undefined;
  let controller: RemindersController | undefined;
  const storeOf = () => (store ??= pageRemindersStore(seal, indexedDB, local));
  const controllerOf = () =>
    (controller ??= new RemindersController({
      store: storeOf(),
      facade: nativeReminders,
      chain,
      onNativeEvent,
      document: globalThis.document,
    }));
  return {
    controller: controllerOf,
    port: remindersPort(controllerOf),
    openList: () => controllerOf().openList(),
    // Every reminder request leaves the desktop and the delivered notifications of every known
    // reminder are cleared, once the sync runs in flight are over.
    async clearBeforeErase() {
      const snapshot = await storeOf()
        .load()
        .catch(() => undefined);
      const ids = new Set([
        ...(snapshot?.reminders ?? []).map((r) => r.id),
        ...(snapshot?.gone ?? []).map((g) => g.id),
      ]);
      await chain.clearAll([...ids]);
      store = undefined;
      controller = undefined;
    },
  };
}

function remindersPort(controller: () => RemindersController): RemindersPort {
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

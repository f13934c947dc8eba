// Reminders in the chat: each request carries the schedule cards switch and the chat's open
// offer; the done event's offer is read during a send and handed over with the answer, for the
// chat it came in; the screen draws the offer's card, the rail entry and the reminders' sheets.
import type { Contribution } from '../chat/contributions';
import type { RemindersPort } from './reminders_port';
import { pendingOfferFor, reminderBodyFields } from './reminder_request';

export function remindersContribution(reminders: RemindersPort): Contribution {
  return {
    name: 'reminders',
    requestFields(turn, request) {
      const bodyFields = {
        ...request.bodyFields,
        ...reminderBodyFields(reminders.scheduleCards(), pendingOfferFor(reminders, turn)),
      };
      if (turn.kind !== 'send') return { bodyFields };
      return { bodyFields, readScheduleOffer: (value) => reminders.parseScheduleOffer(value) };
    },
    onDone(turn) {
      const offer = turn.done?.scheduleOffer;
      if (offer)
        reminders.offerReminder(turn.conversationId, offer, turn.index, turn.mode === 'protected' ? 'kloak' : 'direct');
    },
    slots: { replyCard: reminders.card, railEntry: reminders.railEntry, screens: reminders.screens },
  };
}

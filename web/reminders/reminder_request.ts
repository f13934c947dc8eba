// The reminders' keys of a chat request: the schedule cards switch and the chat's open offer,
// which the service reads to word its next answer. In Kloak the offer's text goes out beside
// the sealed turn, so every real value the chat's placeholder store knows is masked in it first.
import { maskKnownOriginals, type PlaceholderVault } from '../kloak/index';
import { cutAtCodePoint } from '../lib/code_points';
import type { PendingOffer, RemindersPort } from './reminders_port';
import type { ConversationMode } from '../chat/record';

// The chat's open reminder offer for the next request; nothing without one or when the
// reminders fail to say.
export function pendingOfferFor(
  reminders: Pick<RemindersPort, 'schedulePending'>,
  chat: { conversationId: string; mode: ConversationMode; vault: PlaceholderVault },
): PendingOffer | undefined {
  let pending: PendingOffer | undefined;
  try {
    pending = reminders.schedulePending(chat.conversationId);
  } catch {
    return undefined;
  }
  if (!pending || chat.mode !== 'protected') return pending;
  return { ...pending, what: maskKnownOriginals(pending.what, chat.vault.all(), { keepNameStarts: false }) };
}

// `schedule_cards` while the cards are on, and `schedule_pending` for an offer of kind
// "reminder" or "check" whose trimmed text is not empty, trimmed and cut.
export function reminderBodyFields(cards: boolean, pending: PendingOffer | undefined): Record<string, unknown> {
  if (!cards) return {};
  const fields: Record<string, unknown> = { schedule_cards: 1 };
  const what = typeof pending?.what === 'string' ? pending.what.trim() : '';
  if (pending && (pending.kind === 'reminder' || pending.kind === 'check') && what) {
    fields.schedule_pending = {
      kind: pending.kind,
      what: cutAtCodePoint(what, 200),
      when_words: typeof pending.whenWords === 'string' ? cutAtCodePoint(pending.whenWords, 80) : '',
    };
  }
  return fields;
}

// The stored state of the reminders: the records and the offer cards under chat replies, as
// pure operations on one snapshot. Every operation returns a new snapshot.
import { pruneDoneReminders, type ReminderOfferParsed, type ReminderRecord } from './reminder_model';

export type CardState = 'open' | 'saved' | 'dismissed' | 'cancelled' | 'replaced';
export type ChatMode = 'direct' | 'kloak';

export type ReminderOfferCard = {
  key: string;
  offer: ReminderOfferParsed;
  state: CardState;
  mode: ChatMode;
  at: string;
  reminderId?: string;
};

export type GoneEntry = { id: string; at: string };

export type RemindersSnapshot = {
  v: 1;
  reminders: ReminderRecord[];
  cards: ReminderOfferCard[];
  gone: GoneEntry[];
};

export const emptySnapshot = (): RemindersSnapshot => ({ v: 1, reminders: [], cards: [], gone: [] });

const MAX_REMINDERS = 500;
const MAX_CARDS = 200;
const DAY_MS = 86_400_000;
const CARD_KEEP_MS = 60 * DAY_MS;
const GONE_KEEP_MS = 31 * DAY_MS;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const isText = (value: unknown): value is string => typeof value === 'string';

function isRecord(value: unknown): value is ReminderRecord {
  if (!isObject(value)) return false;
  return (
    value.v === 1 &&
    value.kind === 'reminder' &&
    isText(value.id) &&
    value.id.length >= 1 &&
    value.id.length <= 64 &&
    isText(value.text) &&
    isText(value.due) &&
    isText(value.repeat) &&
    (value.mode === 'kloak' || value.mode === 'direct') &&
    (value.state === 'scheduled' || value.state === 'done') &&
    isText(value.updatedAt)
  );
}

const isCard = (value: unknown): value is ReminderOfferCard =>
  isObject(value) && isText(value.key) && isObject(value.offer) && isText(value.state);
const isGone = (value: unknown): value is GoneEntry => isObject(value) && isText(value.id) && isText(value.at);

export function normaliseOnRead(value: unknown): RemindersSnapshot {
  if (!isObject(value) || value.v !== 1) return emptySnapshot();
  return {
    v: 1,
    reminders: listOf(value.reminders).filter(isRecord),
    cards: listOf(value.cards).filter(isCard),
    gone: listOf(value.gone).filter(isGone),
  };
}

// An unreadable time counts as old enough to go.
const youngerThan = (at: string, now: Date, keepMs: number): boolean => {
  const t = Date.parse(at);
  return !Number.isNaN(t) && t >= now.getTime() - keepMs;
};

export function normaliseForWrite(snapshot: RemindersSnapshot, now: Date): RemindersSnapshot {
  return {
    v: 1,
    reminders: pruneDoneReminders(snapshot.reminders, now).slice(-MAX_REMINDERS),
    cards: snapshot.cards.filter((c) => youngerThan(c.at, now, CARD_KEEP_MS)).slice(-MAX_CARDS),
    gone: snapshot.gone.filter((g) => youngerThan(g.at, now, GONE_KEEP_MS)),
  };
}

/** The conversation id of a card key: the part before the last ":". */
export function cardConversationId(key: string): string {
  const last = key.lastIndexOf(':');
  return last > 0 ? key.slice(0, last) : key;
}

export const isReminderOffer = (
  offer: ReminderOfferParsed | undefined,
): offer is Extract<ReminderOfferParsed, { what: string }> =>
  offer !== undefined && (offer.kind === 'reminder' || offer.kind === 'check');

export function openOfferCard(snapshot: RemindersSnapshot, conversationId: string): ReminderOfferCard | undefined {
  const prefix = `${conversationId}:`;
  for (let i = snapshot.cards.length - 1; i >= 0; i -= 1) {
    const card = snapshot.cards[i];
    if (card.key.startsWith(prefix) && card.state === 'open' && isReminderOffer(card.offer)) return card;
  }
  return undefined;
}

export function pendingOfferSummary(
  snapshot: RemindersSnapshot,
  conversationId: string,
): { kind: string; what: string; whenWords: string } | undefined {
  const card = openOfferCard(snapshot, conversationId);
  if (!card || !isReminderOffer(card.offer)) return undefined;
  return { kind: card.offer.kind, what: card.offer.what, whenWords: card.offer.whenWords };
}

export const findCard = (snapshot: RemindersSnapshot, key: string): ReminderOfferCard | undefined =>
  snapshot.cards.find((c) => c.key === key);

export function putCard(snapshot: RemindersSnapshot, card: ReminderOfferCard): RemindersSnapshot {
  return { ...snapshot, cards: [...snapshot.cards.filter((c) => c.key !== card.key), card] };
}

const withCard = (snapshot: RemindersSnapshot, key: string, change: (c: ReminderOfferCard) => ReminderOfferCard) => ({
  ...snapshot,
  cards: snapshot.cards.map((c) => (c.key === key ? change(c) : c)),
});

export function takeOfferCard(
  snapshot: RemindersSnapshot,
  conversationId: string,
  index: number,
  offer: ReminderOfferParsed,
  mode: ChatMode,
  now: Date,
): RemindersSnapshot {
  const key = `${conversationId}:${index}`;
  const open = openOfferCard(snapshot, conversationId);
  const at = now.toISOString();
  if (offer.kind === 'cancel')
    return open ? withCard(snapshot, open.key, (c) => ({ ...c, state: 'cancelled', at })) : snapshot;
  let next = snapshot;
  if (isReminderOffer(offer) && open && open.key !== key)
    next = withCard(next, open.key, (c) => ({ ...c, state: 'replaced', at }));
  return { ...next, cards: [...next.cards.filter((c) => c.key !== key), { key, offer, state: 'open', mode, at }] };
}

export function putReminder(snapshot: RemindersSnapshot, record: ReminderRecord): RemindersSnapshot {
  return {
    ...snapshot,
    reminders: [...snapshot.reminders.filter((r) => r.id !== record.id), record],
    gone: snapshot.gone.filter((g) => g.id !== record.id),
  };
}

export function deleteReminder(snapshot: RemindersSnapshot, id: string, now: Date): RemindersSnapshot {
  return {
    v: 1,
    reminders: snapshot.reminders.filter((r) => r.id !== id),
    cards: snapshot.cards.map((c) => {
      if (c.reminderId !== id) return c;
      const { reminderId: _gone, ...rest } = c;
      return { ...rest, state: 'dismissed' };
    }),
    gone: [...snapshot.gone.filter((g) => g.id !== id), { id, at: now.toISOString() }],
  };
}

export function updateReminder(
  snapshot: RemindersSnapshot,
  id: string,
  change: (record: ReminderRecord) => ReminderRecord,
): RemindersSnapshot {
  if (!snapshot.reminders.some((r) => r.id === id)) return snapshot;
  return { ...snapshot, reminders: snapshot.reminders.map((r) => (r.id === id ? change(r) : r)) };
}

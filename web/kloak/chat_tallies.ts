// The per-chat privacy tallies of this page: what each chat's calls sent, counted by the privacy
// report's store and carried in the chat's kept record. One per application, built by the root;
// the least recently updated chats fall out beyond 2,000.
import { activity, isValidTally, newTally, type MonthTally } from './tallies';

const maxChatTallies = 2000;

export interface ChatTallies {
  /** The chat's tally; none before anything of it was counted or restored. */
  get(conversationId: string): MonthTally | undefined;
  /** Counts into the chat's tally; a failing update leaves it as it was. */
  update(conversationId: string, update: (tally: MonthTally) => MonthTally): void;
  /** A tally read from a chat record replaces the one in memory only when that shows less activity. */
  restore(conversationId: string, tally: unknown): void;
  /** Forgets every chat's tally ("Erase everything"). */
  forget(): void;
}

export function createChatTallies(): ChatTallies {
  const tallies = new Map<string, MonthTally>();
  const set = (conversationId: string, tally: MonthTally) => {
    tallies.delete(conversationId);
    tallies.set(conversationId, tally);
    while (tallies.size > maxChatTallies) tallies.delete(tallies.keys().next().value as string);
  };
  return {
    get: (conversationId) => tallies.get(conversationId),
    update(conversationId, update) {
      try {
        set(conversationId, update(tallies.get(conversationId) ?? newTally()));
      } catch {
        /* swallowed */
      }
    },
    restore(conversationId, tally) {
      if (!isValidTally(tally)) return;
      const current = tallies.get(conversationId);
      if (!current || activity(current) < activity(tally)) set(conversationId, tally);
    },
    forget: () => tallies.clear(),
  };
}

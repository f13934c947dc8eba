// The reminders' part of a request: the keys go with a send and a re-ask, the done event's
// reader with a send only, beside the keys contributions before it added.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault } from '../kloak/index';
import type { RequestTurn } from '../chat/contributions';
import { remindersContribution } from './reminders_contribution';

function turnOf(kind: RequestTurn['kind']): RequestTurn {
  const vault = new PlaceholderVault('chat');
  vault.put({
    placeholder: '[EMAIL_1]',
    original: 'anna@example.org',
    type: 'EMAIL',
    rehydratable: true,
    confidence: 1,
  });
  return { kind, conversationId: 'chat', mode: 'protected', vault } as unknown as RequestTurn;
}

const reminders = {
  parseScheduleOffer: () => undefined,
  offerReminder() {},
  card: () => null,
  railEntry: () => null,
  screens: () => null,
  scheduleCards: () => true,
  schedulePending: () => ({ kind: 'reminder', what: 'mail anna@example.org', whenWords: 'at 10:00' }),
};

describe('the reminders contribution', () => {
  it.each([
    ['send', true],
    ['reask', false],
  ] as const)('a %s carries the masked offer (the reader: %s)', async (kind, reads) => {
    const fields = await remindersContribution(reminders).requestFields!(turnOf(kind), {
      wireHistory: [],
      bodyFields: { earlier: true },
    });
    expect(fields.bodyFields).toEqual({
      earlier: true,
      schedule_cards: 1,
      schedule_pending: { kind: 'reminder', what: 'mail [EMAIL_1]', when_words: 'at 10:00' },
    });
    expect(typeof fields.readScheduleOffer === 'function').toBe(reads);
  });
});

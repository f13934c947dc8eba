import { describe, expect, it } from 'vitest';
import { PlaceholderVault } from '../kloak/index';
import { pendingOfferFor, reminderBodyFields } from './reminder_request';

function vaultWith(...pairs: [string, string][]): PlaceholderVault {
  const vault = new PlaceholderVault('chat');
  for (const [placeholder, original] of pairs)
    vault.put({ placeholder, original, type: 'EMAIL', rehydratable: true, confidence: 1 });
  return vault;
}

const port = (what: string) => ({
  scheduleCards: () => false,
  schedulePending: () => ({ kind: 'reminder', what, whenWords: 'at 10:00' }),
});

// The pending offer's text leaves beside the gate, so in Kloak it is masked on its own.
describe('the pending reminder offer of the next request', () => {
  it.each([
    ['protected', 'mail anna@example.org at 10', 'mail [TOKEN_1] at 10'],
    ['protected', 'mail [TOKEN_1] at 10', 'mail [TOKEN_1] at 10'],
    ['open_research', 'mail anna@example.org at 10', 'mail anna@example.org at 10'],
  ] as const)('in %s mode, %s goes out as %s', (mode, what, sent) => {
    const vault = vaultWith(['[TOKEN_1]', 'anna@example.org']);
    expect(pendingOfferFor(port(what), { conversationId: 'chat', mode, vault })?.what).toBe(sent);
  });

  it('a failing provider gives no pending offer', () => {
    const failing = {
      scheduleCards: () => false,
      schedulePending: () => {
        throw new Error('gone');
      },
    };
    expect(pendingOfferFor(failing, { conversationId: 'chat', mode: 'protected', vault: vaultWith() })).toBeUndefined();
  });
});

describe('the reminders’ keys of a request', () => {
  it('sends a pending reminder trimmed and cut', () => {
    const fields = reminderBodyFields(true, { kind: 'check', what: `  ${'w'.repeat(250)} `, whenWords: undefined });
    expect(fields.schedule_pending).toEqual({ kind: 'check', what: 'w'.repeat(200), when_words: '' });
    expect(reminderBodyFields(true, { kind: 'note', what: 'x' }).schedule_pending).toBeUndefined();
  });

  it.each([
    ['cards on, no offer', true, undefined, { schedule_cards: 1 }],
    ['cards off, with an offer', false, { kind: 'reminder', what: 'call Anna' }, {}],
    ['an offer of blanks', true, { kind: 'reminder', what: '   ' }, { schedule_cards: 1 }],
  ] as const)('%s', (_name, cards, pending, expected) => {
    expect(reminderBodyFields(cards, pending)).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { PlaceholderVault } from '../kloak/index';
import { pendingOfferFor } from './conversation_controller';
import { unwiredPorts } from './ports';

function vaultWith(...pairs: [string, string][]): PlaceholderVault {
  const vault = new PlaceholderVault('chat');
  for (const [placeholder, original] of pairs)
    vault.put({ placeholder, original, type: 'EMAIL', rehydratable: true, confidence: 1 });
  return vault;
}

const port = (what: string) => ({
  ...unwiredPorts.reminders,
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
      ...unwiredPorts.reminders,
      schedulePending: () => {
        throw new Error('gone');
      },
    };
    expect(pendingOfferFor(failing, { conversationId: 'chat', mode: 'protected', vault: vaultWith() })).toBeUndefined();
  });
});

// The two guards that keep a value protected later out of what is sent: the history's own
// re-masking of earlier turns, and the Kloak gate's re-masking of every earlier message. Each is
// held by a test of its own; with automatic detection off the gate is the only one.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, Scrubber, applyAndSeal, defaultViewSettings } from '../kloak/index';
import { createKloakGate } from './gates';
import { appendUserTurn, emptyThread, type ThreadState } from './thread';

const TERM = 'Brackenfold';
// A chat whose first turns went out before the user protected the farm's name.
const earlier: ThreadState = {
  ...emptyThread(),
  wireHistory: [
    { role: 'user', content: `Meet me at ${TERM} farm` },
    { role: 'assistant', content: `${TERM} farm sounds lovely; BRACKENFOLD it is.` },
  ],
};

// The conversation's store after the term was protected, and the next turn sealed into it.
function nextTurn(automaticDetection: boolean) {
  const vault = new PlaceholderVault('c');
  const scrubber = new Scrubber({ customTerms: [TERM], automaticDetection });
  const result = scrubber.scrub(`And ${TERM} again`, vault, defaultViewSettings);
  return { vault, scrubber, result };
}

async function sentBody(wireHistory: ThreadState['wireHistory'], vault: PlaceholderVault, result: unknown) {
  let body = '';
  const gate = createKloakGate(
    'https://service.test',
    async (_url: string, init?: RequestInit) => {
      body = String(init?.body ?? '');
      throw new Error('stop here');
    },
    () => ({}),
  );
  await expect(async () => {
    for await (const _piece of gate.sendChat({ result, wireHistory, model: 'private-chat', vault }));
  }).rejects.toThrow();
  return body;
}

describe('a value protected later', () => {
  it('is masked in the earlier turns the history keeps', () => {
    const { vault, scrubber, result } = nextTurn(true);
    const thread = appendUserTurn(result, vault, defaultViewSettings, earlier, scrubber);
    const wire = thread.wireHistory.map((m) => m.content).join('\n');
    expect(wire).not.toMatch(/brackenfold/i);
    expect(thread.wireHistory[0].content).toBe('Meet me at [TOKEN_1] farm');
  });

  it.each([
    ['on', true],
    ['off', false],
  ])('never leaves through the gate in an earlier turn (detection %s)', async (_on, automatic) => {
    const { vault, result } = nextTurn(automatic);
    // The history as it stood, not masked again: the gate alone must keep the term out.
    const wire = [...earlier.wireHistory, { role: 'user' as const, content: result.scrubbed }];
    const body = await sentBody(wire, vault, result);
    expect(body).toContain('Meet me at [TOKEN_1] farm');
    expect(body).not.toMatch(/brackenfold/i);
  });

  it('with detection off the history keeps it as written, and the gate masks it on the way out', async () => {
    const { vault, scrubber, result } = nextTurn(false);
    const thread = appendUserTurn(result, vault, defaultViewSettings, earlier, scrubber);
    expect(thread.wireHistory[0].content).toBe(`Meet me at ${TERM} farm`);
    expect(await sentBody(thread.wireHistory, vault, result)).not.toMatch(/brackenfold/i);
  });

  it('a floor value mapped later is masked in earlier turns too', async () => {
    const iban = 'NL91 ABNA 0417 1643 00';
    const vault = new PlaceholderVault('c');
    const text = `Use ${iban} again`;
    const start = text.indexOf(iban);
    const result = applyAndSeal(
      text,
      [{ start, end: start + iban.length, type: 'IBAN', confidence: 0.99, original: iban, source: 'regex' }],
      vault,
      defaultViewSettings,
    );
    const wire = [
      { role: 'user' as const, content: `Pay ${iban} please` },
      { role: 'user' as const, content: result.scrubbed },
    ];
    expect(await sentBody(wire, vault, result)).not.toContain('0417');
  });
});

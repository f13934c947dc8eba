// The review's outcome and the turn that follows it: a phrase the user adds in the review is
// masked in that very send, and what the review shows is what leaves. No real request leaves:
// the gate's fetch records the body and stops the turn.
import { describe, expect, it } from 'vitest';
import { Scrubber, type NameDetector } from '../kloak/index';
import { createDirectGate, createKloakGate } from '../chat/gates';
import { withPorts } from '../chat/ports';
import { ChatSession } from '../chat/send_flow';
import { ReviewSession, type ReviewRequest } from './review_session';

const NAME = 'Tamsin Quellby';
// The name model's stand-in: it finds the full name, and a lower-case name no rule finds.
const finder: NameDetector = {
  async detect(text: string) {
    return [NAME, 'vellmarsh'].flatMap((name) => {
      const at = text.indexOf(name);
      return at < 0 ? [] : [{ start: at, end: at + name.length, type: 'PERSON_NAME' as const, confidence: 0.95 }];
    });
  },
};

async function until<T>(read: () => T | undefined): Promise<T> {
  for (let i = 0; i < 500; i++) {
    const value = read();
    if (value !== undefined) return value;
    await new Promise((r) => setImmediate(r));
  }
  throw new Error('the condition never held');
}

// Sends `message` in Kloak Chat; once the review is open, `act` works on it (through `current`,
// the review as it stands) and sends.
async function sendThroughReview(
  message: string,
  act: (current: () => ReviewRequest) => Promise<void>,
  automatic = true,
) {
  let terms: string[] = [];
  const reviews = new ReviewSession({
    terms: () => terms,
    saveTerms: async (list) => {
      terms = list;
      return true;
    },
    automaticDetection: () => automatic,
    detector: finder,
  });
  let open: ReviewRequest | undefined;
  reviews.subscribe((request) => (open = request));
  const bodies: string[] = [];
  const capture = async (_url: string, init?: RequestInit): Promise<Response> => {
    bodies.push(String(init?.body ?? ''));
    throw new Error('stop here');
  };
  const session = new ChatSession(
    {
      kloakGate: createKloakGate('https://service.test', capture, () => ({})),
      directGate: createDirectGate('https://service.test', capture, () => ({})),
      scrubber: new Scrubber(),
      freshScrubber: (extra = []) => new Scrubber({ customTerms: [...terms, ...extra], automaticDetection: automatic }),
      contextualDetector: finder,
      storage: { getItem: () => null, setItem: () => undefined },
      askKloakConsent: async () => true,
      ports: withPorts({ review: reviews.port }),
    },
    'protected',
    'conv-review',
  );
  const sent = session.sendMessage(message);
  await until(() => open);
  await act(() => open!);
  await sent;
  return { body: await until(() => bodies.at(-1)), terms };
}

describe('a phrase added in the review', () => {
  it.each([
    ['for this message', false, 'Ask Tamsin Quellby whether bluebird Phase two is still on', 'bluebird'],
    ['saved', true, 'Ask Tamsin Quellby whether bluebird Phase two is still on', 'bluebird'],
    ['typed in another case', false, 'Ask Tamsin Quellby whether Bluebird Phase two is still on', 'BLUEBIRD'],
    ['in capitals in the message', true, 'Ask Tamsin Quellby whether BLUEBIRD Phase two is on', 'bluebird'],
    ['at the end of a line', false, 'Ask Tamsin Quellby about bluebird\nPhase two is next', 'Bluebird'],
    [
      'beside a name only the model finds',
      false,
      'Tamsin Quellby thinks bluebird Phase two suits vellmarsh',
      'bluebird',
    ],
  ])('is masked in that send, with the placeholder the review showed (%s)', async (_case, persist, message, phrase) => {
    let shown = new Map<string, string>();
    let first: string[] = [];
    const { body } = await sendThroughReview(message, async (current) => {
      first = current().rows.map((row) => row.token);
      expect(await current().addTerm(phrase, persist)).toBe('added');
      shown = new Map(current().rows.map((row) => [row.original.toLowerCase(), row.token]));
      current().send(new Map());
    });
    expect(body.toLowerCase()).not.toContain('bluebird');
    expect(body).not.toContain('Quellby');
    expect(body).not.toContain('vellmarsh');
    expect(shown.get('bluebird')).toMatch(/^\[TOKEN_\d+\]$/);
    for (const token of [...first, ...shown.values()]) expect(body).toContain(token);
    expect(body).toContain('Phase two');
  });
});

describe('with automatic detection off', () => {
  it('an IBAN leaves as the placeholder the review showed, the name as written', async () => {
    let rows: ReviewRequest['rows'] = [];
    const iban = 'NL91 ABNA 0417 1643 00';
    const { body } = await sendThroughReview(
      `Pay ${iban} for ${NAME} today`,
      async (current) => {
        rows = current().rows;
        current().send(new Map([[iban, 'ignore']]));
      },
      false,
    );
    expect(rows.map((r) => [r.original, r.locked])).toEqual([[iban, true]]);
    expect(body).toContain(`Pay ${rows[0].token} for ${NAME} today`);
    for (const digits of ['0417', '1643', 'NL91']) expect(body).not.toContain(digits);
  });
});

// The send flow's checks before any call: the review port and the one-send-at-a-time rule.
// No request leaves: the gates' fetch fails the test if it is ever called.
import { describe, expect, it } from 'vitest';
import { Scrubber, type NameDetector } from '../kloak/index';
import { createDirectGate, createKloakGate } from './gates';
import { withPorts, type ChatNotice, type ReviewChoices } from './ports';
import { ChatSession, type ChatSessionDeps } from './send_flow';
import { chatContributions, standInUnits, type ContributionUnits } from '../app/testing/chat_contributions';
import type { MadePictures } from './picture_contribution';

const NAME = 'Tamsin Quellby';
const finder: NameDetector = {
  async detect(text: string) {
    const at = text.indexOf(NAME);
    return at < 0 ? [] : [{ start: at, end: at + NAME.length, type: 'PERSON_NAME' as const, confidence: 0.95 }];
  },
};

const noFetch = async (): Promise<Response> => {
  throw new Error('no request may leave in this test');
};

// `units`: the features' units the registered contributions are built from (unwired when left
// out); `pictures`: the made-pictures store.
type SessionExtra = Partial<ChatSessionDeps> & { units?: Partial<ContributionUnits>; pictures?: MadePictures };

function session(mode: 'protected' | 'open_research', { units, pictures, ...extra }: SessionExtra = {}) {
  return new ChatSession(
    {
      kloakGate: createKloakGate('https://service.test', noFetch, () => ({})),
      directGate: createDirectGate('https://service.test', noFetch, () => ({})),
      scrubber: new Scrubber(),
      contextualDetector: finder,
      storage: { getItem: () => null, setItem: () => undefined },
      askKloakConsent: async () => true,
      needsReview: () => true,
      ports: withPorts(),
      contributions: chatContributions(units, pictures),
      ...extra,
    },
    mode,
    `conv-${Math.random().toString(36).slice(2)}`,
  );
}

describe('review before sending', () => {
  it('a press while the review is open is ignored, and cancelling sends nothing', async () => {
    let answer!: (choices: ReviewChoices | null) => void;
    const asked: string[] = [];
    const review = {
      choose: (input: { raw: string }) => {
        asked.push(input.raw);
        return new Promise<ReviewChoices | null>((resolve) => {
          answer = resolve;
        });
      },
    };
    const shown: string[][] = [];
    const s = session('protected', {
      ports: withPorts({ review }),
      onThread: (thread) => shown.push(thread.displayHistory.map((m) => m.content)),
    });
    const first = s.sendMessage(`Write to ${NAME}`);
    for (let i = 0; i < 50 && asked.length === 0; i++) await new Promise((r) => setImmediate(r));
    expect(asked).toEqual([`Write to ${NAME}`]);
    expect(shown.at(-1)).toEqual([`Write to ${NAME}`]);
    expect(s.busy).toBe(true);
    expect(await s.sendMessage('Something else')).toEqual({ status: 'refused', reason: 'busy' });
    answer(null);
    expect(await first).toEqual({ status: 'refused', reason: 'review-cancelled' });
    expect(s.busy).toBe(false);
    expect(s.thread.displayHistory).toEqual([]);
    expect(shown.at(-1)).toEqual([]);
  });

  it("the user's message shows while the name finder is still looking, before anything is sent", async () => {
    let found!: () => void;
    const slowFinder: NameDetector = {
      detect: () => new Promise((resolve) => (found = () => resolve([]))),
    };
    const calls: string[] = [];
    const shown: string[][] = [];
    const s = session('protected', {
      contextualDetector: slowFinder,
      kloakGate: createKloakGate(
        'https://service.test',
        async (url: string) => {
          calls.push(url);
          throw new Error('stop here');
        },
        () => ({}),
      ),
      onThread: (thread) => shown.push(thread.displayHistory.map((m) => m.content)),
    });
    const sent = s.sendMessage('Write to the landlord today');
    for (let i = 0; i < 50 && !found; i++) await new Promise((r) => setImmediate(r));
    expect(shown.at(-1)).toEqual(['Write to the landlord today']);
    expect(calls).toEqual([]);
    for (let i = 0; i < 100 && calls.length === 0; i++) {
      found();
      await new Promise((r) => setImmediate(r));
    }
    await sent;
    expect(calls.length).toBeGreaterThan(0);
    expect(shown.at(-1)?.[0]).toBe('Write to the landlord today');
  });
});

describe('protected terms without a dialog', () => {
  it('a message whose only findings are protected terms goes without a review, the terms masked', async () => {
    const bodies: string[] = [];
    const capture = async (_url: string, init?: RequestInit): Promise<Response> => {
      bodies.push(String(init?.body ?? ''));
      throw new Error('stop here');
    };
    const review = {
      choose: async (): Promise<ReviewChoices | null> => {
        throw new Error('no review for protected terms alone');
      },
    };
    const s = session('protected', {
      kloakGate: createKloakGate('https://service.test', capture, () => ({})),
      contextualDetector: undefined,
      needsReview: undefined,
      freshScrubber: () => new Scrubber({ customTerms: ['Quellby'] }),
      ports: withPorts({ review }),
    });
    await s.sendMessage('the note says quellby is fine');
    expect(bodies.length).toBeGreaterThan(0);
    expect(bodies.join('').toLowerCase()).not.toContain('quellby');
  });
});

describe('the document review', () => {
  it.each([
    ['a document', { name: 'notes.txt', text: 'The note says quellby is fine.' }],
    [
      'a photo read on the device',
      { name: 'receipt.jpg', text: 'Paid to Quellby at the market', image: { mime: 'image/jpeg', data: 'AAAA' } },
    ],
  ])('%s opens it with its name, even when only protected terms were found', async (_what, file) => {
    const asked: { raw: string; attached?: { name: string } }[] = [];
    const review = {
      choose: async (input: { raw: string; attached?: { name: string } }) => {
        asked.push(input);
        return null;
      },
    };
    const s = session('protected', {
      contextualDetector: undefined,
      needsReview: undefined,
      freshScrubber: () => new Scrubber({ customTerms: ['Quellby'] }),
      ports: withPorts({ review }),
    });
    expect(await s.sendMessage('What does it say?', [file])).toEqual({ status: 'refused', reason: 'review-cancelled' });
    expect(asked).toHaveLength(1);
    expect(asked[0].attached).toEqual({ name: file.name });
    expect(asked[0].raw).toContain(file.text);
  });
});

describe('ports before the call', () => {
  it.each(['open_research', 'protected'] as const)(
    'a follow-up the documents unit claims is answered from the review in the thread (%s)',
    async (mode) => {
      const asked: { question: string; history: number; sameVault: boolean }[] = [];
      const documents = {
        ...standInUnits.documents,
        isDeepReviewFollowUp: (text: string) => text.startsWith('In that report'),
        answerFollowUp: async (input: { question: string; wireHistory: readonly unknown[]; vault: unknown }) => {
          asked.push({
            question: input.question,
            history: input.wireHistory.length,
            sameVault: input.vault === s.vault,
          });
          return 'Clause 4 was signed by the supplier.';
        },
      };
      const s: ChatSession = session(mode, { units: { documents }, needsReview: () => false });
      expect(await s.sendMessage('In that report, who signed?')).toEqual({ status: 'sent' });
      expect(asked).toEqual([{ question: 'In that report, who signed?', history: 0, sameVault: true }]);
      expect(s.thread.displayHistory.map((m) => [m.role, m.content])).toEqual([
        ['user', 'In that report, who signed?'],
        ['assistant', 'Clause 4 was signed by the supplier.'],
      ]);
      expect(s.busy).toBe(false);
    },
  );

  it('a follow-up the review cannot answer keeps the question with the failure reply', async () => {
    const documents = {
      ...standInUnits.documents,
      isDeepReviewFollowUp: () => true,
      answerFollowUp: async () => {
        throw new TypeError('Failed to fetch');
      },
    };
    const s = session('open_research', { units: { documents } });
    const result = await s.sendMessage('In that report, who signed?');
    expect(result.status).toBe('failed');
    expect(s.thread.displayHistory.map((m) => m.role)).toEqual(['user', 'assistant']);
    expect(s.thread.displayHistory[0].content).toBe('In that report, who signed?');
  });

  it("a confirmed review's ask enters the thread and no chat request leaves", async () => {
    const long = { name: 'report.txt', text: 'word '.repeat(6000) };
    const s = session('open_research');
    expect(await s.sendMessage('Review this thoroughly', [long])).toEqual({ status: 'refused', reason: 'deep-review' });
    expect(s.thread.displayHistory).toEqual([]);
    expect(await s.sendMessage('Review this thoroughly', [long], { confirmedReview: true })).toEqual({
      status: 'sent',
    });
    expect(s.thread.displayHistory.map((m) => m.role)).toEqual(['user']);
    expect(s.thread.displayHistory[0].content).toContain('Review this thoroughly');
  });

  // A masked copy from another device is read-only: the send is refused before any dialog or
  // attachment check has its say.
  it.each([
    ['an outside model that would ask for consent', 'protected', 'gpt_default', []],
    ['a scanned file that would be refused as scanned', 'open_research', undefined, [{ name: 'scan.pdf', text: '' }]],
  ] as const)('a send to a read-only chat is refused first: %s', async (_, mode, model, attachments) => {
    const consents: string[] = [];
    const sync = { ...standInUnits.sync, isReadOnly: (id: string) => id === 'synced-1' };
    const s = session(mode, {
      units: { sync },
      askKloakConsent: async (m) => (consents.push(m), true),
    });
    if (model) s.model = model;
    s.kept = { id: 'synced-1', title: 'From the phone', createdAt: 1, kind: 'chat', favourite: false };
    expect(await s.sendMessage('Any news?', [...attachments])).toEqual({ status: 'refused', reason: 'read-only' });
    expect(consents).toEqual([]);
    expect(s.thread.displayHistory).toEqual([]);
  });

  it('a long document without a request for a deep review goes on with a notice', async () => {
    const notices: ChatNotice[] = [];
    const s = session('open_research', {
      ports: withPorts({ notices: { show: (n) => void notices.push(n), subscribe: () => () => undefined } }),
    });
    // The send itself fails at the fetch; the notice came before it.
    const long = { name: 'report.txt', text: 'word '.repeat(6000) };
    await s.sendMessage('What are the risks in it?', [long]);
    expect(notices[0]).toEqual({ code: 'deep-review-suggested' });
  });
});

describe('long attachments', () => {
  const body = (chars: number) => 'Clause text of the agreement. '.repeat(Math.ceil(chars / 30)).slice(0, chars);
  // The attached text is cut to 40,000 characters; the whole file's size rides beside it.
  const attached = (chars: number) => ({
    name: 'contract.txt',
    text: body(Math.min(chars, 40_000)),
    extracted: { chars, pages: 1 },
  });

  it.each([
    ['a 60,000-character file', 'too-large', attached(60_000)],
    ['a 30,000-character file', 'deep-review', attached(30_000)],
    ['exactly 40,000 characters', 'deep-review', attached(40_000)],
    ['an old slot without its size', 'deep-review', { name: 'a.txt', text: body(30_000) }],
  ])('%s asked for a thorough review is refused as %s', async (_name, reason, file) => {
    const s = session('open_research');
    expect(await s.sendMessage('Please review this thoroughly', [file])).toEqual({ status: 'refused', reason });
  });
});

describe('photos in Direct Chat', () => {
  it('two attached photos go as the image and the extra image, in slot order', async () => {
    const bodies: Record<string, unknown>[] = [];
    const capture = async (_url: string, init?: RequestInit): Promise<Response> => {
      bodies.push(JSON.parse(String(init?.body ?? '{}')));
      throw new Error('stop here');
    };
    const s = session('open_research', { directGate: createDirectGate('https://service.test', capture, () => ({})) });
    const photo = (name: string, data: string) => ({ name, text: '', image: { mime: 'image/jpeg', data } });
    await s.sendMessage('Which one is brighter?', [photo('a.jpg', 'A'.repeat(40)), photo('b.jpg', 'B'.repeat(40))]);
    expect(bodies.length).toBeGreaterThan(0);
    expect(bodies[0]).toMatchObject({ image_b64: 'A'.repeat(40), extra_images: [{ b64: 'B'.repeat(40) }] });
  });
});

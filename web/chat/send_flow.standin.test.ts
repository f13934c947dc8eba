// The send flow and both gates against the real stand-in service over loopback TLS.
// The name finder is injected: a finder that reports "Tamsin Quellby" wherever it occurs.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { standInSuite } from '../lib/testing/stand_in_suite.node';
import {
  PlaceholderVault,
  Scrubber,
  applyAndSeal,
  defaultViewSettings,
  type NameDetector,
  type PlaceholderMapping,
  scrubCountsOf,
  type ReceiptEnvelope,
} from '../kloak/index';
import { standInFetch } from './testing/stand_in_fetch.node';
import { createDirectGate, createKloakGate } from './gates';
import { mintDirectGrant } from './grants';
import { ChatSession, type ChatSessionDeps } from './send_flow';
import { chatContributions, type ContributionUnits } from '../app/testing/chat_contributions';
import type { MadePictures } from './picture_contribution';
import { unwiredPorts } from './ports';
import { mergeSnippetNote } from './snippet_recall';
import { resealClippedTurn } from './reseal';
import { quietPeriod } from '../lib/testing/time';

type Seen = { path: string; body: string };
type StandIn = {
  baseUrl: string;
  caPath: string;
  reset(): Promise<unknown>;
  set(k: string, v: unknown): Promise<unknown>;
  requests(): Promise<Seen[]>;
  stop(): Promise<unknown>;
};
const svc = standInSuite<StandIn>();
afterEach(() => {
  vi.useRealTimers();
});

const NAME = 'Tamsin Quellby';
const CARD = '4111 1111 1111 1111';

function finderOf(name: string, confidence = 0.95): NameDetector {
  return {
    async detect(text: string) {
      const spans = [];
      for (let at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1))
        spans.push({ start: at, end: at + name.length, type: 'PERSON_NAME' as const, confidence });
      return spans;
    },
  };
}

function memoryStorage() {
  const map = new Map<string, string>();
  return {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => {
      map.set(k, v);
    },
  };
}

// `units`: the features' units the registered contributions are built from (unwired when left
// out); `pictures`: the made-pictures store.
type SessionExtra = Partial<ChatSessionDeps> & { units?: Partial<ContributionUnits>; pictures?: MadePictures };

function session(mode: 'protected' | 'open_research', { units, pictures, ...extra }: SessionExtra = {}) {
  const receipts: ReceiptEnvelope[] = [];
  const fetchImpl = standInFetch(svc.caPath);
  const options = { onReceipt: (e: ReceiptEnvelope) => receipts.push(e) };
  const errors: string[] = [];
  const s = new ChatSession(
    {
      kloakGate: createKloakGate(svc.baseUrl, fetchImpl, () => ({}), options),
      directGate: createDirectGate(svc.baseUrl, fetchImpl, () => ({}), options),
      scrubber: new Scrubber(),
      contextualDetector: finderOf(NAME),
      heuristicDetector: finderOf(NAME),
      storage: memoryStorage(),
      askKloakConsent: async () => true,
      onErrorLine: (t) => errors.push(t),
      ports: unwiredPorts,
      contributions: chatContributions(units, pictures),
      ...extra,
    },
    mode,
    `conv-${mode}-${Math.random().toString(36).slice(2)}`,
  );
  return { s, receipts, errors };
}

const chatBodies = async () =>
  (await svc.requests()).filter((r) => r.path === '/v1/chat').map((r) => JSON.parse(r.body));

describe('Kloak send', () => {
  it('reaches the service with placeholders only and keeps a repeated name as its placeholder', async () => {
    await svc.set('chat', { reply: `Noted, ${NAME}. I will not repeat ${NAME.toUpperCase()} or your card.` });
    const { s, receipts } = session('protected');
    expect(await s.sendMessage(`My name is ${NAME} and my card is ${CARD}.`)).toEqual({ status: 'sent' });
    const [body] = await chatBodies();
    const sent = JSON.stringify(body);
    expect(sent).not.toContain('Tamsin');
    expect(sent).not.toContain('4111');
    expect(body.privacy_mode).toBe('protected');
    expect(body.messages).toEqual([{ role: 'user', content: 'My name is [TOKEN_1] and my card is [TOKEN_2].' }]);
    expect(body.source_manifest).toEqual({ source_id: s.conversationId, placeholder_labels: ['TOKEN_1', 'TOKEN_2'] });
    expect(s.thread.wireHistory.at(-1)!.content).toBe('Noted, [TOKEN_1]. I will not repeat [TOKEN_1] or your card.');
    expect(receipts.map((r) => [r.receipt.mode, r.receipt.outcome, r.receipt.kloaks])).toEqual([
      ['kloak', 'sent', { PERSON_NAME: 1, CARD_NUMBER: 1 }],
    ]);
  });

  it('masks the whole outgoing history, the brief included, with every mapping of the store', async () => {
    const { s } = session('protected');
    s.vault.put({
      placeholder: '[TOKEN_1]',
      original: NAME,
      type: 'PERSON_NAME',
      rehydratable: true,
      confidence: 0.99,
    });
    // A history written before the term was protected, and a reply that spelled it in capitals.
    s.thread = {
      wireHistory: [
        {
          role: 'system',
          content: `Orvane memory: Earlier turns were offloaded. Use this brief with the next user message. Do not expand placeholders.\n\nThe user is ${NAME}.`,
        },
        { role: 'user', content: `I am ${NAME}` },
        { role: 'assistant', content: `Hello ${NAME.toUpperCase()}!` },
      ],
      displayHistory: [
        { role: 'user', content: 'x' },
        { role: 'assistant', content: 'y' },
      ],
    };
    expect((await s.sendMessage('What did I say?')).status).toBe('sent');
    const [body] = await chatBodies();
    expect(JSON.stringify(body).toLowerCase()).not.toContain('tamsin');
    expect(body.memory_brief).toBe('The user is [TOKEN_1].');
    expect(body.messages.slice(0, 2)).toEqual([
      { role: 'user', content: 'I am [TOKEN_1]' },
      { role: 'assistant', content: 'Hello [TOKEN_1]!' },
    ]);
  });

  it('re-asks with the turn as sealed now, so a value the stored turn holds in clear is masked', async () => {
    const { s, receipts } = session('protected');
    // A turn stored by an earlier version, before its card number was masked.
    s.thread = {
      wireHistory: [
        { role: 'user', content: `Is ${CARD} still valid?` },
        { role: 'assistant', content: 'It may be.' },
      ],
      displayHistory: [
        { role: 'user', content: 'x' },
        { role: 'assistant', content: 'It may be.' },
      ],
    };
    await svc.set('chat', { reply: 'Check the expiry date.' });
    expect((await s.reask(1)).status).toBe('sent');
    const [body] = await chatBodies();
    expect(JSON.stringify(body)).not.toContain('4111');
    expect(body.messages).toEqual([{ role: 'user', content: 'Is [TOKEN_1] still valid?' }]);
    expect(receipts.map((r) => r.receipt.outcome)).toEqual(['sent']);
  });

  it('posts nothing with an outside model until consent, then sends the pending message', async () => {
    let answer!: (ok: boolean) => void;
    const consent = new Promise<boolean>((resolve) => {
      answer = resolve;
    });
    const { s } = session('protected', { askKloakConsent: () => consent });
    s.model = 'gpt_default';
    const sending = s.sendMessage('Plan my week');
    await quietPeriod(200); // nothing leaves while the consent is open
    expect(await chatBodies()).toEqual([]);
    answer(true);
    expect((await sending).status).toBe('sent');
    const bodies = await chatBodies();
    expect(bodies).toHaveLength(1);
    expect(bodies[0].research_provider).toBe('gpt_default');
    expect(bodies[0]).not.toHaveProperty('kloak_web_search');
  });

  it('declining consent returns to the own model and sends nothing', async () => {
    const { s } = session('protected', { askKloakConsent: async () => false });
    s.model = 'grok_default';
    expect(await s.sendMessage('Plan my week')).toEqual({ status: 'refused', reason: 'consent' });
    expect(s.model).toBe('orvane_default');
    expect(await chatBodies()).toEqual([]);
  });

  it('appends the timeout text after 600 s without an answer', async () => {
    await svc.set('chat', { mode: 'stall', reply: 'Partial words here' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const pieces: string[] = [];
    const { s, receipts } = session('protected', { onPieces: (t) => pieces.push(t()) });
    const sending = s.sendMessage('Tell me a story');
    // The first piece comes over real TLS; on a busy machine that can take many event-loop turns.
    const deadline = Date.now() + 20_000;
    while (pieces.length === 0 && Date.now() < deadline) await new Promise((r) => setImmediate(r));
    expect(pieces.length).toBeGreaterThan(0);
    await vi.advanceTimersByTimeAsync(599_999);
    expect(s.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    const result = await sending;
    expect(result.status).toBe('failed');
    expect(s.thread.displayHistory.map((m) => [m.role, m.content, m.ending])).toEqual([
      ['user', 'Tell me a story', undefined],
      ['assistant', 'That took too long. Send again.', 'failed'],
    ]);
    expect(receipts.map((r) => r.receipt.outcome)).toEqual(['stopped']);
  });
});

describe('A reply that fails or is stopped', () => {
  it.each([
    ['the service refuses', { mode: 'http', status: 500 }, 'Reply didn’t come through. Send again.'],
    ['the reply is empty', { mode: 'empty' }, 'Reply didn’t come through. Send again.'],
  ])('%s: the failure text is kept as a failure, not as a reply', async (_name, chat, text) => {
    await svc.set('chat', chat);
    const saved: unknown[] = [];
    const { s } = session('open_research', {
      saveChat: async (record) => {
        saved.push(record.displayHistory.at(-1));
        return true;
      },
    });
    expect((await s.sendMessage('Plan a picnic')).status).toBe('failed');
    expect(s.thread.displayHistory.at(-1)).toEqual({ role: 'assistant', content: text, ending: 'failed' });
    expect(saved.at(-1)).toEqual({ role: 'assistant', content: text, ending: 'failed' });
  });

  async function stopAfterFirstPiece(mode: 'protected' | 'open_research') {
    await svc.set('chat', { mode: 'stall', reply: 'The first half of the story', pieces: 1 });
    const pieces: string[] = [];
    const run = session(mode, { onPieces: (t) => pieces.push(t()) });
    const sending = run.s.sendMessage('Tell me a story');
    const deadline = Date.now() + 20_000;
    while (pieces.length === 0 && Date.now() < deadline) await new Promise((r) => setImmediate(r));
    expect(pieces.length).toBeGreaterThan(0);
    run.s.stop();
    return { ...run, result: await sending };
  }

  it.each(['protected', 'open_research'] as const)(
    '%s: Stop after some text appends nothing: the question stays without an answer',
    async (mode) => {
      const { s, result, receipts } = await stopAfterFirstPiece(mode);
      expect(result).toEqual({ status: 'stopped' });
      expect(s.busy).toBe(false);
      expect(s.thread.displayHistory.map((m) => [m.role, m.content])).toEqual([['user', 'Tell me a story']]);
      expect(receipts.map((r) => r.receipt.outcome)).toEqual(['stopped']);
    },
  );

  it('Stop before any text leaves the question without an answer', async () => {
    await svc.set('chat', { mode: 'stall', reply: '' });
    const { s } = session('open_research');
    const sending = s.sendMessage('Tell me a story');
    for (let i = 0; i < 400 && (await chatBodies()).length < 1; i++) await new Promise((r) => setImmediate(r));
    s.stop();
    expect(await sending).toEqual({ status: 'stopped' });
    expect(s.thread.displayHistory.map((m) => m.role)).toEqual(['user']);
  });
});

describe('Kloak refusal', () => {
  it('an uncertain new mapping holds the turn, keeps the thread and posts nothing', async () => {
    const held: string[] = [];
    // A name in lower case that no pattern, dictionary or cue knows: only the finder's uncertain span covers it.
    const { s, errors } = session('protected', {
      contextualDetector: finderOf('qorvexa plimmond', 0.5),
      onHeld: (id) => held.push(id),
    });
    const result = await s.sendMessage('ask qorvexa plimmond about lunch');
    expect(result.status).toBe('failed');
    expect(s.thread.displayHistory).toEqual([]);
    expect(errors).toEqual(['Could not protect this message. Nothing was sent.']);
    expect(held).toEqual([s.conversationId]);
    expect(await chatBodies()).toEqual([]);
  });
});

describe('Direct send', () => {
  // Other kept chats reach only the own model: not an outside model's send, nor a comparison.
  it('recalls earlier chats for the own model only, never for GPT or in a comparison', async () => {
    const asked: string[] = [];
    const recall = {
      snippets: async (prompt: string) => {
        asked.push(prompt);
        return { snippets: ['Your picnic spot is the lake.'], brief: '- Your picnic spot is the lake.' };
      },
      mergeNote: mergeSnippetNote,
    };
    const { s } = session('open_research', { units: { recall } });
    expect((await s.sendMessage('Plan a picnic')).status).toBe('sent');
    expect(asked).toEqual(['Plan a picnic']);
    const [own] = await chatBodies();
    expect(JSON.stringify(own)).toContain('Your picnic spot is the lake.');

    expect((await s.compareWith(1, 'gpt_default'))?.status).toBe('done');
    s.model = 'gemini_default';
    expect((await s.sendMessage('And a drink?')).status).toBe('sent');
    expect(asked).toEqual(['Plan a picnic']);
    const [, compared, outside] = await chatBodies();
    expect(compared.research_provider).toBe('gpt_default');
    expect(outside.research_provider).toBe('gemini_default');
    for (const body of [compared, outside]) expect(JSON.stringify(body)).not.toContain('picnic spot');
  });

  it('re-asks an answer and compares it with another model', async () => {
    const { s } = session('open_research');
    expect((await s.sendMessage('Plan a picnic')).status).toBe('sent');
    await svc.set('chat', { reply: 'A second answer to the picnic.' });
    expect((await s.reask(1)).status).toBe('sent');
    expect(s.thread.displayHistory.map((m) => m.content)).toEqual(['Plan a picnic', 'A second answer to the picnic.']);
    await svc.set('chat', { reply: 'GPT says: bring bread.' });
    const alternative = await s.compareWith(1, 'gpt_default');
    expect(alternative).toMatchObject({ provider: 'gpt_default', status: 'done', content: 'GPT says: bring bread.' });
    const bodies = await chatBodies();
    expect(bodies.at(-1)).toMatchObject({
      research_provider: 'gpt_default',
      thinking: false,
      privacy_mode: 'open_research',
    });
    expect(bodies.at(-1).messages.at(-1)).toEqual({ role: 'user', content: 'Plan a picnic' });
  });

  it('a comparison is one call like a send: a send waits for it and stop ends it', async () => {
    const { s } = session('open_research');
    expect((await s.sendMessage('Plan a picnic')).status).toBe('sent');
    await svc.set('chat', { mode: 'stall', reply: 'A slow answer' });
    const comparing = s.compareWith(1, 'gpt_default');
    for (let i = 0; i < 200 && (await chatBodies()).length < 2; i++) await new Promise((r) => setImmediate(r));
    expect(s.busy).toBe(true);
    expect(await s.sendMessage('Another question')).toEqual({ status: 'refused', reason: 'busy' });
    s.stop();
    expect(await comparing).toBeUndefined();
    expect(s.alternatives.get(1)).toBeUndefined();
    expect(s.busy).toBe(false);
  });

  it('a comparison runs under the reply timer', async () => {
    const { s } = session('open_research');
    expect((await s.sendMessage('Plan a picnic')).status).toBe('sent');
    await svc.set('chat', { mode: 'stall', reply: 'A slow answer' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const comparing = s.compareWith(1, 'gpt_default');
    for (let i = 0; i < 200 && (await chatBodies()).length < 2; i++) await new Promise((r) => setImmediate(r));
    await vi.advanceTimersByTimeAsync(600_000);
    expect(await comparing).toMatchObject({ status: 'error', error: 'That took too long. Send again.' });
  });

  it('a failed re-ask restores the answer on screen and in the kept chat', async () => {
    const saved: string[][] = [];
    const { s, errors } = session('open_research', {
      saveChat: async (record) => {
        saved.push(record.displayHistory.map((m) => m.content));
        return true;
      },
    });
    expect((await s.sendMessage('Plan a picnic')).status).toBe('sent');
    const before = s.thread;
    await svc.set('chat', { mode: 'http', status: 500 });
    expect(await s.reask(1)).toMatchObject({ status: 'failed', code: 'no_reply' });
    expect(s.thread).toEqual(before);
    expect(saved.at(-1)).toEqual(['Plan a picnic', 'You said: Plan a picnic']);
    expect(errors).toEqual(['Reply didn’t come through. Send again.']);
  });

  it.each([
    ['the stock request takes the document title', 'Summarize the attached document.', 'Lease Agreement for Unit 4B'],
    ['a real request keeps its own text', 'What does clause 7 say?', 'What does clause 7 say?'],
  ])('a kept chat with a document: %s', async (_name, text, title) => {
    const titles: string[] = [];
    const { s } = session('open_research', {
      saveChat: async (_record, meta) => {
        titles.push(meta.title);
        return true;
      },
    });
    const lease = { name: 'lease.txt', text: 'Lease Agreement for Unit 4B\nThe tenant pays rent monthly.' };
    expect((await s.sendMessage(text, [lease])).status).toBe('sent');
    expect(new Set(titles)).toEqual(new Set([title]));
  });

  it('sends the text as written and never fails closed on an uncertain finding', async () => {
    const { s, errors } = session('open_research', { heuristicDetector: finderOf(NAME, 0.5) });
    expect(await s.sendMessage(`Write to ${NAME} today`)).toEqual({ status: 'sent' });
    const [body] = await chatBodies();
    expect(body.privacy_mode).toBe('open_research');
    expect(body.messages.at(-1)).toEqual({ role: 'user', content: `Write to ${NAME} today` });
    expect(errors).toEqual([]);
  });
});

describe('gates refuse without a request', () => {
  const gates = () => {
    const fetchImpl = standInFetch(svc.caPath);
    return {
      kloak: createKloakGate(svc.baseUrl, fetchImpl, () => ({})),
      direct: createDirectGate(svc.baseUrl, fetchImpl, () => ({})),
    };
  };
  const drain = async (iterable: AsyncIterable<string>) => {
    for await (const piece of iterable) void piece;
  };

  it.each([
    {
      name: 'a Direct grant of another conversation',
      run: (g: ReturnType<typeof gates>, payload: unknown) =>
        g.direct.send({
          result: payload,
          wireHistory: [],
          model: 'private-chat',
          conversationId: 'conv-a',
          grant: mintDirectGrant('conv-b'),
        }),
      message: 'Dispatch gate rejected input: no Direct Chat grant for this conversation.',
    },
    {
      name: 'a copy of the live grant',
      run: (g: ReturnType<typeof gates>, payload: unknown) =>
        g.direct.send({
          result: payload,
          wireHistory: [],
          model: 'private-chat',
          conversationId: 'conv-c',
          grant: { ...mintDirectGrant('conv-c') },
        }),
      message: 'Dispatch gate rejected input: no Direct Chat grant for this conversation.',
    },
    {
      name: 'a store of another conversation',
      run: (g: ReturnType<typeof gates>, payload: unknown) =>
        g.direct.send({
          result: payload,
          wireHistory: [],
          model: 'private-chat',
          conversationId: 'conv-d',
          grant: mintDirectGrant('conv-d'),
          vault: new PlaceholderVault('conv-e'),
        }),
      message: 'Dispatch gate rejected input: vault belongs to another conversation.',
    },
    {
      name: 'a look-alike Kloak payload',
      run: (g: ReturnType<typeof gates>) =>
        g.kloak.sendChat({
          result: { scrubbed: 'hi', mappings: [], confidence: 1, pii_scrubbed: true },
          wireHistory: [],
          model: 'private-chat',
        }),
      message: 'Dispatch gate rejected input: pii_scrubbed is not a sealed true.',
    },
    {
      name: 'a plain-string voice excerpt',
      run: (g: ReturnType<typeof gates>, payload: unknown) =>
        g.kloak.sendChat({
          result: payload,
          wireHistory: [],
          model: 'private-chat',
          voice: { excerpts: ['raw text'] },
        }),
      message: 'Dispatch gate rejected input: a voice excerpt is not a sealed scrub result.',
    },
  ])('$name', async ({ run, message }) => {
    const payload = applyAndSeal('hello', [], new PlaceholderVault('conv-a'), defaultViewSettings);
    await expect(drain(run(gates(), payload))).rejects.toMatchObject({ name: 'GateRejectedError', message });
    expect(await chatBodies()).toEqual([]);
  });
});

describe('resealClippedTurn', () => {
  it("keeps the original payload's counts and mappings for the clipped text", () => {
    const vault = new PlaceholderVault('conv-r');
    const text = `Card ${CARD} for ${NAME}`;
    const at = text.indexOf(NAME);
    const original = applyAndSeal(
      text,
      [
        { start: at, end: at + NAME.length, type: 'PERSON_NAME', confidence: 0.9, original: NAME, source: 'custom' },
        { start: 5, end: 5 + CARD.length, type: 'CARD_NUMBER', confidence: 0.99, original: CARD, source: 'regex' },
      ],
      vault,
      defaultViewSettings,
    );
    expect(resealClippedTurn({ original, wireHistory: [{ role: 'user', content: original.scrubbed }], vault })).toBe(
      original,
    );
    const clipped = resealClippedTurn({
      original,
      wireHistory: [{ role: 'user', content: 'Card [TOKEN_1] for' }],
      vault,
    });
    expect(clipped.scrubbed).toBe('Card [TOKEN_1] for');
    expect(clipped.mappings.map((m: PlaceholderMapping) => m.placeholder)).toEqual(
      original.mappings.map((m) => m.placeholder),
    );
    expect(scrubCountsOf(clipped)).toEqual(scrubCountsOf(original));
  });
});

describe('pictures and projects in the send flow', () => {
  const png = `data:image/png;base64,${'A'.repeat(40)}`;
  const sentPhoto = { mime: 'image/jpeg', data: 'B'.repeat(40) };
  const keptName = 'orvane-made-0123456789abcdef0123456789abcdef.png';
  const pictures = { picture: async (name: string) => (name === keptName ? png : undefined) };
  function shelf() {
    const entries = new Map<number, { display: string; image: { mime: string; data: string } }>();
    return {
      entries,
      remember: (_id: string, index: number, display: string, image: { mime: string; data: string }) => {
        entries.set(index, { display, image });
      },
      find: (_id: string, history: readonly { role: string; content: string }[], index: number) => {
        const entry = entries.get(index);
        return entry && history[index]?.role === 'user' && history[index].content === entry.display
          ? entry.image
          : null;
      },
    };
  }

  it.each([
    {
      name: 'an edit of the last made picture carries it',
      answer: `Here it is.\n\n![Photo](${png})`,
      ask: 'Add a red scarf',
      image: png.split(',')[1],
      candidate: undefined,
    },
    {
      name: 'a question offers it as the edit candidate',
      answer: `Here it is.\n\n![Photo](${png})`,
      ask: 'Is it night in this one?',
      image: undefined,
      candidate: png.split(',')[1],
    },
    {
      name: 'an edit of a made picture kept in the store carries it',
      answer: `Here it is.\n\n![Photo](orvane-made:${keptName})`,
      ask: 'Add a red scarf',
      image: png.split(',')[1],
      candidate: undefined,
    },
    {
      name: 'a question offers a kept made picture as the edit candidate',
      answer: `Here it is.\n\n![Photo](orvane-made:${keptName})`,
      ask: 'Is it night in this one?',
      image: undefined,
      candidate: png.split(',')[1],
    },
    {
      name: 'a made picture the store lacks offers nothing',
      answer: `Here it is.\n\n![Photo](orvane-made:${keptName.replace('0123', '9999')})`,
      ask: 'Add a red scarf',
      image: undefined,
      candidate: undefined,
    },
    {
      name: 'an answer without pictures offers nothing',
      answer: 'Foxes live in dens.',
      ask: 'Add a red scarf',
      image: undefined,
      candidate: undefined,
    },
  ])('$name', async ({ answer, ask, image, candidate }) => {
    const { s } = session('open_research', { units: { photoShelf: shelf() }, pictures });
    s.thread = {
      wireHistory: [
        { role: 'user', content: 'Draw a picture of a fox' },
        { role: 'assistant', content: answer },
      ],
      displayHistory: [
        { role: 'user', content: 'Draw a picture of a fox' },
        { role: 'assistant', content: answer },
      ],
    };
    expect((await s.sendMessage(ask)).status).toBe('sent');
    const [body] = await chatBodies();
    expect(body.image_b64).toBe(image);
    expect(body.candidate_image?.b64).toBe(candidate);
  });

  it('remembers a sent photo and carries it into a later edit of it', async () => {
    const photos = shelf();
    const { s } = session('open_research', { units: { photoShelf: photos } });
    expect(
      (await s.sendMessage('Remove the lamp from this photo', [{ name: 'room.jpg', text: '', image: sentPhoto }]))
        .status,
    ).toBe('sent');
    expect(photos.entries.get(0)?.image).toEqual(sentPhoto);
    expect((await s.sendMessage('Now remove the chair too')).status).toBe('sent');
    const bodies = await chatBodies();
    expect(bodies.map((b) => b.image_b64)).toEqual([sentPhoto.data, sentPhoto.data]);
  });

  it('shows the picture wait instead of the phase and announces the reply', async () => {
    const waits: [string | undefined, string | undefined][] = [];
    const phases: string[] = [];
    const { s } = session('open_research', {
      onPictureWait: (kind, line) => waits.push([kind, line]),
      onStatus: (p) => phases.push(p),
    });
    expect((await s.sendMessage('Draw a picture of a fox')).status).toBe('sent');
    expect(waits[0]).toEqual(['make', undefined]);
    expect(phases).toEqual(['forming']);
    expect(waits.at(-1)).toEqual([undefined, 'picture.wait.replied']);
    const plain = session('protected', { onPictureWait: (kind, line) => waits.push([kind, line]) });
    waits.length = 0;
    expect((await plain.s.sendMessage('Draw a picture of a fox')).status).toBe('sent');
    expect(waits).toEqual([]);
  });

  it('the reply timer gives the picture text while a picture is being made', async () => {
    await svc.set('chat', { mode: 'stall', reply: '' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { s } = session('open_research');
    const sending = s.sendMessage('Draw a picture of a fox');
    for (let i = 0; i < 200 && (await svc.requests()).filter((r) => r.path === '/v1/chat').length === 0; i++)
      await new Promise((r) => setImmediate(r));
    await vi.advanceTimersByTimeAsync(600_000);
    expect((await sending).status).toBe('failed');
    expect(s.thread.displayHistory.at(-1)?.content).toBe(
      'The picture took too long, so Orvane stopped waiting. It doesn’t count toward your pictures. Send again to try once more.',
    );
  });

  it.each([
    { mode: 'protected' as const, instructions: `Always call me ${NAME}.`, sent: 'Always call me [TOKEN_1].' },
    { mode: 'open_research' as const, instructions: `Always call me ${NAME}.`, sent: `Always call me ${NAME}.` },
  ])('$mode sends the project instructions sealed', async ({ mode, instructions, sent }) => {
    const { s } = session(mode, { project: () => ({ mode, instructions }) });
    expect((await s.sendMessage('Hello')).status).toBe('sent');
    const [body] = await chatBodies();
    expect(body.project).toEqual({ v: 1, instructions: sent });
  });

  it('instructions of the other mode are not sent', async () => {
    const { s } = session('protected', { project: () => ({ mode: 'open_research', instructions: 'Be brief.' }) });
    expect((await s.sendMessage('Hello')).status).toBe('sent');
    expect((await chatBodies())[0]).not.toHaveProperty('project');
  });
});

import { describe, expect, it } from 'vitest';
import { mergeSources, maxEventLineLength, parseSourceList, readChatEvents } from './events';
import type { ChatCallbacks } from './chat_types';

const encoder = new TextEncoder();

function recorder() {
  const calls: unknown[][] = [];
  const callbacks: ChatCallbacks = {
    onStatus: (phase, caption) => calls.push(['status', phase, caption]),
    onPicture: (kind) => calls.push(['picture', kind]),
    onWriting: (hint) => calls.push(['writing', hint]),
    onSources: (list) => calls.push(['sources', list]),
    onImages: (list) => calls.push(['images', list]),
    onDone: (done) => calls.push(['done', done]),
  };
  return { calls, callbacks };
}

async function collect(chunks: Uint8Array[], callbacks: ChatCallbacks) {
  const pieces: string[] = [];
  let error: unknown;
  try {
    for await (const piece of readChatEvents(chunks, callbacks)) pieces.push(piece);
  } catch (e) {
    error = e;
  }
  return { pieces, error };
}

const delta = (text: string) => `data: ${JSON.stringify({ choices: [{ delta: { content: text } }] })}`;

const canned = [
  'event: status',
  'data: {"phase":"thinking","caption":"  Looking  "}',
  'data: {"phase":"picture"}',
  '',
  delta('Grüße, '),
  'data: [DONE]',
  delta('naïve 😀 café'),
  ': comment line',
  'event: writing',
  'data: {"shape":"list","client":true,"locale":"en-GB"}',
  '',
  'data:{"choices":[{"text":"—end"}]}',
  'event: done',
  'data: {"sources":[{"title":"A","url":"https://a.example/1"}],"fork_ok":true,"egress":{"web":"none","web_calls":0,"images":"none","weather":false}}',
  '',
].join('\r\n');

describe('readChatEvents', () => {
  it('parses one stream the same way wherever its bytes are split', async () => {
    const bytes = encoder.encode(canned);
    const whole = recorder();
    const expected = await collect([bytes], whole.callbacks);
    expect(expected.pieces).toEqual(['Grüße, ', 'naïve 😀 café', '—end']);
    expect(whole.calls).toEqual([
      ['status', 'thinking', 'Looking'],
      ['picture', 'picture'],
      ['writing', { shape: 'list', client: true, locale: 'en-GB' }],
      ['sources', [{ title: 'A', url: 'https://a.example/1' }]],
      [
        'done',
        {
          contextClipped: false,
          replyClipped: false,
          forkOk: true,
          egress: { web: 'none', webCalls: 0, images: 'none', weather: false, lookups: 'none' },
        },
      ],
    ]);
    for (let cut = 1; cut < bytes.length; cut++) {
      const split = recorder();
      const got = await collect([bytes.slice(0, cut), bytes.slice(cut)], split.callbacks);
      expect(got.pieces, `cut at ${cut}`).toEqual(expected.pieces);
      expect(split.calls, `cut at ${cut}`).toEqual(whole.calls);
    }
  });

  it.each([
    {
      name: 'error event with code and message',
      data: '{"error":{"code":"plan_limit","message":"Limit reached."}}',
      code: 'plan_limit',
      message: 'Limit reached.',
    },
    {
      name: 'error event without a message',
      data: '{"error":{"code":"x"}}',
      code: 'x',
      message: 'That AI is temporarily unavailable.',
    },
    {
      name: 'unreadable error data',
      data: 'nope',
      code: 'provider_unavailable',
      message: 'That AI is temporarily unavailable.',
    },
  ])('fails on $name after the pieces already read', async ({ data, code, message }) => {
    const text = `${delta('first')}\n\nevent: error\ndata: ${data}\n\n${delta('never')}\n`;
    const { pieces, error } = await collect([encoder.encode(text)], {});
    expect(pieces).toEqual(['first']);
    expect(error).toMatchObject({ name: 'ChatPlanError', code, message });
  });

  it('contains a throwing callback and goes on', async () => {
    const text = `event: status\ndata: {"phase":"forming"}\n\n${delta('ok')}\n`;
    const { pieces, error } = await collect([encoder.encode(text)], {
      onStatus: () => {
        throw new Error('boom');
      },
    });
    expect(error).toBeUndefined();
    expect(pieces).toEqual(['ok']);
  });

  it('refuses a line beyond the bound with a plain error', async () => {
    const long = new Uint8Array(maxEventLineLength + 10).fill(0x61);
    const { error } = await collect([encoder.encode('data: '), long], {});
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe('chat HTTP line too long');
  });
});

describe('sources', () => {
  const links = (n: number, host = 'h') =>
    Array.from({ length: n }, (_, i) => ({ title: `T${i}`, url: `https://${host}${i}.example/` }));

  it('keeps eight of nine distinct sources', () => {
    expect(parseSourceList(links(9))).toHaveLength(8);
  });

  it('counts preferred hosts that differ by a leading www as one and puts missing preferred first', () => {
    const sources = parseSourceList([
      { title: 'S', url: 'https://other.example/' },
      { title: 'K', url: 'https://news.example/a', kind: 'primary' },
    ]);
    const primary = parseSourceList([
      { title: 'P1', url: 'https://www.site.example/x' },
      { title: 'P2', url: 'https://site.example/y' },
    ]);
    expect(mergeSources(sources, primary)).toEqual([
      { title: 'P1', url: 'https://www.site.example/x', kind: 'primary' },
      { title: 'S', url: 'https://other.example/' },
      { title: 'K', url: 'https://news.example/a' },
    ]);
  });
});

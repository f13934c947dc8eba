import { describe, expect, it } from 'vitest';
import {
  briefNotice,
  briefRequest,
  clipLastUserTurn,
  compressContext,
  defaultWindowSettings,
  estimateTokens,
  fitEarlierTurns,
  needsCompression,
  splitMemoryBrief,
  turnWindow,
  windowSettingsFromHealth,
  type BriefStream,
} from './context';
import type { WireMessage } from './chat_types';
import { readHealth } from './conversation_controller';

const user = (content: string): WireMessage => ({ role: 'user', content });
const assistant = (content: string): WireMessage => ({ role: 'assistant', content });

function briefStream(reply: string) {
  const calls: WireMessage[][] = [];
  const stream: BriefStream = async function* ({ wireHistory }) {
    calls.push(wireHistory);
    yield reply;
  };
  return { calls, stream };
}

describe('window budgets', () => {
  it('with the defaults fits earlier turns in 2,457 tokens and clips in 3,072', () => {
    const window = defaultWindowSettings.contextWindow;
    // Just within and just beyond each budget, in characters of one message.
    const at = (tokens: number) => (tokens - defaultWindowSettings.systemOverhead) * 3;
    expect(fitEarlierTurns([assistant('a'.repeat(at(2457) - 1)), user('q')], window).compressed).toBe(false);
    expect(fitEarlierTurns([assistant('a'.repeat(at(2457) + 2)), user('q')], window).compressed).toBe(true);
    expect(clipLastUserTurn([user('u'.repeat(at(3072)))], window).clipped).toBe(false);
    expect(clipLastUserTurn([user('u'.repeat(at(3072) + 3))], window).clipped).toBe(true);
  });

  it.each([
    [{ context_window: 400 }, 4096],
    [{ context_window: 8192.7 }, 8192],
    [{ context_window: 'big' }, 4096],
    [null, 4096],
  ])('/health %j gives a window of %i', (health, window) => {
    expect(windowSettingsFromHealth(health).contextWindow).toBe(window);
  });

  // The screen keeps what passes; fitting reads it from there.
  it.each([
    [
      { context_window: 8192.7, system_overhead_tokens: 900, reply_reserve_tokens: 2048, open_research: 'on' },
      { context_window: 8192, system_overhead_tokens: 900, reply_reserve_tokens: 2048, open_research: 'on' },
      { contextWindow: 8192, systemOverhead: 900, replyReserve: 2048 },
    ],
    [{ context_window: 511, system_overhead_tokens: 63, reply_reserve_tokens: 255 }, {}, defaultWindowSettings],
    [
      { context_window: Infinity, system_overhead_tokens: '900', reply_reserve_tokens: null },
      {},
      defaultWindowSettings,
    ],
  ])('/health %j is read as %j and fits in %j', (health, read, settings) => {
    expect(readHealth(health)).toEqual(read);
    expect(windowSettingsFromHealth(readHealth(health))).toEqual(settings);
  });

  it('counts tokens and the window of a turn', () => {
    expect(estimateTokens([user('abcd')], 'xy')).toBe(2 + 1100);
    expect(turnWindow(true, '')).toBe(96_000);
    expect(turnWindow(false, 'p'.repeat(3000))).toBe(3096);
    expect(turnWindow(false, 'p'.repeat(9000))).toBe(4096);
  });

  it('needs compression from the sixth message or an older attachment', () => {
    const five = [user('a'), assistant('b'), user('c'), assistant('d'), user('e')];
    expect(needsCompression(five, 4096)).toBe(false);
    expect(needsCompression([...five, assistant('f')], 4096)).toBe(true);
    expect(
      needsCompression([user('x\n\nAttached file: attached.txt\nbody'), assistant('ok'), user('next')], 4096),
    ).toBe(true);
  });
});

describe('compressContext', () => {
  const newest = user('n'.repeat(7000));
  const earlierOf = (chars: number) => [user('e'.repeat(chars - 400)), assistant('r'.repeat(400))];
  const goodBrief = 'The user asked about [TOKEN_1] and the plan for next week in detail.';

  it.each([
    { chars: 838, offloaded: true },
    { chars: 837, offloaded: false },
  ])('earlier turns of $chars characters past 0.8 of the window: brief $offloaded', async ({ chars, offloaded }) => {
    const { calls, stream } = briefStream(goodBrief);
    const sealed: string[] = [];
    const result = await compressContext({
      wireHistory: [...earlierOf(chars), newest],
      windowTokens: 4096,
      stream,
      sealBriefRequest: (t) => {
        sealed.push(t);
        return { t };
      },
    });
    expect(result.offloaded).toBe(offloaded);
    expect(calls).toHaveLength(offloaded ? 1 : 0);
    if (offloaded) {
      expect(sealed).toEqual([briefRequest]);
      expect(calls[0].at(-1)).toEqual(user(briefRequest));
      expect(result.wireHistory[0].role).toBe('system');
      expect(splitMemoryBrief(result.wireHistory).memoryBrief).toBe(goodBrief);
      expect(result.note?.startsWith(briefNotice)).toBe(true);
      expect(result.notices[0]).toBe('brief');
    }
    expect(result.wireHistory.at(-1)!.role).toBe('user');
    expect(result.wireHistory.at(-1)!.content.startsWith('nnnn')).toBe(true);
  });

  it.each([
    ['a three-character brief', 'abc'],
    ['a brief that echoes the request', `${briefRequest} and more text here`],
  ])('%s is not used', async (_name, reply) => {
    const { stream } = briefStream(reply);
    const result = await compressContext({
      wireHistory: [...earlierOf(2000), newest],
      windowTokens: 4096,
      stream,
      sealBriefRequest: () => ({}),
    });
    expect(result.offloaded).toBe(false);
    expect(result.wireHistory.some((m) => m.role === 'system')).toBe(false);
  });

  it('a failing brief call leaves the history fitted, never dropping the newest user turn', async () => {
    // eslint-disable-next-line require-yield -- a stream that fails before its first part
    const stream: BriefStream = async function* () {
      throw new Error('down');
    };
    const history = [
      ...Array.from({ length: 20 }, (_, i) => (i % 2 ? assistant('a'.repeat(900)) : user('u'.repeat(900)))),
      newest,
    ];
    const result = await compressContext({
      wireHistory: history,
      windowTokens: 4096,
      stream,
      sealBriefRequest: () => ({}),
    });
    expect(result.wireHistory.at(-1)).toEqual(clipLastUserTurn([newest], 4096).messages[0]);
    expect(result.wireHistory.length).toBeLessThan(history.length);
  });

  it('clips a newest file block that alone exceeds the window, keeping header, beginning and end', async () => {
    const big = user(`Read\n\nAttached file: attached.txt\n${'BEGIN '}${'m'.repeat(30_000)}${' THE END'}`);
    const result = await compressContext({
      wireHistory: [big],
      windowTokens: 4096,
      stream: briefStream('').stream,
      sealBriefRequest: () => ({}),
    });
    const sent = result.wireHistory.at(-1)!.content;
    expect(sent.length).toBeLessThan(big.content.length);
    expect(sent).toContain('Attached file: attached.txt\nBEGIN');
    expect(sent.endsWith('THE END')).toBe(true);
    expect(result.note).toContain('Part of this file was omitted');
    expect(result.notices).toEqual(['clip']);
  });
});

describe('splitMemoryBrief', () => {
  it('takes the first brief note and drops other system messages', () => {
    const wire: WireMessage[] = [
      {
        role: 'system',
        content:
          'Orvane memory: Earlier turns were offloaded. Use this brief with the next user message. Do not expand placeholders.\n\nThe brief.',
      },
      { role: 'system', content: 'Orvane memory: second' },
      user('q'),
    ];
    expect(splitMemoryBrief(wire)).toEqual({ memoryBrief: 'The brief.', messages: [user('q')] });
    expect(splitMemoryBrief([{ role: 'system', content: 'Orvane memory:   ' }, user('q')])).toEqual({
      messages: [user('q')],
    });
  });
});

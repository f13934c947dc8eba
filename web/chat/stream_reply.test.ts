// The one streamed-reply verdict behind a send, a re-ask and a comparison.
import { describe, expect, it } from 'vitest';
import { ChatTurnError } from './errors';
import { streamReply, type ReplyCall, type ReplyRules } from './stream_reply';

async function* piecesOf(...pieces: string[]): AsyncGenerator<string> {
  for (const piece of pieces) yield piece;
}

function call(state: { stale?: boolean; stopped?: boolean; aborted?: boolean; timedOut?: boolean } = {}): ReplyCall {
  const controller = new AbortController();
  if (state.aborted) controller.abort();
  return {
    signal: controller.signal,
    isStale: () => state.stale ?? false,
    wasStopped: () => state.stopped ?? false,
    timedOut: () => state.timedOut ?? false,
  };
}

describe('streamReply', () => {
  it.each<[string, string[], ReplyRules, unknown]>([
    ['the pieces joined', ['Tea ', 'at four.'], {}, { kind: 'reply', text: 'Tea at four.' }],
    ['a blank reply', [' ', '\n'], {}, { kind: 'empty', text: ' \n' }],
    [
      'an echo of the ask',
      ['When shall we meet?'],
      { echoOf: ['when shall  we meet?'] },
      { kind: 'empty', text: 'When shall we meet?' },
    ],
    ['a short reply that matches the ask', ['Hi there'], { echoOf: ['Hi there'] }, { kind: 'reply', text: 'Hi there' }],
    ['a fork marker where it counts', ['::fork'], { forkCounts: true }, { kind: 'reply', text: '::fork' }],
    ['a fork marker where it does not', ['::fork'], {}, { kind: 'empty', text: '::fork' }],
    ['the kept form of the reply', ['tea'], { finish: (t) => t.toUpperCase() }, { kind: 'reply', text: 'TEA' }],
  ])('%s', async (_name, pieces, rules, verdict) => {
    expect(await streamReply(piecesOf(...pieces), call(), rules)).toEqual(verdict);
  });

  it('hears each piece with the text so far, and stops reading once the call is stale', async () => {
    const state = { stale: false };
    const heard: string[] = [];
    const reply = await streamReply(piecesOf('a', 'b', 'c'), call(state), {
      onPiece: (text) => {
        heard.push(text);
        if (text === 'ab') state.stale = true;
      },
    });
    expect(heard).toEqual(['a', 'ab']);
    expect(reply).toEqual({ kind: 'reply', text: 'ab' });
  });

  it('a stopped call is stopped, a timed-out one throws the timeout', async () => {
    expect(await streamReply(piecesOf('x'), call({ stale: true, stopped: true, aborted: true }))).toEqual({
      kind: 'stopped',
    });
    await expect(streamReply(piecesOf('x'), call({ aborted: true, timedOut: true }))).rejects.toEqual(
      new ChatTurnError('timeout'),
    );
  });

  // A transport that never hears the abort (the connection stays open, no piece comes) must not
  // hold the call: a stop ends it at once, and the timer's abort is still the timeout.
  it.each<[string, { stale?: boolean; stopped?: boolean; timedOut?: boolean }, unknown]>([
    ['stopped by the user', { stale: true, stopped: true }, { kind: 'stopped' }],
    ['ended by the reply timer', { timedOut: true }, new ChatTurnError('timeout')],
  ])('a stream that goes quiet and ignores the abort: %s', async (_name, state, verdict) => {
    async function* quietAfterOne(): AsyncGenerator<string> {
      yield 'Once upon';
      await new Promise(() => undefined);
    }
    const controller = new AbortController();
    const quiet: ReplyCall = {
      signal: controller.signal,
      isStale: () => controller.signal.aborted && (state.stale ?? false),
      wasStopped: () => controller.signal.aborted && (state.stopped ?? false),
      timedOut: () => state.timedOut ?? false,
    };
    const reply = streamReply(quietAfterOne(), quiet, { onPiece: () => setTimeout(() => controller.abort(), 0) });
    if (verdict instanceof Error) await expect(reply).rejects.toEqual(verdict);
    else expect(await reply).toEqual(verdict);
  });
});

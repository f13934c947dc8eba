// The one streamed-reply verdict behind a send, a re-ask and a comparison.
import { describe, expect, it } from 'vitest';
import { ChatHttpError, ChatTurnError } from './errors';
import { failureCodes } from './failure_texts';
import {
  settleReply,
  streamReply,
  type ReplyCall,
  type ReplyListeners,
  type ReplyRules,
  type ReplyVerdict,
} from './stream_reply';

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
    ['the pieces joined', ['Tea ', 'at four.'], {}, { kind: 'reply', text: 'Tea at four.', events: {} }],
    ['a blank reply', [' ', '\n'], {}, { kind: 'empty', text: ' \n', events: {} }],
    [
      'an echo of the ask',
      ['When shall we meet?'],
      { echoOf: ['when shall  we meet?'] },
      { kind: 'empty', text: 'When shall we meet?', events: {} },
    ],
    [
      'a short reply that matches the ask',
      ['Hi there'],
      { echoOf: ['Hi there'] },
      { kind: 'reply', text: 'Hi there', events: {} },
    ],
    ['a fork marker where it counts', ['::fork'], { forkCounts: true }, { kind: 'reply', text: '::fork', events: {} }],
    ['a fork marker where it does not', ['::fork'], {}, { kind: 'empty', text: '::fork', events: {} }],
    [
      'the kept form of the reply',
      ['tea'],
      { finish: (t) => t.toUpperCase() },
      { kind: 'reply', text: 'TEA', events: {} },
    ],
  ])('%s', async (_name, pieces, rules, verdict) => {
    expect(await streamReply(() => piecesOf(...pieces), call(), rules)).toEqual(verdict);
  });

  it('carries the events the stream told beside the text, which the pieces and the kept form read', async () => {
    const done = { contextClipped: true, replyClipped: false };
    const sources = [{ title: 'Tea', url: 'https://tea.example' }];
    const hint = { shape: 'list' as const, client: true, locale: null };
    async function* told(listeners: ReplyListeners): AsyncGenerator<string> {
      listeners.onWriting(hint);
      yield 'Tea';
      listeners.onSources(sources);
      listeners.onDone(done);
    }
    const heard: unknown[] = [];
    const verdict = await streamReply(told, call(), {
      onPiece: (_text, events) => heard.push(events.hint),
      finish: (text, events) => (events.done?.contextClipped ? `${text}!` : text),
    });
    expect(heard).toEqual([hint]);
    expect(verdict).toEqual({ kind: 'reply', text: 'Tea!', events: { hint, sources, done } });
  });

  it('hears each piece with the text so far, and stops reading once the call is stale', async () => {
    const state = { stale: false };
    const heard: string[] = [];
    const reply = await streamReply(() => piecesOf('a', 'b', 'c'), call(state), {
      onPiece: (text) => {
        heard.push(text);
        if (text === 'ab') state.stale = true;
      },
    });
    expect(heard).toEqual(['a', 'ab']);
    expect(reply).toEqual({ kind: 'reply', text: 'ab', events: {} });
  });

  it('a stopped call is stopped, a timed-out one fails with the timeout, a broken one with its error', async () => {
    expect(await streamReply(() => piecesOf('x'), call({ stale: true, stopped: true, aborted: true }))).toEqual({
      kind: 'stopped',
    });
    expect(await streamReply(() => piecesOf('x'), call({ aborted: true, timedOut: true }))).toEqual({
      kind: 'failed',
      error: new ChatTurnError('timeout'),
    });
    const broken = new ChatHttpError('empty body');
    expect(
      await streamReply(async () => {
        throw broken;
      }, call()),
    ).toEqual({ kind: 'failed', error: broken });
  });

  // A transport that never hears the abort (the connection stays open, no piece comes) must not
  // hold the call: a stop ends it at once, and the timer's abort is still the timeout.
  it.each<[string, { stale?: boolean; stopped?: boolean; timedOut?: boolean }, unknown]>([
    ['stopped by the user', { stale: true, stopped: true }, { kind: 'stopped' }],
    ['ended by the reply timer', { timedOut: true }, { kind: 'failed', error: new ChatTurnError('timeout') }],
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
    const reply = streamReply(quietAfterOne, quiet, { onPiece: () => setTimeout(() => controller.abort(), 0) });
    expect(await reply).toEqual(verdict);
  });
});

// Each verdict reaches the one end of the road that answers it; a failure gets its code here.
describe('settleReply', () => {
  const ends = (withEmpty: boolean) => ({
    reply: (text: string) => `reply ${text}`,
    ...(withEmpty ? { empty: (text: string) => `empty ${JSON.stringify(text)}` } : {}),
    stopped: () => 'stopped',
    failed: (failure: { code: string }) => `failed ${failure.code}`,
  });
  const aborted = new DOMException('Aborted', 'AbortError');
  it.each<[string, ReplyVerdict, { stopped?: boolean; timedOut?: boolean }, boolean, boolean, string]>([
    ['a reply', { kind: 'reply', text: 'Tea', events: {} }, {}, true, false, 'reply Tea'],
    ['a stop', { kind: 'stopped' }, {}, true, false, 'stopped'],
    [
      'an empty reply, where the road has its end',
      { kind: 'empty', text: ' ', events: {} },
      {},
      true,
      false,
      'empty " "',
    ],
    [
      'an empty reply, where it has none',
      { kind: 'empty', text: ' ', events: {} },
      {},
      false,
      false,
      `failed ${failureCodes.emptyReply}`,
    ],
    [
      'a failure of a stopped call',
      { kind: 'failed', error: new Error('x') },
      { stopped: true },
      true,
      false,
      'stopped',
    ],
    ['an abort that is not the timer’s', { kind: 'failed', error: aborted }, {}, true, false, 'stopped'],
    [
      'the timer’s abort',
      { kind: 'failed', error: new ChatTurnError('timeout') },
      { timedOut: true },
      true,
      false,
      `failed ${failureCodes.timeout}`,
    ],
    [
      'the timer’s abort while the picture wait shows',
      { kind: 'failed', error: aborted },
      { timedOut: true },
      true,
      true,
      `failed ${failureCodes.pictureTimeout}`,
    ],
    ['a broken call', { kind: 'failed', error: new Error('x') }, {}, true, false, `failed ${failureCodes.noReply}`],
  ])('%s', async (_name, verdict, state, withEmpty, whilePicture, expected) => {
    const ended = await settleReply<string>(verdict, call(state), ends(withEmpty), whilePicture);
    expect(ended).toBe(expected);
  });
});

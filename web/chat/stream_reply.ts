// One reply as it streams in, the same for a send, a re-ask and a comparison: the call opened
// with listeners that gather the reply's events, its pieces until the call goes stale, then one
// verdict that carries the text and the events. A call the user stopped is `stopped`; a reply with
// nothing to keep is `empty`; a call that failed, or that the reply timer ended, is `failed` with
// its error. `settleReply` reads the verdict once for every road, which says what each end does.
import type { ChatCallbacks, ChatDone, SourceLink, WebImage, WritingHint } from './chat_types';
import { ChatTurnError } from './errors';
import { chatFailureOf, type ChatFailure } from './failure_texts';
import { cleanReplyForWire } from './reply_text';
import { settledWithin } from '../lib/settle';

export type ReplyCall = {
  readonly signal: AbortSignal;
  // A newer call began or the chat was replaced.
  isStale(): boolean;
  // Stopped by the user or by a replaced chat, not ended by the reply timer.
  wasStopped(): boolean;
  timedOut(): boolean;
};

// What the stream tells beside the text: the writing hint, the done event's summary, and the
// answer's sources and image results.
export type ReplyEvents = { hint?: WritingHint; done?: ChatDone; sources?: SourceLink[]; images?: WebImage[] };

// The listeners the call is opened with; they gather the reply's events.
export type ReplyListeners = Required<Pick<ChatCallbacks, 'onWriting' | 'onDone' | 'onSources' | 'onImages'>>;

export type ReplyVerdict =
  | { kind: 'reply'; text: string; events: ReplyEvents }
  | { kind: 'empty'; text: string; events: ReplyEvents }
  | { kind: 'stopped' }
  | { kind: 'failed'; error: unknown };

export type ReplyRules = {
  // The events heard so far come beside the text (the writing hint shapes what is drawn).
  onPiece?(textSoFar: string, events: ReplyEvents): void;
  // The reply as it is kept, made from the streamed text once the stream is over.
  finish?(text: string, events: ReplyEvents): string;
  // Texts the answer may not merely repeat.
  echoOf?: readonly string[];
  // A reply that is only a fork marker still counts as an answer.
  forkCounts?: boolean;
};

const collapse = (text: string) => text.toLowerCase().replace(/\s+/g, ' ').trim();

function isEcho(reply: string, texts: readonly string[]): boolean {
  const r = collapse(reply);
  return r.length > 8 && texts.some((t) => r === collapse(t));
}

function isEmptyReply(text: string, rules: ReplyRules): boolean {
  const blank = !cleanReplyForWire(text).trim() && !(rules.forkCounts && /(^|\n)::fork/.test(text));
  return blank || isEcho(text, rules.echoOf ?? []);
}

const aborted = Symbol('aborted');

// Settles once the signal aborts (at once when it has), so that a read waiting on a stream that
// never hears the abort cannot hold the call.
function whenAborted(signal: AbortSignal): { promise: Promise<typeof aborted>; dispose(): void } {
  let onAbort = () => undefined as void;
  const promise = new Promise<typeof aborted>((resolve) => {
    onAbort = () => resolve(aborted);
    if (signal.aborted) onAbort();
    else signal.addEventListener('abort', onAbort, { once: true });
  });
  return { promise, dispose: () => signal.removeEventListener('abort', onAbort) };
}

// How long a stopped stream's pending read may take to end before the call lets go of it.
const abortGraceMs = 2000;

function listenersFor(events: ReplyEvents): ReplyListeners {
  return {
    onWriting: (hint) => void (events.hint = hint),
    onDone: (done) => void (events.done = done),
    onSources: (sources) => void (events.sources = sources),
    onImages: (images) => void (events.images = images),
  };
}

// `open` makes the call with the listeners; a failure while opening or reading it is the verdict
// `failed`, never a throw.
export async function streamReply(
  open: (listeners: ReplyListeners) => AsyncIterable<string> | Promise<AsyncIterable<string>>,
  call: ReplyCall,
  rules: ReplyRules = {},
): Promise<ReplyVerdict> {
  const events: ReplyEvents = {};
  let text: string;
  try {
    text = await readPieces(await open(listenersFor(events)), call, (textSoFar) => rules.onPiece?.(textSoFar, events));
  } catch (error) {
    return { kind: 'failed', error };
  }
  if (call.wasStopped()) return { kind: 'stopped' };
  if (call.signal.aborted)
    return {
      kind: 'failed',
      error: call.timedOut() ? new ChatTurnError('timeout') : new DOMException('Aborted', 'AbortError'),
    };
  const final = rules.finish ? rules.finish(text, events) : text;
  return isEmptyReply(final, rules) ? { kind: 'empty', text: final, events } : { kind: 'reply', text: final, events };
}

// The pieces joined until the stream ends, the call goes stale or its signal aborts.
async function readPieces(
  pieces: AsyncIterable<string>,
  call: ReplyCall,
  onPiece: (textSoFar: string) => void,
): Promise<string> {
  let text = '';
  const reader = pieces[Symbol.asyncIterator]();
  const abort = whenAborted(call.signal);
  let done = false;
  try {
    for (;;) {
      const next = reader.next();
      const read = await Promise.race([next, abort.promise]);
      if (read === aborted) {
        // A transport that hears the abort ends its read at once (and records the stop); one
        // that does not is waited for a moment only.
        await settledWithin(next, abortGraceMs);
        break;
      }
      if (read.done) {
        done = true;
        break;
      }
      if (call.isStale()) break;
      text += read.value;
      onPiece(text);
    }
  } finally {
    abort.dispose();
    // Let go of a stream left unfinished, without waiting on it: a pending read would hold it.
    if (!done) reader.return?.()?.catch(() => undefined);
  }
  return text;
}

// What one road (a send, a re-ask, a comparison) does with each end of its reply. A road with no
// `empty` end takes a reply with nothing to keep as the failure `empty_reply`.
export type ReplyEnds<T> = {
  reply(text: string, events: ReplyEvents): Promise<T> | T;
  empty?(text: string, events: ReplyEvents): Promise<T> | T;
  stopped(): Promise<T> | T;
  failed(failure: ChatFailure, error: unknown): Promise<T> | T;
};

// The one reading of a verdict. A failure of a call the user stopped, or an abort that was not
// the reply timer's, is a stop; every other failure gets its code once, here. `whilePictureWait`:
// the timer ended the call while the picture wait showed.
export async function settleReply<T>(
  verdict: ReplyVerdict,
  call: Pick<ReplyCall, 'wasStopped' | 'timedOut'>,
  ends: ReplyEnds<T>,
  whilePictureWait = false,
): Promise<T> {
  switch (verdict.kind) {
    case 'reply':
      return ends.reply(verdict.text, verdict.events);
    case 'stopped':
      return ends.stopped();
    case 'empty':
      if (ends.empty) return ends.empty(verdict.text, verdict.events);
      return settleReply({ kind: 'failed', error: new ChatTurnError('empty_reply') }, call, ends, whilePictureWait);
    case 'failed': {
      const { error } = verdict;
      const aborted = error instanceof DOMException && error.name === 'AbortError';
      if (call.wasStopped() || (aborted && !call.timedOut())) return ends.stopped();
      return ends.failed(chatFailureOf(error, { timedOut: call.timedOut(), whilePictureWait }), error);
    }
  }
}

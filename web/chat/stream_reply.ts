// One reply as it streams in, the same for a send, a re-ask and a comparison: the pieces until
// the call goes stale, then the verdict. A call the reply timer ended throws, as a failed call
// does; one the user stopped is `stopped`; a reply with nothing to keep is `empty`.
import { ChatTurnError } from './errors';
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

export type StreamedReply = { kind: 'stopped' } | { kind: 'empty'; text: string } | { kind: 'reply'; text: string };

export type ReplyRules = {
  onPiece?(textSoFar: string): void;
  // The reply as it is kept, made from the streamed text once the stream is over.
  finish?(text: string): string;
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

export async function streamReply(
  pieces: AsyncIterable<string>,
  call: ReplyCall,
  rules: ReplyRules = {},
): Promise<StreamedReply> {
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
      rules.onPiece?.(text);
    }
  } finally {
    abort.dispose();
    // Let go of a stream left unfinished, without waiting on it: a pending read would hold it.
    if (!done) reader.return?.()?.catch(() => undefined);
  }
  if (call.wasStopped()) return { kind: 'stopped' };
  if (call.signal.aborted)
    throw call.timedOut() ? new ChatTurnError('timeout') : new DOMException('Aborted', 'AbortError');
  const final = rules.finish ? rules.finish(text) : text;
  return isEmptyReply(final, rules) ? { kind: 'empty', text: final } : { kind: 'reply', text: final };
}

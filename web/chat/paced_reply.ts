// An answer on its way to the screen: the streamed text is paced into word-sized portions, and
// at most once per frame the portions shown since the last draw are added to the display runs
// and the runs are drawn. (Adding each portion as it came cost more than the draws themselves
// once portions come faster than frames.)
//
// The sender hands over the whole text so far. It grows at the end, and its rewrites stay in
// the open line (the writing hint reshapes a line as it learns what the line is). So only the
// open line's head and the last stretch are compared, not the whole text for every piece; on a
// rewrite the runs start again from what both texts share and pacing goes on from there. A
// change further back shows when the answer is committed.
import { sharedPrefixLength } from '../lib/code_points';
import type { DisplayRun } from './display_runs';
import { paceStream } from './pacing';
import { frameDraw, pageClock, StreamingRuns, type FrameClock, type StreamMode } from './render/index';

// How much of the open line is compared: its head and the stretch before the end.
const lineHead = 256;
const lastStretch = 1024;

export type PacedReplyOptions = {
  clock?: FrameClock;
  sleep?: (ms: number) => Promise<void>;
};

// The pieces of one pacing run, pushed as they come and ended on a restart or at the close.
class PieceQueue implements AsyncIterable<string> {
  private pieces: string[] = [];
  private ended = false;
  private wake: (() => void) | undefined;

  push(piece: string): void {
    if (this.ended || !piece) return;
    this.pieces.push(piece);
    this.wakeUp();
  }

  end(): void {
    this.ended = true;
    this.wakeUp();
  }

  private wakeUp(): void {
    const wake = this.wake;
    this.wake = undefined;
    wake?.();
  }

  async *[Symbol.asyncIterator](): AsyncIterator<string> {
    for (;;) {
      if (this.pieces.length) {
        yield this.pieces.splice(0).join('');
        continue;
      }
      if (this.ended) return;
      await new Promise<void>((resolve) => {
        this.wake = resolve;
      });
    }
  }
}

export class PacedReply {
  private readonly runs: StreamingRuns;
  private readonly drawer;
  private received = '';
  // Where the open line of the received text begins.
  private lineStart = 0;
  private shown = '';
  // Shown since the last draw, not yet added to the runs.
  private unrun = '';
  private queue = new PieceQueue();
  private abort = new AbortController();
  private closed = false;

  constructor(
    mode: StreamMode,
    draw: (runs: DisplayRun[]) => void,
    private readonly options: PacedReplyOptions = {},
  ) {
    this.runs = new StreamingRuns(mode);
    this.drawer = frameDraw<void>(() => draw(this.drawnRuns()), options.clock ?? pageClock);
    this.pace();
  }

  /** The whole text so far. */
  offer(text: string): void {
    if (this.closed || text === this.received) return;
    if (this.grows(text)) {
      const added = text.slice(this.received.length);
      this.queue.push(added);
      this.take(text, added);
      return;
    }
    this.restart(text);
  }

  private grows(text: string): boolean {
    const received = this.received;
    const end = received.length;
    if (text.length < end) return false;
    const same = (from: number, to: number) => {
      for (let k = from; k < to; k++) if (text.charCodeAt(k) !== received.charCodeAt(k)) return false;
      return true;
    };
    const headEnd = Math.min(end, this.lineStart + lineHead);
    return same(this.lineStart, headEnd) && same(Math.max(headEnd, end - lastStretch), end);
  }

  private take(text: string, added: string): void {
    const lastBreak = added.lastIndexOf('\n');
    if (lastBreak >= 0) this.lineStart = this.received.length + lastBreak + 1;
    this.received = text;
  }

  /** Stops pacing and drawing; the committed answer takes over. */
  close(): void {
    this.closed = true;
    this.abort.abort();
    this.queue.end();
    this.drawer.cancel();
  }

  private pace(): void {
    const { signal } = this.abort;
    const base = this.shown;
    void paceStream(
      this.queue,
      (shown, added) => {
        if (signal.aborted) return;
        this.shown = base + shown;
        this.unrun += added;
        this.drawer.push();
      },
      signal,
      { sleep: this.options.sleep },
    );
  }

  private drawnRuns(): DisplayRun[] {
    this.runs.append(this.unrun);
    this.unrun = '';
    return this.runs.runs(false);
  }

  private restart(text: string): void {
    this.abort.abort();
    this.queue.end();
    const keep = sharedPrefixLength(this.shown, text);
    this.shown = text.slice(0, keep);
    this.runs.reset();
    this.unrun = this.shown;
    this.drawer.push();
    this.abort = new AbortController();
    this.queue = new PieceQueue();
    this.received = '';
    this.lineStart = 0;
    this.take(text, text);
    this.queue.push(text.slice(keep));
    this.pace();
  }
}

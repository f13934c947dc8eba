// An answer on its way to the screen: the streamed text is paced into word-sized portions, and
// at most once per frame the portions due by then are added to the display runs and the runs
// are drawn. (Adding each portion as it came cost more than the draws themselves once portions
// come faster than frames.) One frame callback does it all, and none is asked for while
// nothing waits.
//
// The sender hands over the whole text so far. It grows at the end, and its rewrites stay in
// the open line (the writing hint reshapes a line as it learns what the line is). So only the
// open line's head and the last stretch are compared, not the whole text for every piece; on a
// rewrite the runs start again from what both texts share and pacing goes on from there. A
// change further back shows when the answer is committed.
import { sharedPrefixLength } from '../lib/code_points';
import type { DisplayRun } from './display_runs';
import { Pacer, type Pause } from './pacing';
import { frameDraw, pageClock, StreamingRuns, type FrameClock, type StreamMode } from './render/index';

// How much of the open line is compared: its head and the stretch before the end.
const lineHead = 256;
const lastStretch = 1024;

export type PacedReplyOptions = {
  clock?: FrameClock;
  /** The pause after a portion, by what still waits; the reply's own rhythm by default. */
  pause?: Pause;
};

export class PacedReply {
  private readonly runs: StreamingRuns;
  private readonly clock: FrameClock;
  private readonly drawer;
  private received = '';
  // Where the open line of the received text begins.
  private lineStart = 0;
  private shown = '';
  // Shown since the last draw, not yet added to the runs.
  private unrun = '';
  // The runs started again: drawn even when nothing is added to them.
  private reset = false;
  private pacer: Pacer;
  // Asked for the newest text so far at the next frame.
  private later: (() => string | undefined) | undefined;
  private closed = false;

  constructor(
    mode: StreamMode,
    draw: (runs: DisplayRun[]) => void,
    private readonly options: PacedReplyOptions = {},
  ) {
    this.runs = new StreamingRuns(mode);
    this.clock = options.clock ?? pageClock;
    this.pacer = new Pacer(options.pause);
    this.drawer = frameDraw<void>(() => this.frame(draw), this.clock);
  }

  /** The whole text so far. */
  offer(text: string): void {
    if (this.closed) return;
    this.accept(text);
    if (this.pacer.waiting || this.unrun || this.reset) this.drawer.push();
  }

  /** `take` gives the whole text so far, worked out only when the next frame asks for it. */
  offerLater(take: () => string | undefined): void {
    if (this.closed) return;
    this.later = take;
    this.drawer.push();
  }

  private accept(text: string): void {
    if (text === this.received) return;
    if (this.grows(text)) {
      const added = text.slice(this.received.length);
      this.pacer.add(added, this.clock.now());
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
    this.later = undefined;
    this.drawer.cancel();
  }

  // The frame: the newest text taken, the portions due by now let out, and drawn.
  private frame(draw: (runs: DisplayRun[]) => void): void {
    const take = this.later;
    this.later = undefined;
    const text = take?.();
    if (text !== undefined) this.accept(text);
    const added = this.pacer.release(this.clock.now());
    this.shown += added;
    this.unrun += added;
    if (this.unrun || this.reset) draw(this.drawnRuns());
    if (this.pacer.waiting && !this.closed) this.drawer.push();
  }

  private drawnRuns(): DisplayRun[] {
    this.runs.append(this.unrun);
    this.unrun = '';
    this.reset = false;
    return this.runs.runs(false);
  }

  private restart(text: string): void {
    const keep = sharedPrefixLength(this.shown, text);
    this.shown = text.slice(0, keep);
    this.runs.reset();
    this.unrun = this.shown;
    this.reset = true;
    this.pacer = new Pacer(this.options.pause);
    this.received = '';
    this.lineStart = 0;
    this.take(text, text);
    this.pacer.add(text.slice(keep), this.clock.now());
  }
}

// A streamed reply's text reaches the screen at most once per frame. Pieces come far more often
// than frames (a fast service sends a couple of characters a millisecond), and working out the
// whole text so far and drawing the screen again for every piece cost time that grew with the
// reply's length times its pieces. The text is worked out only when it is handed on.
import type { TimerHandle } from './screen_env';

/** A frame that does not come within this time (a hidden or stalled page) is taken by a timer. */
export const pieceFallbackMs = 100;

export type PieceFrames = {
  requestFrame(callback: () => void): () => void;
  after(ms: number, callback: () => void): TimerHandle;
};

// Where a page has no animation frames, a timer stands in for one.
const frameMs = 16;

/** The page's animation frames, with `after` as their fallback. */
export function pageFrames(after: PieceFrames['after']): PieceFrames {
  return {
    requestFrame(callback) {
      if (typeof globalThis.requestAnimationFrame !== 'function') return after(frameMs, callback).cancel;
      const id = globalThis.requestAnimationFrame(() => callback());
      return () => globalThis.cancelAnimationFrame(id);
    },
    after,
  };
}

export class FramedText {
  private latest: (() => string) | undefined;
  private cancelFrame: (() => void) | undefined;
  private timer: TimerHandle | undefined;

  constructor(
    private readonly show: (text: string) => void,
    private readonly frames: PieceFrames,
  ) {}

  /** Keeps the text so far as the next to show and makes sure a frame is coming. */
  push(text: () => string): void {
    this.latest = text;
    if (this.timer) return;
    this.cancelFrame = this.frames.requestFrame(this.fire);
    this.timer = this.frames.after(pieceFallbackMs, this.fire);
  }

  /** Forgets the waiting text: the reply ended, or another one took its place. */
  cancel(): void {
    this.latest = undefined;
    this.cancelFrame?.();
    this.timer?.cancel();
    this.cancelFrame = this.timer = undefined;
  }

  private readonly fire = (): void => {
    const text = this.latest;
    this.cancel();
    if (text) this.show(text());
  };
}

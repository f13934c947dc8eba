// At most one draw per animation frame, however often the streamed text changes, and never
// sooner after a draw than that draw took: a long answer costs more to draw, and without the
// pause its draws would take every frame from the page (input, pacing, the stream itself), so
// its total cost would grow with its length times the number of pieces. Draws are also spaced
// in time, not only in frames: a fast screen (or a page whose frames come at once) would
// otherwise draw the text far more often than anyone reads it grow. A hidden window gets
// no animation frames, so a timer stands in: the answer is still drawn (and its end committed)
// while the window is in the background.

export type FrameClock = {
  requestFrame(callback: () => void): () => void;
  setTimer(callback: () => void, ms: number): () => void;
  hidden(): boolean;
  /** Milliseconds on a steady clock. */
  now(): number;
};

export const pageClock: FrameClock = {
  requestFrame(callback) {
    const id = requestAnimationFrame(() => callback());
    return () => cancelAnimationFrame(id);
  },
  setTimer(callback, ms) {
    const id = setTimeout(callback, ms);
    return () => clearTimeout(id);
  },
  hidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
  now: () => performance.now(),
};

export type FrameDraw<T> = {
  /** Keeps `value` as the next to draw and makes sure a draw is coming. */
  push(value: T): void;
  /** Draws the last value now, when one is waiting. */
  flush(): void;
  /** Forgets the waiting value. */
  cancel(): void;
};

/** A frame that does not come within this time (a hidden or stalled page) is drawn by a timer. */
export const frameFallbackMs = 100;

/** After a draw, the page has at least this many times its length to itself before the next. */
export const drawPause = 1;

/**
 * The least time from the start of one draw to the start of the next: every frame of a 60 Hz
 * screen, every other one of a 120 Hz screen.
 */
export const drawInterval = 12;

export function frameDraw<T>(draw: (value: T) => void, clock: FrameClock = pageClock): FrameDraw<T> {
  let waiting = false;
  let latest: T | undefined;
  let cancelFrame: (() => void) | undefined;
  let cancelTimer: (() => void) | undefined;
  // When the next draw may start at the earliest.
  let earliest = -Infinity;
  const stop = () => {
    cancelFrame?.();
    cancelTimer?.();
    cancelFrame = cancelTimer = undefined;
  };
  const fire = () => {
    if (!waiting) return;
    waiting = false;
    stop();
    const value = latest as T;
    latest = undefined;
    const start = clock.now();
    draw(value);
    const end = clock.now();
    earliest = Math.max(end + (end - start) * drawPause, start + drawInterval);
  };
  const onFrame = () => {
    cancelFrame = undefined;
    if (clock.now() < earliest) cancelFrame = clock.requestFrame(onFrame);
    else fire();
  };
  return {
    push(value) {
      latest = value;
      if (waiting) return;
      waiting = true;
      if (!clock.hidden()) cancelFrame = clock.requestFrame(onFrame);
      cancelTimer = clock.setTimer(fire, Math.max(frameFallbackMs, earliest - clock.now()));
    },
    flush: fire,
    cancel() {
      waiting = false;
      latest = undefined;
      stop();
    },
  };
}

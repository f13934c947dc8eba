// At most one draw per animation frame, however often the streamed text changes. A hidden
// window gets no animation frames, so a timer stands in: the answer is still drawn (and its
// end committed) while the window is in the background.

export type FrameClock = {
  requestFrame(callback: () => void): () => void;
  setTimer(callback: () => void, ms: number): () => void;
  hidden(): boolean;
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

export function frameDraw<T>(draw: (value: T) => void, clock: FrameClock = pageClock): FrameDraw<T> {
  let waiting = false;
  let latest: T | undefined;
  let cancels: (() => void)[] = [];
  const stop = () => {
    for (const cancel of cancels) cancel();
    cancels = [];
  };
  const fire = () => {
    if (!waiting) return;
    waiting = false;
    stop();
    const value = latest as T;
    latest = undefined;
    draw(value);
  };
  return {
    push(value) {
      latest = value;
      if (waiting) return;
      waiting = true;
      if (!clock.hidden()) cancels.push(clock.requestFrame(fire));
      cancels.push(clock.setTimer(fire, frameFallbackMs));
    },
    flush: fire,
    cancel() {
      waiting = false;
      latest = undefined;
      stop();
    },
  };
}

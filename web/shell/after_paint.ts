// Background work that must not hold up the screen: it starts once the page has drawn a frame
// and then has a moment to spare.

/** Runs `job` after the next paint, in idle time (or after `idleTimeoutMs` at the latest). */
export function afterPaintWhenIdle(job: () => void, idleTimeoutMs = 2000): void {
  const idle = () => {
    if (typeof globalThis.requestIdleCallback === 'function')
      globalThis.requestIdleCallback(() => job(), { timeout: idleTimeoutMs });
    else setTimeout(job, 0);
  };
  // The timer lets the frame the callback ran before be painted first.
  if (typeof globalThis.requestAnimationFrame === 'function')
    globalThis.requestAnimationFrame(() => setTimeout(idle, 0));
  else setTimeout(idle, 0);
}

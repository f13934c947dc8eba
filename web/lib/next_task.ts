// Giving the page its turn in the middle of long work. Runs anywhere MessageChannel does.

// A message to itself rather than setTimeout(0): timers chained from timers are held to several
// milliseconds each, which a pause every slice would spend idle. A message is a task like the
// page's, so input and painting queued before it are handled first.
export const nextTask = () =>
  new Promise<void>((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      resolve();
    };
    port2.postMessage(null);
  });

/** Work may run this long between two turns of the page. */
export const SLICE_MS = 12;

/** Time slices of a long loop: `due()` once the slice has run its time, then `next()` to wait. */
export type Slices = { due(): boolean; next(): Promise<void> };

/** Slices of `budgetMs`; a loop asks `due()` between items (cheap) and awaits `next()` when it is. */
export function timeSlices(budgetMs = SLICE_MS, clock: () => number = () => performance.now()): Slices {
  let start = clock();
  return {
    due: () => clock() - start >= budgetMs,
    async next() {
      await nextTask();
      start = clock();
    },
  };
}

// Long work cut into pieces: a generator that yields between them. Run at once, or in time
// slices so the page's thread comes back to input between them. Pure; runs anywhere.
import { timeSlices, type Slices } from './next_task';

/** Runs work that yields between its pieces to its end at once, and gives its result. */
export function finished<T>(work: Iterator<unknown, T>): T {
  for (;;) {
    const next = work.next();
    if (next.done) return next.value;
  }
}

/**
 * Runs the pieces back to back until a slice's time is spent, then gives the page its turn; it
 * starts in a task of its own. A piece that yields a promise is awaited. A failing piece ends
 * the run.
 */
export async function runInSlices(work: Iterator<unknown>, slices: Slices = timeSlices()): Promise<void> {
  await slices.next();
  try {
    for (let next = work.next(); !next.done; next = work.next()) {
      await next.value;
      if (slices.due()) await slices.next();
    }
  } catch {
    return;
  }
}

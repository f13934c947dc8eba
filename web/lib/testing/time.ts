// Deadlines of the web client's tests: budgets as an idle machine needs them, stretched by
// ORVANE_WEB_TIME_SCALE (see tests/lib/time_scale.mjs).
import { scaleFor } from '../../../tests/lib/time_scale.mjs';

export const { TIME_SCALE, scaled } = scaleFor('ORVANE_WEB_TIME_SCALE');

// Polls check() until it holds or the scaled budget runs out; running out, the error names what
// was waited for and, when given, what `seen()` shows then.
export async function until(
  what: string,
  check: () => boolean | Promise<boolean>,
  { budgetMs = 1_000, everyMs = 10, seen }: { budgetMs?: number; everyMs?: number; seen?: () => unknown } = {},
): Promise<void> {
  const deadline = Date.now() + scaled(budgetMs);
  while (!(await check())) {
    if (Date.now() >= deadline) {
      const last = seen ? `; last seen ${JSON.stringify(seen())}` : '';
      throw new Error(`timed out after ${scaled(budgetMs)} ms waiting for ${what}${last}`);
    }
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// A bounded observation that nothing more happens: no condition ends it, so it is not scaled.
export const quietPeriod = (ms: number): Promise<void> => new Promise((r) => setTimeout(r, ms));

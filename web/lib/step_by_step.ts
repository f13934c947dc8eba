// Long work cut into steps, each run in a task of its own, so the page's thread comes back to
// input between them. Pure; runs anywhere.

/** Runs the steps in order, one per task (`next` schedules the following one); a failing step
 * ends the run. */
export async function runStepByStep(
  steps: readonly (() => void | Promise<void>)[],
  next: (run: () => void) => void = (run) => void setTimeout(run, 0),
): Promise<void> {
  for (const step of steps) {
    await new Promise<void>((resolve) => next(resolve));
    try {
      await step();
    } catch {
      return;
    }
  }
}

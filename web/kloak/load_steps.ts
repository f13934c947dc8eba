// When each step of the name model's load began and ended, kept for the benches. Times are on
// the clock the page and its workers share (milliseconds since 1970, with fractions), so the
// page can lay the worker's steps beside its own.

export interface LoadStep {
  readonly name: string;
  readonly start: number;
  readonly end: number;
}

const steps: LoadStep[] = [];
const wallClock = () => performance.timeOrigin + performance.now();

/** Runs `work` and notes when it began and when it settled, whichever way. */
export function timedStep<T>(name: string, work: () => Promise<T>): Promise<T> {
  const start = wallClock();
  const noted = () => void steps.push({ name, start, end: wallClock() });
  const pending = work();
  pending.then(noted, noted);
  return pending;
}

/** Notes a moment. */
export function stepReached(name: string): void {
  const at = wallClock();
  steps.push({ name, start: at, end: at });
}

/** The steps noted on this thread so far. */
export const loadSteps = (): readonly LoadStep[] => [...steps];

// Work that a page reload must not cut counts itself here; the reload waits for zero.

let busy = 0;
let waiting: (() => void)[] = [];

export function beginBusy(): void {
  busy += 1;
}

export function endBusy(): void {
  if (busy === 0) return;
  busy -= 1;
  if (busy > 0) return;
  const ready = waiting;
  waiting = [];
  for (const resolve of ready) resolve();
}

export function whenNotBusy(): Promise<void> {
  if (busy === 0) return Promise.resolve();
  return new Promise((resolve) => waiting.push(resolve));
}

// Work that a page reload must not cut counts itself on a busy counter; the reload waits for zero.
// Its owner makes one and hands it to the work and the reload.

export interface BusyCounter {
  begin(): void;
  end(): void;
  whenNotBusy(): Promise<void>;
}

export function createBusyCounter(): BusyCounter {
  let busy = 0;
  let waiting: (() => void)[] = [];
  return {
    begin() {
      busy += 1;
    },
    end() {
      if (busy === 0) return;
      busy -= 1;
      if (busy > 0) return;
      const ready = waiting;
      waiting = [];
      for (const resolve of ready) resolve();
    },
    whenNotBusy() {
      if (busy === 0) return Promise.resolve();
      return new Promise((resolve) => waiting.push(resolve));
    },
  };
}

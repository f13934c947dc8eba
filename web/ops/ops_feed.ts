// Pacing of repeated requests: the live speed feed and answers that may arrive out of order.
import type { OpsResult } from './ops_request';

/** Sequence numbers: an older answer never replaces a newer one. */
export function createLatest() {
  let issued = 0;
  return {
    begin: () => ++issued,
    isLatest: (ticket: number) => ticket === issued,
  };
}

export interface FeedOptions {
  /** Wait after an answer settles before asking again. */
  intervalMs?: number;
  /** After a 401 or 403, nothing is asked until this much time has passed. */
  deniedWaitMs?: number;
  now?: () => number;
}

export interface Feed {
  /** Ask now, unless a request is under way or the denial wait still runs. */
  poke(): void;
  /** Stop for good; a request under way is aborted and its answer dropped. */
  stop(): void;
}

/**
 * Asks at once, then `intervalMs` after each answer settles; never two requests at once.
 */
export function startFeed(
  load: (signal: AbortSignal) => Promise<OpsResult>,
  onResult: (result: OpsResult) => void,
  options: FeedOptions = {},
): Feed {
  const intervalMs = options.intervalMs ?? 1000;
  const deniedWaitMs = options.deniedWaitMs ?? 5000;
  const now = options.now ?? Date.now;
  let stopped = false;
  let inFlight = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let controller: AbortController | undefined;
  let deniedAt = -Infinity;

  const schedule = (ms: number) => {
    clearTimeout(timer);
    timer = setTimeout(tick, ms);
  };

  function tick() {
    if (stopped || inFlight) return;
    const waited = now() - deniedAt;
    if (waited < deniedWaitMs) {
      schedule(deniedWaitMs - waited);
      return;
    }
    clearTimeout(timer);
    inFlight = true;
    controller = new AbortController();
    void load(controller.signal).then(
      (result) => settle(result),
      () => settle({ ok: false, status: 0, message: '' }),
    );
  }

  function settle(result: OpsResult) {
    inFlight = false;
    if (stopped) return;
    const denied = !result.ok && (result.status === 401 || result.status === 403);
    if (denied) deniedAt = now();
    onResult(result);
    schedule(denied ? deniedWaitMs : intervalMs);
  }

  tick();
  return {
    poke: () => {
      if (!inFlight) tick();
    },
    stop: () => {
      stopped = true;
      clearTimeout(timer);
      controller?.abort();
    },
  };
}

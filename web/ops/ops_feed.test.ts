import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLatest, startFeed } from './ops_feed';
import type { OpsResult } from './ops_request';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

const OK: OpsResult = { ok: true, data: {} };

// A service whose every answer takes `answerMs`; it records when requests start and end.
function slowService(answerMs: number, answers: () => OpsResult = () => OK) {
  const log = { starts: [] as number[], ends: [] as number[], inFlight: 0, maxInFlight: 0, aborted: 0 };
  const load = (signal: AbortSignal) =>
    new Promise<OpsResult>((resolve) => {
      log.starts.push(Date.now());
      log.inFlight += 1;
      log.maxInFlight = Math.max(log.maxInFlight, log.inFlight);
      const done = () => {
        log.inFlight -= 1;
        log.ends.push(Date.now());
      };
      const timer = setTimeout(() => {
        done();
        resolve(answers());
      }, answerMs);
      signal.addEventListener('abort', () => {
        clearTimeout(timer);
        log.aborted += 1;
        done();
        resolve({ ok: false, status: 0, message: '' });
      });
    });
  return { log, load };
}

describe('startFeed', () => {
  it('a 3 s feed never has two requests in flight; pokes during a request start nothing', async () => {
    const { log, load } = slowService(3000);
    const feed = startFeed(load, () => undefined);
    for (let i = 0; i < 20; i += 1) {
      await vi.advanceTimersByTimeAsync(500);
      feed.poke();
    }
    feed.stop();
    expect(log.maxInFlight).toBe(1);
    for (let i = 1; i < log.starts.length; i += 1) expect(log.starts[i] - log.ends[i - 1]).toBeGreaterThanOrEqual(0);
  });

  it('asks 1 s after each answer settles', async () => {
    const { log, load } = slowService(200);
    const feed = startFeed(load, () => undefined);
    await vi.advanceTimersByTimeAsync(3700);
    feed.stop();
    expect(log.starts).toEqual([0, 1200, 2400, 3600]);
  });

  it.each([401, 403])('after a %s nothing is asked for 5 s, pokes included', async (status) => {
    let first = true;
    const { log, load } = slowService(100, () => {
      const answer: OpsResult = first ? { ok: false, status, message: 'no' } : OK;
      first = false;
      return answer;
    });
    const feed = startFeed(load, () => undefined);
    await vi.advanceTimersByTimeAsync(1000);
    feed.poke();
    await vi.advanceTimersByTimeAsync(3000);
    expect(log.starts).toEqual([0]);
    await vi.advanceTimersByTimeAsync(1200);
    feed.stop();
    expect(log.starts).toEqual([0, 5100]);
  });

  it('leaving aborts the request under way and asks nothing more', async () => {
    const { log, load } = slowService(3000);
    const results: OpsResult[] = [];
    const feed = startFeed(load, (r) => results.push(r));
    await vi.advanceTimersByTimeAsync(1000);
    feed.stop();
    await vi.advanceTimersByTimeAsync(10000);
    expect(log.aborted).toBe(1);
    expect(log.starts).toHaveLength(1);
    expect(results).toEqual([]);
  });
});

describe('createLatest', () => {
  it('searches answered out of order keep the newest', async () => {
    const latest = createLatest();
    const shown: string[] = [];
    const search = (text: string, answerMs: number) => {
      const ticket = latest.begin();
      setTimeout(() => {
        if (latest.isLatest(ticket)) shown.push(text);
      }, answerMs);
    };
    search('an', 900);
    search('ann', 100);
    search('anna', 500);
    await vi.advanceTimersByTimeAsync(1000);
    expect(shown).toEqual(['anna']);
  });
});

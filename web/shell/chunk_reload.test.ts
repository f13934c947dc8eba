import { describe, expect, it } from 'vitest';
import {
  clearReloadFlag,
  LEAVING_GRACE_MS,
  reloaderLettingNavigationsFinish,
  reloadOnceOnChunkError,
} from './chunk_reload';

function fakeHistory(state: unknown) {
  return {
    state,
    replaceState(next: unknown) {
      this.state = next;
    },
  };
}

describe('reload once on a failed chunk', () => {
  it('reloads on the first failure, surfaces the second, and a success re-arms it', async () => {
    const history = fakeHistory({ other: 1 });
    let reloads = 0;
    const failure = new Error('chunk failed');

    const first = reloadOnceOnChunkError(failure, history, (mark) => {
      mark();
      reloads++;
    });
    const settled = await Promise.race([
      first.then(
        () => 'settled',
        () => 'settled',
      ),
      Promise.resolve('pending'),
    ]);
    expect(settled).toBe('pending');
    expect(reloads).toBe(1);
    expect(history.state).toEqual({ other: 1, orvaneAppReload: true });

    await expect(
      reloadOnceOnChunkError(failure, history, (mark) => {
        mark();
        reloads++;
      }),
    ).rejects.toBe(failure);
    expect(reloads).toBe(1);

    clearReloadFlag(history);
    expect(history.state).toEqual({ other: 1 });
    void reloadOnceOnChunkError(failure, history, (mark) => {
      mark();
      reloads++;
    });
    expect(reloads).toBe(2);
  });

  it.each([null, 'text', 42])('treats a history state of %j as empty', (state) => {
    const history = fakeHistory(state);
    let reloads = 0;
    void reloadOnceOnChunkError(new Error('x'), history, (mark) => {
      mark();
      reloads++;
    });
    expect(reloads).toBe(1);
    expect(history.state).toEqual({ orvaneAppReload: true });
  });

  it('leaves a state without the flag untouched', () => {
    const history = fakeHistory({ keep: true });
    const before = history.state;
    clearReloadFlag(history);
    expect(history.state).toBe(before);
  });
});

// A page whose clock and timers the test moves by hand.
function fakePage() {
  let now = 1_000;
  const timers: { at: number; run: () => void }[] = [];
  const listeners: (() => void)[] = [];
  const page = {
    reloads: 0,
    addEventListener: (_type: 'beforeunload', listener: () => void) => listeners.push(listener),
    setTimeout: (run: () => void, ms: number) => timers.push({ at: now + ms, run }),
    now: () => now,
    reload: () => {
      page.reloads++;
    },
    leave: () => listeners.forEach((l) => l()),
    advance(ms: number) {
      now += ms;
      for (const due of timers.filter((t) => t.at <= now)) {
        timers.splice(timers.indexOf(due), 1);
        due.run();
      }
    },
  };
  return page;
}

describe('a reload while the page is leaving', () => {
  it.each([
    ['a page that is not leaving reloads at once', false, 0, 1],
    ['a page leaving waits and never reloads while it goes', true, LEAVING_GRACE_MS - 1, 0],
    ['a page whose navigation was refused reloads once the grace is over', true, LEAVING_GRACE_MS, 1],
  ])('%s', (_name, leaving, elapsed, reloads) => {
    const page = fakePage();
    const history = fakeHistory({});
    const reload = reloaderLettingNavigationsFinish(page);
    if (leaving) page.leave();
    void reloadOnceOnChunkError(new Error('aborted'), history, reload);
    page.advance(elapsed);
    expect(page.reloads).toBe(reloads);
    // The flag is set only by a reload that really happens.
    expect(history.state).toEqual(reloads ? { orvaneAppReload: true } : {});
  });
});

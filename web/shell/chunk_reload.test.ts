import { describe, expect, it } from 'vitest';
import { clearReloadFlag, reloadOnceOnChunkError } from './chunk_reload';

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

    const first = reloadOnceOnChunkError(failure, history, () => reloads++);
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

    await expect(reloadOnceOnChunkError(failure, history, () => reloads++)).rejects.toBe(failure);
    expect(reloads).toBe(1);

    clearReloadFlag(history);
    expect(history.state).toEqual({ other: 1 });
    void reloadOnceOnChunkError(failure, history, () => reloads++);
    expect(reloads).toBe(2);
  });

  it.each([null, 'text', 42])('treats a history state of %j as empty', (state) => {
    const history = fakeHistory(state);
    let reloads = 0;
    void reloadOnceOnChunkError(new Error('x'), history, () => reloads++);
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

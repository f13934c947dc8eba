import { describe, expect, it } from 'vitest';
import { finished, runInSlices } from './step_by_step';

describe('work run in pieces', () => {
  it('runs the pieces in order, gives the page its turn each time a slice is due, and stops at one that fails', async () => {
    const ran: string[] = [];
    const turns: number[] = [];
    let due = false;
    const slices = {
      due: () => due,
      next: async () => {
        turns.push(ran.length);
        due = false;
      },
    };
    function* work() {
      ran.push('a');
      yield;
      ran.push('b');
      due = true;
      yield Promise.resolve().then(() => void ran.push('b awaited'));
      ran.push('c');
      yield;
      throw new Error('broken');
    }
    await runInSlices(work(), slices);
    expect(ran).toEqual(['a', 'b', 'b awaited', 'c']);
    // Once before the first piece, once after the piece that spent the slice.
    expect(turns).toEqual([0, 3]);
  });

  it('runs work to its end at once and gives its result', () => {
    function* work() {
      yield;
      yield;
      return 42;
    }
    expect(finished(work())).toBe(42);
  });
});

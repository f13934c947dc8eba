import { describe, expect, it } from 'vitest';
import { runStepByStep } from './step_by_step';

describe('work run step by step', () => {
  it('runs the steps in order, each in a task of its own, and stops at one that fails', async () => {
    const ran: string[] = [];
    const scheduled: (() => void)[] = [];
    const next = (run: () => void) => void scheduled.push(run);
    const done = runStepByStep(
      [
        () => void ran.push('a'),
        async () => void ran.push('b'),
        () => {
          throw new Error('broken');
        },
        () => void ran.push('never'),
      ],
      next,
    );
    for (let task = 0; task < 3; task++) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(scheduled).toHaveLength(task + 1);
      expect(ran).toEqual(['a', 'b'].slice(0, task));
      scheduled[task]();
    }
    await done;
    expect(ran).toEqual(['a', 'b']);
    expect(scheduled).toHaveLength(3);
  });
});

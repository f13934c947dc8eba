import { describe, expect, it } from 'vitest';
import { engineWarmupSteps, runStepByStep } from './engine_warmup';
import { Scrubber } from './scrubber';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';

describe('warming the masking engine up ahead of the first send', () => {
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

  it('every piece of the real warm-up runs, and the engine finds the same afterwards', async () => {
    const text = 'Please ask Tamsin Quellby to email tamsin@example.org about the lease.';
    const look = async () =>
      (
        await new Scrubber({ customTerms: [], automaticDetection: true }).scrub(
          text,
          new PlaceholderVault('c1'),
          defaultViewSettings,
        )
      ).scrubbed;
    const before = await look();
    const steps = engineWarmupSteps();
    expect(steps.length).toBeGreaterThan(10);
    for (const step of steps) await step();
    expect(await look()).toBe(before);
    expect(before).not.toContain('tamsin@example.org');
  });
});

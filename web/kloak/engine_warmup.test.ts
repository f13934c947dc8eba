import { describe, expect, it } from 'vitest';
import { warmPageMaskingEngine } from './engine_warmup';
import { Scrubber } from './scrubber';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';

describe('warming the masking engine up ahead of the first send', () => {
  it('the warm-up runs to its end, and the engine finds the same afterwards', async () => {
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
    await warmPageMaskingEngine();
    expect(await look()).toBe(before);
    expect(before).not.toContain('tamsin@example.org');
  });
});

// The masking engine's first look for names builds its word lists, compiles its patterns and
// runs much of its code for the first time: several hundred milliseconds of the page's thread
// in one task, which the first Kloak send would pay and during which the window would not
// answer. The page does it ahead, one small piece per task.
import { runStepByStep } from '../lib/step_by_step';
import { wordListBuilds } from './dictionaries';
import { heuristicNameDetector } from './name_finders';
import { defaultPatterns } from './pattern_table';
import { Scrubber } from './scrubber';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';

// Plain text and text with letters beyond Latin-1 (an expression is compiled for each kind).
const samples = [
  'Hello.',
  'Please ask Tamsin Quellby to call me on Friday about the lease at 12 Harbour Road.',
  'Frag Zoë, ob das Café am Montag offen hat – „Grüße“ an Małgorzata.',
];

const patternsPerStep = 8;

function patternSteps(): (() => void)[] {
  const steps: (() => void)[] = [];
  for (let at = 0; at < defaultPatterns.length; at += patternsPerStep) {
    const rules = defaultPatterns.slice(at, at + patternsPerStep);
    steps.push(() => {
      for (const { regex } of rules)
        for (const text of samples) {
          regex.lastIndex = 0;
          regex.exec(text);
        }
      for (const { regex } of rules) regex.lastIndex = 0;
    });
  }
  return steps;
}

const lookAt = (text: string) => async () => {
  await new Scrubber({ customTerms: [], automaticDetection: true }).collectWithDetector(
    text,
    new PlaceholderVault('warm-up'),
    defaultViewSettings,
    heuristicNameDetector,
  );
};

/** The warm-up's pieces in order: each word list, the patterns a few at a time, then the whole
 * engine over short samples, from the simplest. None sends or keeps anything. */
function engineWarmupSteps(): (() => void | Promise<void>)[] {
  return [...wordListBuilds, ...patternSteps(), ...samples.map(lookAt)];
}

let warming: Promise<void> | undefined;

/** Warms the page's masking engine once, in the background. */
export function warmPageMaskingEngine(): Promise<void> {
  warming ??= runStepByStep(engineWarmupSteps());
  return warming;
}

// The masking engine's first look for names builds its word lists, compiles its patterns and
// runs much of its code for the first time: several hundred milliseconds of the page's thread
// in one task, which the first Kloak send would pay and during which the window would not
// answer. The page does it ahead in short pieces, taking its turn whenever a slice is spent.
import { runInSlices } from '../lib/step_by_step';
import { wordListPieces } from './dictionaries';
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

// Each pattern once over the samples, one pattern per piece.
function* patternPieces(): Generator<void> {
  for (const { regex } of defaultPatterns) {
    for (const text of samples) {
      regex.lastIndex = 0;
      regex.exec(text);
    }
    regex.lastIndex = 0;
    yield;
  }
}

const lookAt = async (text: string) => {
  await new Scrubber({ customTerms: [], automaticDetection: true }).collectWithDetector(
    text,
    new PlaceholderVault('warm-up'),
    defaultViewSettings,
    heuristicNameDetector,
  );
};

/** The warm-up's pieces in order: the word lists, the patterns, then the whole engine over
 * short samples, from the simplest. None sends or keeps anything. */
function* engineWarmup(): Generator<void | Promise<void>> {
  yield* wordListPieces();
  yield* patternPieces();
  for (const text of samples) yield lookAt(text);
}

let warming: Promise<void> | undefined;

/** Warms the page's masking engine once, in the background. */
export function warmPageMaskingEngine(): Promise<void> {
  warming ??= runInSlices(engineWarmup());
  return warming;
}

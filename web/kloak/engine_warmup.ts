// The masking engine's first look for names builds its word lists, compiles its patterns and
// runs much of its code for the first time: several hundred milliseconds of the page's thread
// in one task, which the first Kloak send would pay and during which the window would not
// answer. The page does it ahead in short pieces, taking its turn whenever a slice is spent.
import { runInSlices } from '../lib/step_by_step';
import { birthDatePhrases } from './birth_dates';
import { collectContext } from './collect_context';
import { wordListPieces } from './dictionaries';
import { familyNameFirst } from './family_first';
import { lenderClassFilter, publicEntityFilter, withoutExceptions } from './filters';
import { withoutNextLineLabels } from './line_labels';
import { heuristicNameDetector, heuristicSpans } from './name_finders';
import { withoutOrdinaryWords } from './ordinary_words';
import { withPairedNames } from './paired_names';
import { companyAndPhoneAfterPerson } from './passes/company_after_person';
import { dictionaryNamePass, withAdjoiningSurnames } from './passes/dictionary_name_pass';
import { cuePlanPieces } from './passes/cue_runs';
import { labelCues } from './passes/label_cues';
import { phoneCues } from './passes/phone_cues';
import { nameReplication } from './passes/replication';
import { nameFields, salutationNames } from './passes/salutations_and_fields';
import { selfIntroductions } from './passes/self_introductions';
import { relationNames } from './passes/self_naming_and_relations';
import { peopleLists, withListCompanions } from './people_lists';
import { postcodeAddresses } from './postcode_addresses';
import { defaultPatterns } from './pattern_table';
import { Scrubber } from './scrubber';
import { PlaceholderVault } from './vault';
import { withoutVerbFindings } from './verb_filter';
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

// The engine's passes one by one over a sample, each run first on its own: the first whole look
// for names then finds their code and tables ready, and no piece is long.
function* passPieces(text: string): Generator<void> {
  const ctx = collectContext(text);
  heuristicSpans(text);
  yield;
  labelCues(text, ctx);
  yield;
  birthDatePhrases(text);
  yield;
  const names = dictionaryNamePass(text, ctx);
  yield;
  relationNames(text, ctx);
  yield;
  peopleLists(text, ctx);
  familyNameFirst(text);
  yield;
  selfIntroductions(text);
  postcodeAddresses(text);
  yield;
  withAdjoiningSurnames(text, names, ctx);
  yield;
  withoutExceptions(text, names, ctx);
  yield;
  withListCompanions(text, names, ctx);
  yield;
  withPairedNames(text, names, ctx);
  yield;
  nameReplication(text, names, ctx);
  yield;
  withoutOrdinaryWords(text, names, ctx);
  yield;
  publicEntityFilter(text, [...names], true);
  yield;
  salutationNames(text);
  nameFields(text);
  yield;
  phoneCues(text, names);
  companyAndPhoneAfterPerson(text, names);
  yield;
  lenderClassFilter(text, [...names]);
  withoutVerbFindings(withoutNextLineLabels(text, names));
  yield;
}

const lookAt = async (text: string) => {
  await new Scrubber({ customTerms: [], automaticDetection: true }).collectWithDetector(
    text,
    new PlaceholderVault('warm-up'),
    defaultViewSettings,
    heuristicNameDetector,
  );
};

/** The warm-up's pieces in order: the word lists, the patterns, the passes one by one, then the
 * whole engine over short samples, from the simplest. None sends or keeps anything. */
function* engineWarmup(): Generator<void | Promise<void>> {
  yield* wordListPieces();
  yield* patternPieces();
  yield* cuePlanPieces();
  // Letters beyond Latin-1 make a page compile each expression again: the passes go over both kinds.
  yield* passPieces(samples[1]);
  yield* passPieces(samples[2]);
  for (const text of samples) yield lookAt(text);
}

let warming: Promise<void> | undefined;

/** Warms the page's masking engine once, in the background. */
export function warmPageMaskingEngine(): Promise<void> {
  warming ??= runInSlices(engineWarmup());
  return warming;
}

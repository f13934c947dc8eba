// More long Danish and Norwegian texts mixed from the tuning part's short messages: one built the
// way a part's core long text is (one message of each core class in turn, to 24,000 characters)
// and one of every class in a random order to 48,000, where a piece of the long text may be read
// in a window that opens on a chat message in lower case. Tuning only; each from its own stream.
import { mulberry32 } from './corpus.mjs';
import { mixedLongText } from './sv_mixes.mjs';
import { coreShapedMix } from './sv_mixes2.mjs';

const LANGUAGES = ['da', 'nb'];

const shortsOf = (messages, lang) => messages.filter((m) => m.lang === lang && m.cls !== 'longText');

/** Per language a mix of the `coreClasses` in turn from `seed` and a 48,000-character mix of
 * every class from `seed + 1`. */
export function nordicMixes2(messages, seed, coreClasses) {
  const out = [];
  const core = mulberry32(seed);
  for (const lang of LANGUAGES) out.push(coreShapedMix(shortsOf(messages, lang), coreClasses, core, 24_000));
  const longer = mulberry32(seed + 1);
  for (const lang of LANGUAGES) out.push(mixedLongText(shortsOf(messages, lang), longer, 48_000));
  return out;
}

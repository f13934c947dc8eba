// Long texts that mix the tuning part's short Swedish, Danish and Norwegian messages of every class
// in a random order: a sentence clean alone must stay clean beside lists, letters, menus and chat
// in lower case (a name listed in one message and a word at a line start in another, one chat
// message opening the text). Tuning only; each order drawn from a stream of its own.
import { mulberry32 } from './corpus.mjs';

export const MIX_LANGUAGES = ['sv', 'da', 'nb'];

/** The messages in an order `rand` draws, appended until the text is `length` characters long;
 * `parts` tells where each message stands, to scrub it alone beside the whole. */
export function mixedLongText(messages, rand, length) {
  const order = messages
    .map((m) => [rand(), m])
    .sort((a, b) => a[0] - b[0])
    .map(([, m]) => m);
  const long = { cls: 'longText', lang: messages[0]?.lang, text: '', gold: [], keep: [], parts: [] };
  for (let i = 0; order.length > 0 && long.text.length < length; i++) append(long, order[i % order.length]);
  return long;
}

/** Appends one message to a long text, its values moved to where it stands. */
export function append(long, message) {
  const at = long.text.length;
  long.gold.push(...message.gold.map((g) => ({ ...g, start: g.start + at, end: g.end + at })));
  long.keep.push(...message.keep.map((k) => ({ ...k, start: k.start + at, end: k.end + at })));
  long.text += `${message.text}\n\n`;
  long.parts.push({ start: at, end: at + message.text.length, cls: message.cls });
}

/** Per language one mix of 24,000 characters from `seed` and one of 48,000 from `seed + 1`. */
export function scandinavianMixes(messages, seed) {
  const out = [];
  for (const [offset, length] of [
    [0, 24_000],
    [1, 48_000],
  ]) {
    const rand = mulberry32(seed + offset);
    for (const lang of MIX_LANGUAGES) {
      const shorts = messages.filter((m) => m.lang === lang && m.cls !== 'longText');
      out.push(mixedLongText(shorts, rand, length));
    }
  }
  return out;
}

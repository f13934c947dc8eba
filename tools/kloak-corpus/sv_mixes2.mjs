// Swedish long texts built as every part's core long text is (one message of each core class in
// turn, to 24,000 characters), from the tuning part's short Swedish messages in orders of their
// own: the context of lists, letters, sign-offs and works around each message is the core text's.
// Tuning only; each order drawn from a stream of its own.
import { mulberry32 } from './corpus.mjs';
import { append, mixedLongText } from './sv_mixes.mjs';

const shuffled = (list, rand) =>
  list
    .map((m) => [rand(), m])
    .sort((a, b) => a[0] - b[0])
    .map(([, m]) => m);

/** Per class of `classes` the messages in an order `rand` draws, then one of each class in turn
 * until the text is `length` characters long; `parts` tells where each message stands. */
export function coreShapedMix(messages, classes, rand, length) {
  const byClass = classes
    .map((cls) =>
      shuffled(
        messages.filter((m) => m.cls === cls),
        rand,
      ),
    )
    .filter((list) => list.length > 0);
  const long = { cls: 'longText', lang: messages[0]?.lang, text: '', gold: [], keep: [], parts: [] };
  for (let i = 0; byClass.length > 0 && long.text.length < length; i++) {
    const list = byClass[i % byClass.length];
    append(long, list[Math.floor(i / byClass.length) % list.length]);
  }
  return long;
}

/** Two Swedish long texts of the tuning part: one built as the core long text is (24,000
 * characters, stream `seed`), and one mix of every class (48,000, stream `seed + 1`) that opens
 * with a message of chat in lower case, so what the opening says is read for its paragraph only. */
export function swedishMixes(messages, classes, seed) {
  const shorts = messages.filter((m) => m.lang === 'sv' && m.cls !== 'longText');
  const core = coreShapedMix(shorts, classes, mulberry32(seed), 24_000);
  const rand = mulberry32(seed + 1);
  const chats = shorts.filter((m) => m.cls === 'lowerChat');
  const opening = chats[Math.floor(rand() * chats.length)];
  const rest = mixedLongText(
    shorts.filter((m) => m !== opening),
    rand,
    48_000,
  );
  return [core, prepended(opening, rest)];
}

// The long text with one message more before it, every value moved to where it now stands.
function prepended(message, long) {
  const by = message.text.length + 2;
  const move = (v) => ({ ...v, start: v.start + by, end: v.end + by });
  return {
    ...long,
    text: `${message.text}\n\n${long.text}`,
    gold: [...message.gold, ...long.gold.map(move)],
    keep: [...message.keep, ...long.keep.map(move)],
    parts: [{ start: 0, end: message.text.length, cls: message.cls }, ...long.parts.map(move)],
  };
}

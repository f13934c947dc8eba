// JSON of a stored record with every lone surrogate in its texts replaced by U+FFFD. JSON.stringify
// would write a lone half as an escape that reads back as the same broken text; a record is kept
// well formed instead, so that what is sealed and what is read back are whole texts.
import { toWellFormedText } from '../lib/code_points';

// JSON.stringify writes a lone half, and only that, as such an escape (a backslash in a text is
// written doubled, so it can look like one too: that only costs the slower road).
const surrogateEscape = /\\u[dD][89a-fA-F]/;

export function wellFormedJson(value: unknown): string {
  const plain = JSON.stringify(value);
  if (plain === undefined || !surrogateEscape.test(plain)) return plain;
  return JSON.stringify(value, (_key, item: unknown) => (typeof item === 'string' ? toWellFormedText(item) : item));
}

// JSON of a stored record with every lone surrogate in its texts replaced by U+FFFD. JSON.stringify
// would write a lone half as an escape that reads back as the same broken text; a record is kept
// well formed instead, so that what is sealed and what is read back are whole texts.
import { toWellFormedText } from '../lib/code_points';

export function wellFormedJson(value: unknown): string {
  return JSON.stringify(value, (_key, item: unknown) => (typeof item === 'string' ? toWellFormedText(item) : item));
}

// The spans a stand-in for the name model gives: every occurrence of one stretch of the text.
import type { DetectorSpan } from '../name_finder';

export function modelSpansOf(
  text: string,
  stretch: string,
  type: DetectorSpan['type'] = 'PERSON_NAME',
): DetectorSpan[] {
  const out: DetectorSpan[] = [];
  for (let at = text.indexOf(stretch); at >= 0; at = text.indexOf(stretch, at + 1))
    out.push({ start: at, end: at + stretch.length, type, confidence: 0.9 });
  return out;
}

/** What was found, as written, in order: a list to compare. */
export const foundOriginals = (found: readonly { original: string }[]): string[] => found.map((f) => f.original).sort();

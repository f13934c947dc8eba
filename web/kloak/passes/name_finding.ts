// A person name (or another value) a name pass proposes.
import type { Finding } from '../types';

export const finding = (
  text: string,
  start: number,
  end: number,
  confidence: number,
  source: Finding['source'] = 'cue',
  type: Finding['type'] = 'PERSON_NAME',
): Finding => ({
  start,
  end,
  type,
  confidence,
  original: text.slice(start, end),
  source,
  proof: 'proposed',
});

// Asked for every capitalised run; answered once per collect, which is as long as a user's
// wording may be held.

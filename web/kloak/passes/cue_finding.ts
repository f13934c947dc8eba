// A finding made by a cue, and whether a span meets one already found.
import type { EntityType, Finding } from '../types';

export type Proof = Finding['proof'];

export const found = (
  text: string,
  start: number,
  end: number,
  type: EntityType,
  confidence: number,
  proof: Proof = 'proven',
): Finding => ({ start, end, type, confidence, original: text.slice(start, end), source: 'cue', proof });

export const overlapsAny = (list: readonly Finding[], s: number, e: number) =>
  list.some((f) => f.start < e && s < f.end);

// What a row of the pattern table holds, and the small helpers its rows are written with.
import type { EntityType, Proof } from './types';

export interface PatternRule {
  type: EntityType;
  regex: RegExp;
  baseConfidence: number;
  proof?: Proof;
  captureGroup?: number | readonly number[];
  trim?: (text: string) => string;
  accept?: (candidate: string) => boolean;
  acceptAt?: (text: string, start: number, end: number) => boolean;
  untitledTitleCase?: boolean;
  // When a greedy match fails `accept`, the longest acceptable prefix of it (if any) is reported.
  narrow?: (candidate: string) => string | undefined;
}

export const rx = (source: string, flags = '') => new RegExp(source, `gu${flags}`);
const digitCount = (s: string) => s.replace(/\D/g, '').length;
export const digitsBetween = (low: number, high: number) => (s: string) => {
  const n = digitCount(s);
  return n >= low && n <= high;
};

// Grouped IBANs are matched greedily and may swallow a following word ("... 0130 00 BIC");
// the longest group-bounded prefix that passes mod-97 is the IBAN.

// The shape rules every privacy receipt, tally and ledger passes before it is counted or kept:
// known keys only, counts that are safe whole numbers, plain objects at most 4 levels deep.
import { entityTypes, isEntityType, type EntityType } from './types';

export type TypeCounts = Partial<Record<EntityType, number>>;

export const receiptKeys = [
  'v',
  'mode',
  'outcome',
  'kloaks',
  'newKloaks',
  'floorSealed',
  'spotted',
  'customAsWritten',
  'egressReported',
  'web',
  'webCalls',
  'kloakWebSearch',
  'images',
  'weather',
  'lookups',
  'photos',
  'savedNotes',
  'voiceExcerpts',
  'document',
  'destination',
] as const;

export const tallyCounters = [
  'sent',
  'kloakSent',
  'directSent',
  'stopped',
  'failed',
  'held',
  'newKloaks',
  'floorSealed',
  'customAsWritten',
  'kloakWebCalls',
  'directWebCalls',
  'indexTurns',
  'notReported',
  'imageTurns',
  'weatherTurns',
  'lookupTurns',
  'photos',
  'savedNotes',
  'voiceExcerpts',
  'documents',
  'deepReviews',
  'distills',
  'syncSent',
  'syncReceived',
  'syncBytes',
  'external',
] as const;
export type TallyCounter = (typeof tallyCounters)[number];

export const ledgerKeys = ['v', 'startedDay', 'dropped', 'months'];
const allowedStrings = new Set([
  'kloak',
  'direct',
  'sent',
  'stopped',
  'failed',
  'none',
  'searched',
  'index',
  'serpapi',
  'orvane',
  'external',
]);
export const monthKeyPattern = /^\d{4}-(0[1-9]|1[0-2])$/;
const knownKeys = new Set<string>([...receiptKeys, ...tallyCounters, ...ledgerKeys, ...entityTypes]);

export const isCount = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
export const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' &&
  value !== null &&
  !Array.isArray(value) &&
  Object.getPrototypeOf(value) === Object.prototype;

// The shape rule every receipt, tally and ledger passes: at most 4 levels of objects (a ledger's
// months, a month's tally, its type counts), plain values only.
export function wellFormed(value: unknown, depth: number): boolean {
  if (typeof value === 'boolean' || isCount(value)) return true;
  if (typeof value === 'string') return allowedStrings.has(value);
  if (!isPlainObject(value) || depth > 4) return false;
  return Object.entries(value).every(
    ([key, inner]) => (knownKeys.has(key) || monthKeyPattern.test(key)) && wellFormed(inner, depth + 1),
  );
}

export function hasExactly(value: Record<string, unknown>, keys: readonly string[]): boolean {
  const own = Object.keys(value);
  return own.length === keys.length && keys.every((key) => Object.prototype.hasOwnProperty.call(value, key));
}

export function isTypeCounts(value: unknown): value is TypeCounts {
  return (
    isPlainObject(value) &&
    Object.entries(value).every(([key, count]) => isEntityType(key) && isCount(count) && count > 0)
  );
}

export const saturatingAdd = (a: number, b: number): number => Math.min(Number.MAX_SAFE_INTEGER, a + b);

// The privacy report's tallies: a month's (or a chat's) counts of what left the device, and the
// ledger of the last 13 months. Pure: every change gives back a new frozen value.
import type { EntityType } from './types';
import type { PrivacyReceipt } from './receipts';
import {
  hasExactly,
  isCount,
  isPlainObject,
  isTypeCounts,
  ledgerKeys,
  monthKeyPattern,
  saturatingAdd,
  tallyCounters,
  wellFormed,
  type TallyCounter,
  type TypeCounts,
} from './report_shape';

export type MonthTally = Readonly<
  { v: 1; kloaks: Readonly<TypeCounts>; spotted: Readonly<TypeCounts> } & Record<TallyCounter, number>
>;

export type PrivacyLedger = Readonly<{
  v: 1;
  startedDay: number;
  dropped: number;
  months: Readonly<Record<string, MonthTally>>;
}>;

export function isValidTally(value: unknown): value is MonthTally {
  if (
    !isPlainObject(value) ||
    !wellFormed(value, 1) ||
    !hasExactly(value, ['v', 'kloaks', 'spotted', ...tallyCounters])
  )
    return false;
  return (
    value.v === 1 &&
    isTypeCounts(value.kloaks) &&
    isTypeCounts(value.spotted) &&
    tallyCounters.every((key) => isCount(value[key]))
  );
}

export function isValidLedger(value: unknown): value is PrivacyLedger {
  if (!isPlainObject(value) || !wellFormed(value, 1) || !hasExactly(value, ledgerKeys)) return false;
  if (value.v !== 1 || !isCount(value.startedDay) || !isCount(value.dropped) || !isPlainObject(value.months))
    return false;
  return Object.entries(value.months).every(([key, tally]) => monthKeyPattern.test(key) && isValidTally(tally));
}

type MutableTally = { v: 1; kloaks: TypeCounts; spotted: TypeCounts } & Record<TallyCounter, number>;

export function newTally(): MonthTally {
  const tally = { v: 1, kloaks: {}, spotted: {} } as MutableTally;
  for (const key of tallyCounters) tally[key] = 0;
  return freezeTally(tally);
}

function freezeTally(tally: MutableTally): MonthTally {
  Object.freeze(tally.kloaks);
  Object.freeze(tally.spotted);
  return Object.freeze(tally);
}

function thaw(tally: MonthTally): MutableTally {
  return { ...tally, kloaks: { ...tally.kloaks }, spotted: { ...tally.spotted } } as MutableTally;
}

function addTypes(into: TypeCounts, from: Readonly<TypeCounts>): void {
  for (const [type, n] of Object.entries(from) as [EntityType, number][])
    into[type] = saturatingAdd(into[type] ?? 0, n);
}

export function addReceipt(tally: MonthTally, receipt: PrivacyReceipt): MonthTally {
  const t = thaw(tally);
  const add = (key: TallyCounter, n: number) => {
    t[key] = saturatingAdd(t[key], n);
  };
  const n = receipt.document ? 0 : 1;
  add('sent', n);
  add(receipt.mode === 'kloak' ? 'kloakSent' : 'directSent', n);
  if (!receipt.document && receipt.outcome === 'stopped') add('stopped', 1);
  if (!receipt.document && receipt.outcome === 'failed') add('failed', 1);
  add('newKloaks', receipt.newKloaks);
  add('floorSealed', receipt.floorSealed);
  add('customAsWritten', receipt.customAsWritten);
  add('photos', receipt.photos);
  add('savedNotes', receipt.savedNotes);
  add('voiceExcerpts', receipt.voiceExcerpts);
  if (receipt.egressReported) {
    add(receipt.mode === 'kloak' ? 'kloakWebCalls' : 'directWebCalls', receipt.webCalls);
    if (receipt.web === 'index') add('indexTurns', 1);
    if (receipt.images !== 'none') add('imageTurns', 1);
    if (receipt.weather) add('weatherTurns', 1);
    if (receipt.lookups !== 'none') add('lookupTurns', 1);
  } else {
    add('notReported', 1);
  }
  if (receipt.document) add('documents', 1);
  if (receipt.destination === 'external') add('external', 1);
  addTypes(t.kloaks, receipt.kloaks);
  addTypes(t.spotted, receipt.spotted);
  return freezeTally(t);
}

export function addToCounter(tally: MonthTally, key: TallyCounter, n: number): MonthTally {
  const t = thaw(tally);
  t[key] = saturatingAdd(t[key], Math.max(0, Math.floor(n)));
  return freezeTally(t);
}

export function sumTallies(tallies: Iterable<MonthTally>): MonthTally {
  const t = thaw(newTally());
  for (const tally of tallies) {
    for (const key of tallyCounters) t[key] = saturatingAdd(t[key], tally[key]);
    addTypes(t.kloaks, tally.kloaks);
    addTypes(t.spotted, tally.spotted);
  }
  return freezeTally(t);
}

export const activity = (t: MonthTally) => t.sent + t.held + t.documents;

export function dayNumber(date: Date): number {
  return Math.floor(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000);
}

export function monthKey(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${String(date.getMonth() + 1).padStart(2, '0')}`;
}

export function newLedger(now: Date): PrivacyLedger {
  return Object.freeze({ v: 1 as const, startedDay: dayNumber(now), dropped: 0, months: Object.freeze({}) });
}

export function updateMonth(
  ledger: PrivacyLedger,
  key: string,
  update: (tally: MonthTally) => MonthTally,
): PrivacyLedger {
  const months: Record<string, MonthTally> = { ...ledger.months };
  months[key] = update(months[key] ?? newTally());
  const keys = Object.keys(months).sort();
  for (const old of keys.slice(0, Math.max(0, keys.length - 13))) delete months[old];
  return Object.freeze({ ...ledger, months: Object.freeze(months) });
}

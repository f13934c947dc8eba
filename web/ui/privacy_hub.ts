// The rules of the document review: what each row will do, the counts its cards and its
// confirm screen show, the Kloak screen's search and filters, and the bulk switch.
import {
  type ConfidenceClass,
  type ReviewChoice,
  type ReviewFinding,
  type ReviewProposal,
  confidenceClass,
} from '../kloak/index';

export type HubScreen = 'hub' | 'terms' | 'kloak' | 'confirm';
export type FindingFilter = 'all' | ConfidenceClass;
export type Choices = ReadonlyMap<string, ReviewChoice>;

export const FINDING_FILTERS: readonly FindingFilter[] = ['all', 'high', 'medium', 'low'];

export const isAutomatic = (row: ReviewFinding) => row.source === 'automatic';

// Only unlocked automatic rows can be sent as written; protected terms and floor types never are.
export const canSendAsWritten = (row: ReviewFinding) => isAutomatic(row) && !row.locked;

export function choiceOf(choices: Choices, row: ReviewFinding): ReviewChoice {
  return choices.get(row.original) ?? 'protect';
}

// Whether the row's value leaves masked. A locked row stays masked with the bulk switch off:
// the engine masks floor types whatever the choices say.
export function isProtected(row: ReviewFinding, choices: Choices, bulk: boolean): boolean {
  if (!canSendAsWritten(row)) return true;
  return bulk && choiceOf(choices, row) !== 'ignore';
}

export interface HubCounts {
  terms: number;
  protected: number;
  total: number;
  asWritten: number;
}

const namesLike = (p: ReviewProposal) => p.type === 'PERSON_NAME' || p.type === 'ORGANIZATION';

export function hubCounts(
  rows: readonly ReviewFinding[],
  extras: readonly ReviewProposal[],
  choices: Choices,
  bulk: boolean,
): HubCounts {
  const automatic = rows.filter(isAutomatic);
  const kept =
    automatic.filter((row) => isProtected(row, choices, bulk)).length +
    (bulk ? extras.length : extras.filter(namesLike).length);
  const total = automatic.length + extras.length;
  return { terms: rows.length - automatic.length, protected: kept, total, asWritten: total - kept };
}

// The bulk switch sets every automatic row at once.
export function withBulk(rows: readonly ReviewFinding[], choices: Choices, on: boolean): Map<string, ReviewChoice> {
  const next = new Map(choices);
  for (const row of rows) if (isAutomatic(row)) next.set(row.original, on ? 'protect' : 'ignore');
  return next;
}

export function toggled(choices: Choices, row: ReviewFinding): Map<string, ReviewChoice> {
  const next = new Map(choices);
  if (canSendAsWritten(row)) next.set(row.original, choiceOf(choices, row) === 'ignore' ? 'protect' : 'ignore');
  return next;
}

// What Submit hands on: with the switch off, rows added since (a rescan, a new term) go as
// written too, as the screen says.
export function submittedChoices(
  rows: readonly ReviewFinding[],
  choices: Choices,
  bulk: boolean,
): Map<string, ReviewChoice> {
  return bulk ? new Map(choices) : withBulk(rows, choices, false);
}

// Choices of rows that are gone after the rows were built again are dropped.
export function keptChoices(rows: readonly ReviewFinding[], choices: Choices): Map<string, ReviewChoice> {
  const present = new Set(rows.map((row) => row.original));
  return new Map([...choices].filter(([original]) => present.has(original)));
}

export function visibleFindings(rows: readonly ReviewFinding[], query: string, filter: FindingFilter): ReviewFinding[] {
  const needle = query.trim().toLocaleLowerCase();
  return rows.filter(
    (row) =>
      (filter === 'all' || confidenceClass(row.confidence) === filter) &&
      (needle === '' || row.original.toLocaleLowerCase().includes(needle)),
  );
}

export type CountLine = { key: string; count?: number };

const byCount = (count: number, one: string, many: string): CountLine => ({ key: count === 1 ? one : many, count });

export function moreFindingsLine(extras: number): CountLine | undefined {
  return extras > 0 ? byCount(extras, 'privacy.hub.kloak.moreOne', 'privacy.hub.kloak.moreMany') : undefined;
}

// The confirm screen's summary, in the order it is read.
export function confirmLines(counts: HubCounts, bulk: boolean): CountLine[] {
  const lines: CountLine[] = [{ key: 'privacy.hub.confirm.terms', count: counts.terms }];
  if (!bulk) lines.push({ key: 'privacy.hub.confirm.disabled' });
  if (bulk || counts.protected > 0)
    lines.push(byCount(counts.protected, 'privacy.hub.confirm.protectedOne', 'privacy.hub.confirm.protectedMany'));
  if (counts.asWritten > 0)
    lines.push(byCount(counts.asWritten, 'privacy.hub.confirm.asWrittenOne', 'privacy.hub.confirm.asWrittenMany'));
  return lines;
}

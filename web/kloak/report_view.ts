// What the report screens show of a tally: lines and tiles as catalogue keys with their counts,
// so the screens only translate and draw.
import type { TypeCounts } from './report_shape';
import type { MonthTally } from './tallies';
import { entityTypes, type EntityType } from './types';

export type TypeCount = Readonly<{ type: EntityType; count: number }>;
export type ReportLine = Readonly<{ key: string; count?: number; types?: readonly TypeCount[] }>;
export type ReportMode = 'none' | 'kloak' | 'direct' | 'both';
export type ChatReport = Readonly<{
  mode: ReportMode;
  kloak: readonly ReportLine[];
  direct: readonly ReportLine[];
  search: readonly ReportLine[];
  other: readonly ReportLine[];
}>;

const typeKey = (type: EntityType) => `privacyReport.type.${type}`;
export { typeKey as reportTypeKey };

// Highest count first; ties keep the fixed type order.
export function typeList(counts: TypeCounts): TypeCount[] {
  return entityTypes
    .map((type) => ({ type, count: counts[type] ?? 0 }))
    .filter((entry) => entry.count > 0)
    .sort((a, b) => b.count - a.count);
}

const total = (counts: TypeCounts) => Object.values(counts).reduce<number>((sum, n) => sum + (n ?? 0), 0);

const whenAbove = (key: string, count: number): ReportLine[] => (count > 0 ? [{ key, count }] : []);

export function searchReportLines(tally: MonthTally): ReportLine[] {
  const lines: ReportLine[] = [];
  const webCalls = tally.kloakWebCalls + tally.directWebCalls;
  if (webCalls > 0) {
    lines.push({ key: 'privacyReport.search.linkup', count: webCalls });
    lines.push(...whenAbove('privacyReport.search.kloakBuilt', tally.kloakWebCalls));
    lines.push(...whenAbove('privacyReport.search.directWords', tally.directWebCalls));
  }
  lines.push(...whenAbove('privacyReport.search.index', tally.indexTurns));
  lines.push(...whenAbove('privacyReport.search.images', tally.imageTurns));
  lines.push(...whenAbove('privacyReport.search.lookups', tally.lookupTurns));
  lines.push(...whenAbove('privacyReport.search.weather', tally.weatherTurns));
  if (lines.length === 0 && tally.sent + tally.documents - tally.notReported > 0)
    lines.push({ key: 'privacyReport.search.none' });
  lines.push(...whenAbove('privacyReport.search.notReported', tally.notReported));
  return lines;
}

const emptyReport: ChatReport = Object.freeze({ mode: 'none', kloak: [], direct: [], search: [], other: [] });

export function chatReportLines(tally: MonthTally | undefined): ChatReport {
  if (!tally || tally.sent + tally.held + tally.documents + tally.deepReviews === 0) return emptyReport;
  const kloaks = total(tally.kloaks);
  const spotted = total(tally.spotted);
  const kloakActive = tally.kloakSent > 0 || tally.held > 0 || kloaks > 0;
  const directActive = tally.directSent > 0 || spotted > 0;
  const mode: ReportMode = kloakActive && directActive ? 'both' : directActive ? 'direct' : 'kloak';
  const kloak: ReportLine[] = [...whenAbove('privacyReport.kloak.sent', tally.kloakSent)];
  if (kloaks > 0) kloak.push({ key: 'privacyReport.kloak.types', count: kloaks, types: typeList(tally.kloaks) });
  if (tally.floorSealed > 0) kloak.push({ key: 'privacyReport.kloak.floor' });
  kloak.push(...whenAbove('privacyReport.kloak.held', tally.held));
  const direct: ReportLine[] = [];
  if (tally.directSent > 0) {
    direct.push({ key: 'privacyReport.direct.sent', count: tally.directSent });
    if (spotted > 0)
      direct.push({ key: 'privacyReport.direct.spotted', count: spotted, types: typeList(tally.spotted) });
    direct.push(...whenAbove('privacyReport.direct.terms', tally.customAsWritten));
    direct.push(...whenAbove('privacyReport.direct.notes', tally.savedNotes));
    direct.push(...whenAbove('privacyReport.direct.photos', tally.photos));
  }
  const other: ReportLine[] = [
    ...whenAbove('privacyReport.other.voice', tally.voiceExcerpts),
    ...whenAbove('privacyReport.other.documents', tally.documents),
    ...whenAbove('privacyReport.other.deepReviews', tally.deepReviews),
    ...whenAbove('privacyReport.other.stopped', tally.stopped),
    ...whenAbove('privacyReport.other.external', tally.external),
  ];
  return Object.freeze({ mode, kloak, direct, search: searchReportLines(tally), other });
}

export type ReportTile = Readonly<{
  id: string;
  value: number;
  label: string;
  parts: readonly { key: string; count: number }[];
  types?: readonly TypeCount[];
}>;
export type MonthReport = Readonly<{ tiles: readonly ReportTile[]; search: readonly ReportLine[]; dropped: boolean }>;

export function monthReportTiles(tally: MonthTally | undefined, dropped: number): MonthReport {
  const t = tally;
  const empty = !t || t.sent + t.held + t.documents + t.deepReviews + t.distills + t.syncSent + t.syncReceived === 0;
  if (!t || empty) return Object.freeze({ tiles: [], search: [], dropped: dropped > 0 });
  const kloaks = total(t.kloaks);
  const spotted = total(t.spotted);
  const tiles: ReportTile[] = [
    {
      id: 'messages',
      value: t.sent,
      label: 'privacyReport.month.messages',
      parts: [
        { key: 'privacyReport.month.withKloaks', count: t.kloakSent },
        { key: 'privacyReport.month.asWritten', count: t.directSent },
      ],
    },
  ];
  if (kloaks > 0 || t.newKloaks > 0)
    tiles.push({
      id: 'kloaks',
      value: kloaks,
      label: 'privacyReport.month.kloaks',
      parts: [{ key: 'privacyReport.month.floorPart', count: t.floorSealed }],
      types: typeList(t.kloaks),
    });
  if (spotted > 0)
    tiles.push({
      id: 'spotted',
      value: spotted,
      label: 'privacyReport.month.spotted',
      parts: [],
      types: typeList(t.spotted),
    });
  const simple: [string, number, string][] = [
    ['held', t.held, 'privacyReport.month.held'],
    ['photos', t.photos, 'privacyReport.month.photos'],
    ['notes', t.savedNotes, 'privacyReport.month.notes'],
    ['distills', t.distills, 'privacyReport.month.distills'],
  ];
  for (const [id, value, label] of simple) if (value > 0) tiles.push({ id, value, label, parts: [] });
  if (t.documents > 0 || t.deepReviews > 0)
    tiles.push({
      id: 'documents',
      value: t.documents,
      label: 'privacyReport.month.documents',
      parts: [{ key: 'privacyReport.month.deepReviews', count: t.deepReviews }],
    });
  if (t.syncSent + t.syncReceived > 0)
    tiles.push({
      id: 'sync',
      value: t.syncSent + t.syncReceived,
      label: 'privacyReport.month.sync',
      parts: [
        { key: 'privacyReport.month.syncSent', count: t.syncSent },
        { key: 'privacyReport.month.syncReceived', count: t.syncReceived },
      ],
    });
  return Object.freeze({ tiles, search: searchReportLines(t), dropped: dropped > 0 });
}

/** The current month and the 12 before it, newest first, as month keys. */
export function reportMonths(now: Date): string[] {
  return Array.from({ length: 13 }, (_, back) => {
    const date = new Date(now.getFullYear(), now.getMonth() - back, 1);
    return `${String(date.getFullYear()).padStart(4, '0')}-${String(date.getMonth() + 1).padStart(2, '0')}`;
  });
}

/** The local calendar date of a ledger's day number. */
export function dateOfDay(day: number): Date {
  const utc = new Date(day * 86_400_000);
  return new Date(utc.getUTCFullYear(), utc.getUTCMonth(), utc.getUTCDate());
}

import { describe, expect, it } from 'vitest';
import type { TallyCounter, TypeCounts } from './report_shape';
import { newTally, type MonthTally } from './tallies';
import { chatReportLines, dateOfDay, monthReportTiles, reportMonths, searchReportLines } from './report_view';
import { dayNumber } from './tallies';

const tally = (counts: Partial<Record<TallyCounter, number>>, kloaks: TypeCounts = {}, spotted: TypeCounts = {}) =>
  ({ ...newTally(), ...counts, kloaks, spotted }) as MonthTally;

const keys = (lines: readonly { key: string }[]) => lines.map((l) => l.key.replace('privacyReport.', ''));

describe('chat report lines', () => {
  it.each([
    ['no tally', undefined, 'none'],
    ['only sync traffic', tally({ syncSent: 4 }), 'none'],
    ['a Kloak send', tally({ sent: 1, kloakSent: 1 }), 'kloak'],
    ['only a held message', tally({ held: 1 }), 'kloak'],
    ['a Direct send', tally({ sent: 1, directSent: 1 }), 'direct'],
    ['both modes', tally({ sent: 2, kloakSent: 1, directSent: 1 }), 'both'],
    ['Kloaks with a Direct send', tally({ sent: 1, directSent: 1 }, { EMAIL: 1 }), 'both'],
  ])('%s: mode %s', (_, t, mode) => {
    expect(chatReportLines(t).mode).toBe(mode);
  });

  it('a Kloak send with a card: sent, the Kloaks by type and the floor line, nothing of Direct', () => {
    const report = chatReportLines(
      tally({ sent: 2, kloakSent: 2, floorSealed: 1, notReported: 2 }, { PERSON_NAME: 1, CARD_NUMBER: 2 }),
    );
    expect(keys(report.kloak)).toEqual(['kloak.sent', 'kloak.types', 'kloak.floor']);
    expect(report.kloak[1]).toMatchObject({
      count: 3,
      types: [
        { type: 'CARD_NUMBER', count: 2 },
        { type: 'PERSON_NAME', count: 1 },
      ],
    });
    expect(report.direct).toEqual([]);
    expect(keys(report.search)).toEqual(['search.notReported']);
  });

  it('a Direct send with two names and one protected term: spotted and terms lines', () => {
    const report = chatReportLines(tally({ sent: 1, directSent: 1, customAsWritten: 1 }, {}, { PERSON_NAME: 2 }));
    expect(keys(report.direct)).toEqual(['direct.sent', 'direct.spotted', 'direct.terms']);
    expect(report.direct[1]).toMatchObject({ count: 2 });
    expect(report.kloak).toEqual([]);
    expect(keys(report.search)).toEqual(['search.none']);
  });

  it('also-sent lines follow their counters', () => {
    const report = chatReportLines(
      tally({ sent: 3, kloakSent: 3, voiceExcerpts: 2, documents: 1, deepReviews: 1, stopped: 1, external: 2 }),
    );
    expect(keys(report.other)).toEqual([
      'other.voice',
      'other.documents',
      'other.deepReviews',
      'other.stopped',
      'other.external',
    ]);
  });
});

describe('search lines', () => {
  it.each([
    [{ sent: 1, kloakWebCalls: 2 }, ['search.linkup', 'search.kloakBuilt']],
    [{ sent: 2, kloakWebCalls: 1, directWebCalls: 3 }, ['search.linkup', 'search.kloakBuilt', 'search.directWords']],
    [{ sent: 1, indexTurns: 1, weatherTurns: 1 }, ['search.index', 'search.weather']],
    [{ sent: 1, imageTurns: 1, lookupTurns: 1 }, ['search.images', 'search.lookups']],
    [{ sent: 2, notReported: 1 }, ['search.none', 'search.notReported']],
    [{ sent: 1, notReported: 1 }, ['search.notReported']],
    [{}, []],
  ])('%o', (counts, expected) => {
    expect(keys(searchReportLines(tally(counts)))).toEqual(expected);
  });
});

describe('month tiles', () => {
  it('empty without sends, reviews, distills or sync; dropped still shows', () => {
    expect(monthReportTiles(tally({ stopped: 0 }), 2)).toEqual({ tiles: [], search: [], dropped: true });
    expect(monthReportTiles(undefined, 0).tiles).toEqual([]);
  });

  it('tiles in order, each only when it has something', () => {
    const month = monthReportTiles(
      tally(
        { sent: 3, kloakSent: 2, directSent: 1, held: 1, floorSealed: 1, documents: 1, syncSent: 2, syncReceived: 1 },
        { IBAN: 1 },
        { PHONE: 2 },
      ),
      0,
    );
    expect(month.tiles.map((t) => [t.id, t.value])).toEqual([
      ['messages', 3],
      ['kloaks', 1],
      ['spotted', 2],
      ['held', 1],
      ['documents', 1],
      ['sync', 3],
    ]);
    expect(month.dropped).toBe(false);
  });

  it('a month of only sync traffic shows the messages tile at zero and the sync tile', () => {
    const month = monthReportTiles(tally({ syncReceived: 5 }), 0);
    expect(month.tiles.map((t) => t.id)).toEqual(['messages', 'sync']);
  });
});

describe('months and days', () => {
  it('the picker lists this month and the 12 before it, across a year boundary', () => {
    const months = reportMonths(new Date(2026, 1, 10));
    expect(months).toHaveLength(13);
    expect(months[0]).toBe('2026-02');
    expect(months[1]).toBe('2026-01');
    expect(months[2]).toBe('2025-12');
    expect(months[12]).toBe('2025-02');
  });

  it('a day number reads back as the same local date', () => {
    const day = new Date(2026, 11, 15, 23, 30);
    const back = dateOfDay(dayNumber(day));
    expect([back.getFullYear(), back.getMonth(), back.getDate()]).toEqual([2026, 11, 15]);
  });
});

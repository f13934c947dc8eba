import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ChatMeta } from './chat_records';
import {
  deletionOrder,
  escapeStep,
  groupRows,
  metaLineOf,
  monthGroupLabel,
  orderProjects,
  railGroupOf,
  prepareRailSearch,
  railSearchList,
  rangeSelection,
  sectionItems,
  visibleRows,
} from './chat_list';

// The rail's days are the device's calendar days. The groups are checked as a device in
// Amsterdam sees them (UTC+1 in winter, UTC+2 from the last Sunday of March): Node reads TZ
// again whenever it is assigned, so this file sets it for itself and puts it back afterwards.
const zoneBefore = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Amsterdam';
});
afterAll(() => {
  if (zoneBefore === undefined) delete process.env.TZ;
  else process.env.TZ = zoneBefore;
});

let n = 0;
function meta(fields: Partial<ChatMeta> = {}): ChatMeta {
  n += 1;
  return {
    id: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
    title: `Chat ${n}`,
    createdAt: '2024-01-01T00:00:00Z',
    updatedAt: '2024-01-01T00:00:00Z',
    conversationMode: 'open_research',
    kind: 'chat',
    ...fields,
  };
}

describe('rail groups in Europe/Amsterdam', () => {
  it('runs in the zone it claims', () => {
    expect(new Date('2025-01-01T12:00:00Z').getTimezoneOffset()).toBe(-60);
    expect(new Date('2025-07-01T12:00:00Z').getTimezoneOffset()).toBe(-120);
  });

  // Now is 1 January 2025, 10:00 in Amsterdam (09:00 UTC).
  const newYear = new Date('2025-01-01T09:00:00Z');
  it.each([
    ['00:30 on new year’s day (still 31 December in UTC)', '2024-12-31T23:30:00Z', { kind: 'today' }],
    ['23:30 on new year’s eve', '2024-12-31T22:30:00Z', { kind: 'yesterday' }],
    ['00:30 on new year’s eve (30 December in UTC)', '2024-12-30T23:30:00Z', { kind: 'yesterday' }],
    ['25 December, seven days back', '2024-12-25T11:00:00Z', { kind: 'previous_7_days' }],
    [
      '23:30 on 24 December, eight days back',
      '2024-12-24T22:30:00Z',
      { kind: 'month', year: 2024, month: 11, otherYear: true },
    ],
    ['30 November', '2024-11-30T12:00:00Z', { kind: 'month', year: 2024, month: 10, otherYear: true }],
    ['a time ahead of the clock', '2025-01-02T09:00:00Z', { kind: 'today' }],
  ])('%s', (_name, at, group) => {
    expect(railGroupOf(Date.parse(at), newYear)).toEqual(group);
  });

  // Now is 30 March 2025, 12:00, the day the clocks go forward (10:00 UTC).
  const springForward = new Date('2025-03-30T10:00:00Z');
  it.each([
    ['00:30 that morning, before the change', '2025-03-29T23:30:00Z', { kind: 'today' }],
    ['23:30 the evening before', '2025-03-29T22:30:00Z', { kind: 'yesterday' }],
    ['00:30 on 23 March, seven days back', '2025-03-22T23:30:00Z', { kind: 'previous_7_days' }],
    ['23:30 on 22 March, eight days back', '2025-03-22T22:30:00Z', { kind: 'earlier_this_month' }],
    ['1 March', '2025-02-28T23:30:00Z', { kind: 'earlier_this_month' }],
    ['28 February of this year', '2025-02-28T12:00:00Z', { kind: 'month', year: 2025, month: 1, otherYear: false }],
  ])('%s', (_name, at, group) => {
    expect(railGroupOf(Date.parse(at), springForward)).toEqual(group);
  });

  it('cuts the sorted rows into consecutive groups across the year end', () => {
    const rows = [
      meta({ title: 'dec', lastMessageAt: '2024-12-20T12:00:00Z' }),
      meta({ title: 'today', lastMessageAt: '2024-12-31T23:30:00Z' }),
      meta({ title: 'eve', lastMessageAt: '2024-12-31T22:30:00Z' }),
      meta({ title: 'nov', createdAt: '2024-11-02T12:00:00Z' }),
    ];
    const groups = groupRows(
      visibleRows(
        railSearchList(rows, () => ''),
        'all',
        '',
      ),
      newYear,
    );
    expect(groups.map((g) => [g.group.kind, g.rows.map((r) => r.title)])).toEqual([
      ['today', ['today']],
      ['yesterday', ['eve']],
      ['month', ['dec']],
      ['month', ['nov']],
    ]);
  });

  it.each([
    ['en', 2024, 11, true, 'December 2024'],
    ['en', 2025, 0, false, 'January'],
    ['nl', 2024, 11, true, 'December 2024'],
    ['nl', 2025, 0, false, 'Januari'],
  ])('labels a month group in %s', (locale, year, month, otherYear, label) => {
    expect(monthGroupLabel({ kind: 'month', year, month, otherYear }, locale)).toBe(label);
  });
});

describe('rows', () => {
  const direct = meta({ title: 'Budget plan', lastMessageAt: '2025-01-03T10:00:00Z' });
  const kloak = meta({ title: 'Letter to landlord', conversationMode: 'protected', createdAt: '2025-01-02T10:00:00Z' });
  const review = meta({ title: 'Lease review', kind: 'deep_review', createdAt: '2025-01-04T10:00:00Z' });
  const all = [kloak, direct, review];
  const line = (m: ChatMeta) => metaLineOf(m).label;

  it.each([
    ['all', '', [review, direct, kloak]],
    ['open', '', [direct]],
    ['protected', '', [kloak]],
    ['deep', '', [review]],
    ['all', 'LANDLORD', [kloak]],
    ['all', 'kloak', [kloak]],
    ['open', 'landlord', []],
  ] as const)('filter %s with query "%s"', (filter, query, expected) => {
    expect(visibleRows(railSearchList(all, line), filter, query)).toEqual(expected);
  });

  it('answers each query from one list, before, while and after its search texts are made', async () => {
    const trips = Array.from({ length: 600 }, (_, k) => meta({ title: `Trip ${k}`, conversationMode: 'protected' }));
    const rows = [...all, ...trips];
    const asked: [string, ChatMeta[]][] = [
      ['landlord', [kloak]],
      ['', visibleRows(railSearchList(rows, line), 'all', '')],
      ['TRIP 59', trips.filter((t) => /^Trip 59/.test(t.title)).reverse()],
      ['file', [review]],
    ];
    const ask = (list: ReturnType<typeof railSearchList>) => asked.map(([query]) => visibleRows(list, 'all', query));
    const expected = asked.map(([, shown]) => shown);
    expect(ask(railSearchList(rows, line))).toEqual(expected);
    // Stopped after its first slice: the search makes the rest.
    const halfway = railSearchList(rows, line);
    let wanted = true;
    await prepareRailSearch(halfway, { due: () => true, next: async () => void (wanted = false) }, () => wanted);
    expect(halfway.titles.length).toBeLessThan(rows.length);
    expect(ask(halfway)).toEqual(expected);
    const made = railSearchList(rows, line);
    await prepareRailSearch(made, { due: () => true, next: async () => undefined }, () => true);
    expect(made.metaLines).toHaveLength(rows.length);
    expect(ask(made)).toEqual(expected);
  });

  it('orders equal times by id, descending', () => {
    const a = meta({ createdAt: '2025-01-01T00:00:00Z' });
    const b = meta({ createdAt: '2025-01-01T00:00:00Z' });
    expect(visibleRows(railSearchList([a, b], line), 'all', '').map((m) => m.id)).toEqual([b.id, a.id]);
  });

  it.each([
    [{}, undefined, { label: 'direct' }],
    [{ conversationMode: 'protected' }, undefined, { label: 'kloak' }],
    [{ kind: 'deep_review' }, undefined, { label: 'file' }],
    [{ source: { from: 'claude', id: 'c1', updatedAt: '' } }, undefined, { label: 'claude' }],
    [
      { conversationMode: 'protected', source: { from: 'chatgpt', id: 'c1', updatedAt: '' } },
      undefined,
      { label: 'kloak_chatgpt' },
    ],
    [{}, { name: 'Taxes', mode: 'open_research' }, { label: 'direct', project: 'Taxes' }],
    [{}, { name: 'Taxes', mode: 'protected' }, { label: 'direct' }],
  ] as const)('meta line of %j in project %j', (fields, project, expected) => {
    const m = meta({ ...(fields as Partial<ChatMeta>), lastMessageAt: '2025-01-05T08:00:00Z' });
    expect(metaLineOf(m, project)).toEqual({ ...expected, at: Date.parse('2025-01-05T08:00:00Z') });
  });
});

describe('projects section and selection', () => {
  it('orders projects by their latest chat, else their own update, ties by name', () => {
    const projects = [
      { id: 'p-quiet-01', name: 'Quiet', updatedAt: '2025-01-01T00:00:00Z' },
      { id: 'p-busy-001', name: 'Busy', updatedAt: '2024-01-01T00:00:00Z' },
      { id: 'p-b-000001', name: 'B', updatedAt: '2024-06-01T00:00:00Z' },
      { id: 'p-a-000001', name: 'A', updatedAt: '2024-06-01T00:00:00Z' },
    ];
    const chat = meta({ lastMessageAt: '2025-02-01T00:00:00Z' });
    const order = orderProjects(projects, [chat], (id) => (id === chat.id ? 'p-busy-001' : null));
    expect(order.map((p) => p.name)).toEqual(['Busy', 'Quiet', 'A', 'B']);
  });

  it.each([
    [4, false, undefined, 4, 0],
    [8, false, undefined, 5, 3],
    [8, false, 'i7', 6, 2],
    [8, false, 'i2', 5, 3],
    [8, true, undefined, 8, 0],
  ])('%i items, expanded %s, active %s: %i shown, %i hidden', (count, expanded, active, shown, hidden) => {
    const items = Array.from({ length: count }, (_, i) => ({ id: `i${i}` }));
    const result = sectionItems(items, expanded, active);
    expect([result.shown.length, result.hidden]).toEqual([shown, hidden]);
    if (active) expect(result.shown.map((i) => i.id)).toContain(active);
  });

  it.each([
    ['c', 'a', ['a', 'b', 'c']],
    ['a', 'c', ['a', 'b', 'c']],
    [undefined, 'b', ['b']],
    ['gone', 'b', ['b']],
  ])('Shift-click from %s to %s', (anchor, clicked, expected) => {
    expect(rangeSelection(['a', 'b', 'c', 'd'], anchor, clicked)).toEqual(expected);
  });

  it.each([
    [{ menuOpen: true, confirming: true, editing: true, selected: ['a', 'b'], query: 'x' }, 'close_menu'],
    [{ menuOpen: false, confirming: true, editing: true, selected: ['a', 'b'], query: 'x' }, 'close_confirmation'],
    [{ menuOpen: false, confirming: false, editing: true, selected: ['a', 'b'], query: 'x' }, 'leave_selection'],
    [{ menuOpen: false, confirming: false, editing: false, selected: ['a', 'b'], query: 'x' }, 'clear_selection'],
    [{ menuOpen: false, confirming: false, editing: false, selected: ['a'], query: 'x' }, 'clear_query'],
    [{ menuOpen: false, confirming: false, editing: false, selected: [], query: '' }, undefined],
  ])('Escape with %j: %s', (state, step) => {
    expect(escapeStep(state)).toBe(step);
  });

  it('deletes the open chat last', () => {
    expect(deletionOrder(['a', 'open', 'b', 'a'], 'open')).toEqual(['a', 'b', 'open']);
  });
});

import { afterEach, describe, expect, it } from 'vitest';

import {
  buildScheduleChanges,
  createReminderFromOffer,
  groupReminders,
  isValidRepeatRule,
  listOccurrences,
  markReminderDone,
  parseScheduleOffer,
  planReminderNotifications,
  readLocalMinute,
  reminderIdFromIdentifier,
  snoozeReminder,
  writeLocalMinute,
  type ReminderRecord,
} from './reminder_model';

// Local dates are built with the local constructor, so the table holds in any zone.
const at = (y: number, mo: number, d: number, h = 0, mi = 0): Date => new Date(y, mo - 1, d, h, mi);

const record = (over: Partial<ReminderRecord> = {}): ReminderRecord => ({
  v: 1,
  id: 'abc123',
  kind: 'reminder',
  text: 'Call Anna',
  wire: '',
  mode: 'direct',
  due: '2026-06-01T08:00',
  repeat: 'daily',
  state: 'scheduled',
  createdAt: '2026-05-01T00:00:00.000Z',
  updatedAt: '2026-05-01T00:00:00.000Z',
  ...over,
});

const t = (key: string): string => ({ 'reminders.lockScreen': 'You have a Orvane reminder' })[key] ?? key;

describe('parseScheduleOffer', () => {
  const base = { kind: 'reminder', what: 'call Anna', at: '2026-03-05T09:30:00+01:00' };
  it.each([
    ['offset form, no repeat', base, { at: base.at, repeat: 'none' }],
    ['Z form with fraction', { ...base, at: '2026-03-05T09:30:00.5Z' }, { repeat: 'none' }],
    ['no zone suffix', { ...base, at: '2026-03-05T09:30' }, undefined],
    ['one-digit hour', { ...base, at: '2026-03-05T9:30Z' }, undefined],
    ['blank what', { ...base, what: '   ' }, undefined],
    ['bad rule', { ...base, repeat: 'every:366d' }, undefined],
    ['chip with floor', { kind: 'chip', floor: true }, { kind: 'chip', floor: true }],
    ['cancel', { kind: 'cancel', what: 'x' }, { kind: 'cancel' }],
    ['not an object', 'remind me', undefined],
  ])('%s', (_name, input, want) => {
    const got = parseScheduleOffer(input);
    if (want === undefined) expect(got).toBeUndefined();
    else expect(got).toMatchObject(want);
  });

  it('cuts what at 200 units without splitting a surrogate pair', () => {
    const long = parseScheduleOffer({ ...base, what: 'x'.repeat(250) });
    expect(long && 'what' in long && long.what.length).toBe(200);
    const emoji = parseScheduleOffer({ ...base, what: 'x'.repeat(199) + '😀' });
    expect(emoji && 'what' in emoji && emoji.what).toBe('x'.repeat(199));
  });

  // The host refuses a text holding half a pair, which would lose the card or the reminder.
  it.each([
    ['when_words at 80', { when_words: 'w'.repeat(79) + '😀' }, 'whenWords', 'w'.repeat(79)],
    ['zone at 64', { zone: 'z'.repeat(63) + '😀' }, 'zone', 'z'.repeat(63)],
  ])('cuts %s at a whole code point', (_name, extra, field, want) => {
    const got = parseScheduleOffer({ ...base, ...extra }) as Record<string, unknown> | undefined;
    expect(got?.[field]).toBe(want);
  });

  it('a saved reminder keeps its text whole at 200', () => {
    const offer = parseScheduleOffer(base);
    if (!offer || !('what' in offer)) throw new Error('no offer');
    const made = createReminderFromOffer(offer, {
      id: 'r1',
      text: `${'t'.repeat(199)}😀`,
      mode: 'direct',
      now: new Date(2026, 0, 1),
    });
    expect(made.text).toBe('t'.repeat(199));
  });
});

describe('repeat grammar', () => {
  it.each([
    ['none', true],
    ['weekly:thu', true],
    ['monthly:31', true],
    ['monthly:-1fri', true],
    ['monthly:4mon', true],
    ['every:365d', true],
    ['every:0d', false],
    ['monthly:0', false],
    ['monthly:05', false],
    ['monthly:5mon', false],
    ['Daily', false],
    ['weekly: mon', false],
  ])('%s valid: %s', (rule, valid) => expect(isValidRepeatRule(rule)).toBe(valid));

  it.each([
    ['monthly:31 falls on the 30th of April', 'monthly:31', '2026-01-31T09:00', at(2026, 4, 1), at(2026, 4, 30, 9)],
    ['and on 28 February', 'monthly:31', '2026-01-31T09:00', at(2026, 2, 1), at(2026, 2, 28, 9)],
    ['and on 29 February in a leap year', 'monthly:31', '2028-01-31T09:00', at(2028, 2, 1), at(2028, 2, 29, 9)],
    ['last Friday', 'monthly:-1fri', '2026-01-01T09:00', at(2026, 7, 1), at(2026, 7, 31, 9)],
    ['every third day never before the due', 'every:3d', '2026-03-27T09:00', at(2026, 3, 1), at(2026, 3, 27, 9)],
    ['every third day across the change', 'every:3d', '2026-03-27T09:00', at(2026, 3, 28), at(2026, 3, 30, 9)],
  ])('%s', (_name, repeat, due, from, first) => {
    expect(listOccurrences(record({ repeat, due }), from, 1)[0]).toEqual(first);
  });
});

describe('offer to record', () => {
  it.each([
    ['weekly on a Thursday', 'weekly', '2026-03-05T09:30:00Z', 'weekly:thu'],
    ['monthly on the 31st', 'monthly', '2026-03-31T09:30:00Z', 'monthly:31'],
  ])('%s', (_name, repeat, offerAt, rule) => {
    const offer = parseScheduleOffer({ kind: 'reminder', what: 'x', at: offerAt, repeat });
    if (!offer || !('what' in offer)) throw new Error('no offer');
    const r = createReminderFromOffer(offer, { id: 'a1', text: 'x', mode: 'direct', now: at(2026, 3, 1) });
    expect(r.repeat).toBe(rule);
    expect(r.due).toBe(offerAt.slice(0, 16));
  });

  it('keeps the wire text only in Kloak', () => {
    const offer = parseScheduleOffer({ kind: 'reminder', what: 'mail [TOKEN_1]', at: '2026-03-05T09:30Z' });
    if (!offer || !('what' in offer)) throw new Error('no offer');
    const now = at(2026, 3, 1);
    expect(createReminderFromOffer(offer, { id: 'a', text: 'mail anna', mode: 'kloak', now }).wire).toBe(
      'mail [TOKEN_1]',
    );
    expect(createReminderFromOffer(offer, { id: 'a', text: 'mail anna', mode: 'direct', now }).wire).toBe('');
  });
});

describe('planning', () => {
  const yesterday8 = writeLocalMinute(at(2026, 6, 1, 8));
  it('a running daily reminder is one calendar trigger ending in -r0', () => {
    const plan = planReminderNotifications([record({ due: yesterday8 })], at(2026, 6, 2, 10));
    expect(plan).toHaveLength(1);
    expect(plan[0].identifier).toMatch(/^rem-abc123-[0-9a-z]+-r0$/);
    expect(plan[0].trigger).toEqual({ type: 'daily', hour: 8, minute: 0 });
  });

  it.each([
    ['done at 10:00 keeps the calendar trigger', at(2026, 6, 2, 10), 1, 'daily'],
    ['done at 07:30 plans dated triggers from tomorrow', at(2026, 6, 2, 7, 30), 50, 'date'],
  ])('%s', (_name, when, count, type) => {
    const done = markReminderDone(record({ due: yesterday8 }), when);
    expect(done.doneThrough).toBe('2026-06-02T08:00');
    const plan = planReminderNotifications([done], when);
    expect(plan).toHaveLength(count);
    expect(plan[0].trigger.type).toBe(type);
    if (type === 'date') expect(plan[0].next).toEqual(at(2026, 6, 3, 8));
  });

  it('sixty running daily reminders give fifty calendar items', () => {
    const many = Array.from({ length: 60 }, (_, i) => record({ id: `r${i}`, due: yesterday8 }));
    const once = record({ id: 'once', repeat: 'none', due: '2026-06-03T08:00' });
    const plan = planReminderNotifications([...many, once], at(2026, 6, 2, 10));
    expect(plan).toHaveLength(50);
    expect(plan.every((p) => p.trigger.type === 'daily')).toBe(true);
  });

  it.each([
    ['snoozed into the past: nothing', '2026-06-02T09:00', 0],
    ['snoozed into the future: one, at the snooze', '2026-06-02T11:00', 1],
  ])('one-time %s', (_name, snoozedTo, count) => {
    const r = record({ repeat: 'none', due: '2026-06-02T08:00', snoozedTo });
    expect(planReminderNotifications([r], at(2026, 6, 2, 10))).toHaveLength(count);
  });

  it('an edit changes every identifier, so the next sync cancels and re-adds', () => {
    const now = at(2026, 6, 2, 10);
    const before = buildScheduleChanges([record({ due: yesterday8 })], [], now, t);
    const edited = record({ due: yesterday8, updatedAt: '2026-06-02T07:00:00.000Z' });
    const after = buildScheduleChanges(
      [edited],
      before.add.map((i) => i.identifier),
      now,
      t,
    );
    expect(after.cancel).toEqual([before.add[0].identifier]);
    expect(after.add).toHaveLength(1);
  });

  it('a Kloak reminder never puts its text into a notification', () => {
    const changes = buildScheduleChanges(
      [record({ mode: 'kloak', text: 'anna@example.org' })],
      [],
      at(2026, 6, 2, 10),
      t,
    );
    expect(changes.add[0]).toMatchObject({ title: 'Orvane', body: 'You have a Orvane reminder' });
    expect(JSON.stringify(changes)).not.toContain('anna@example.org');
  });

  it.each([
    ['rem-abc-lx1-r0', 'abc'],
    ['rem-abc-lx1-kq2', 'abc'],
    ['rem-abc-r0', undefined],
    ['other-abc-1-2', undefined],
  ])('reminderIdFromIdentifier(%s)', (id, want) => expect(reminderIdFromIdentifier(id)).toBe(want));
});

describe('done, snooze and groups', () => {
  it.each([
    ['at 10:00 marks today 09:00', at(2026, 6, 2, 10), '2026-06-02T09:00'],
    ['at 08:00 marks today 09:00 too', at(2026, 6, 2, 8), '2026-06-02T09:00'],
  ])('daily 09:00 done %s', (_name, now, through) => {
    expect(markReminderDone(record({ due: '2026-06-01T09:00' }), now).doneThrough).toBe(through);
  });

  it('snooze tomorrow at 23:30 on 31 January goes to 1 February at the due time', () => {
    const r = snoozeReminder(record({ due: '2026-01-10T07:15' }), 'tomorrow', at(2026, 1, 31, 23, 30));
    expect(r.snoozedTo).toBe('2026-02-01T07:15');
  });

  it('done records without a readable doneAt sort last', () => {
    const now = at(2026, 6, 2, 10);
    const done = (id: string, doneAt?: string): ReminderRecord =>
      record({ id, state: 'done', repeat: 'none', ...(doneAt === undefined ? {} : { doneAt }) });
    const { done: sorted } = groupReminders(
      [
        done('none'),
        done('bad', 'yesterday'),
        done('old', '2026-05-01T00:00:00.000Z'),
        done('new', '2026-06-01T00:00:00.000Z'),
      ],
      now,
    );
    expect(sorted.map((r) => r.id).slice(0, 2)).toEqual(['new', 'old']);
    expect(
      sorted
        .map((r) => r.id)
        .slice(2)
        .sort(),
    ).toEqual(['bad', 'none']);
  });
});

describe('occurrences walked day by day', () => {
  // The rules as the grammar states them, one day at a time with Date's own calendar.
  const matches = (rule: string, due: Date, day: Date): boolean => {
    const names = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
    const length = new Date(day.getFullYear(), day.getMonth() + 1, 0).getDate();
    const sameWeekdays = (d: number) => (d - day.getDate()) % 7 === 0;
    if (rule === 'daily') return true;
    if (rule === 'weekdays') return day.getDay() >= 1 && day.getDay() <= 5;
    if (rule === 'weekly') return day.getDay() === due.getDay();
    if (rule.startsWith('weekly:')) return names[day.getDay()] === rule.slice(7);
    if (rule === 'monthly') return day.getDate() === Math.min(due.getDate(), length);
    if (rule === 'monthly:last') return day.getDate() === length;
    const nth = /^monthly:(-1|[1-4])([a-z]+)$/.exec(rule);
    if (nth) {
      if (names[day.getDay()] !== nth[2]) return false;
      const sameBefore = Array.from({ length: day.getDate() - 1 }, (_, i) => i + 1).filter(sameWeekdays).length;
      const sameAfter = Array.from({ length: length - day.getDate() }, (_, i) => day.getDate() + i + 1).filter(
        sameWeekdays,
      ).length;
      return nth[1] === '-1' ? sameAfter === 0 : sameBefore === +nth[1] - 1;
    }
    const monthly = /^monthly:(\d+)$/.exec(rule);
    if (monthly) return day.getDate() === Math.min(+monthly[1], length);
    const every = /^every:(\d+)d$/.exec(rule);
    const days = Math.round(
      (new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime() -
        new Date(due.getFullYear(), due.getMonth(), due.getDate()).getTime()) /
        86_400_000,
    );
    return every !== null && days >= 0 && days % +every[1] === 0;
  };
  // What the walk must give: every day from the start, one Date at a time, against the rule.
  const dayByDay = (r: ReminderRecord, from: Date, count: number): Date[] => {
    const [y, mo, d, h, mi] = r.due.split(/[-T:]/).map(Number);
    const due = new Date(y, mo - 1, d, h, mi);
    if (r.repeat === 'none') return due >= from ? [due] : [];
    const start = from > due ? from : due;
    const out: Date[] = [];
    for (let i = 0; i < 800 && out.length < count; i += 1) {
      const day = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i);
      if (!matches(r.repeat, due, day)) continue;
      const next = new Date(day.getFullYear(), day.getMonth(), day.getDate(), due.getHours(), due.getMinutes());
      if (next >= from && next >= due) out.push(next);
    }
    return out;
  };
  const rules = [
    'daily',
    'weekdays',
    'weekly',
    'weekly:sun',
    'monthly',
    'monthly:31',
    'monthly:last',
    'monthly:-1sun',
    'monthly:4thu',
    'every:3d',
    'every:365d',
    'none',
  ];
  const dues = ['2024-02-29T23:30', '2026-01-31T09:00', '2026-03-29T02:30', '2026-10-25T00:15'];
  const froms = [at(2024, 1, 1), at(2026, 3, 28, 12), at(2026, 12, 31, 23, 59)];
  it.each(rules)('%s', (repeat) => {
    for (const due of dues)
      for (const from of froms)
        for (const count of [1, 7, 50]) {
          const r = record({ repeat, due });
          expect(listOccurrences(r, from, count)).toEqual(dayByDay(r, from, count));
        }
  });
});

describe('planning many reminders', () => {
  it('plans the same earliest moments as planning every record in full', () => {
    const now = at(2026, 6, 2, 10);
    const rules = ['every:365d', 'monthly:4thu', 'daily', 'weekly:fri', 'none', 'every:7d'];
    // Later records hold earlier moments too, so a bound taken too soon would lose them.
    const records = Array.from({ length: 300 }, (_, i) =>
      record({
        id: `r${i}`,
        repeat: rules[i % rules.length],
        due: writeLocalMinute(at(2026, 7, 1 + ((300 - i) % 90), 8 + (i % 12))),
        snoozedTo: i % 17 === 0 ? writeLocalMinute(at(2026, 6, 3, 9)) : undefined,
      }),
    );
    const everything = records
      .flatMap((r) => {
        // A snoozed one-off reminder goes at its snooze alone.
        const moments =
          r.repeat === 'none' && r.snoozedTo
            ? []
            : listOccurrences(r, new Date(now.getTime() + 1), r.repeat === 'none' ? 1 : 50);
        const snooze = r.snoozedTo ? [new Date(2026, 5, 3, 9)] : [];
        const stamp = Date.parse(r.updatedAt).toString(36);
        return [...snooze, ...moments].map((m) => ({ id: `rem-${r.id}-${stamp}-${m.getTime().toString(36)}`, m }));
      })
      .sort((a, b) => a.m.getTime() - b.m.getTime())
      .slice(0, 50)
      .map((x) => x.id);
    expect(planReminderNotifications(records, now).map((item) => item.identifier)).toEqual(everything);
  });
});

// The walk goes by the local calendar, one day at a time: a day of 23 or 25 hours (a change to
// or from summer time) is still one day. Each row runs in its own zone.
describe('occurrences across a change of summer time, zone by zone', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });
  const days = (list: Date[]) => list.map(writeLocalMinute);

  it.each([
    ['Europe/Amsterdam', 'autumn', '2026-10-23T09:00', 'daily', ['23', '24', '25', '26', '27']],
    ['Europe/Amsterdam', 'spring', '2026-03-27T09:00', 'daily', ['27', '28', '29', '30', '31']],
    ['America/New_York', 'autumn', '2026-10-30T07:30', 'daily', ['30', '31', '01', '02', '03']],
    ['Australia/Sydney', 'autumn', '2026-04-03T08:00', 'daily', ['03', '04', '05', '06', '07']],
    ['Europe/Amsterdam', 'autumn', '2026-10-22T09:00', 'every:3d', ['22', '25', '28', '31', '03']],
    ['UTC', 'none', '2026-10-23T09:00', 'daily', ['23', '24', '25', '26', '27']],
  ] as const)('%s, %s: %s %s falls on each of its days once, at its own time', (tz, _change, due, repeat, dates) => {
    process.env.TZ = tz;
    const reminder = record({ due, repeat });
    const listed = days(listOccurrences(reminder, readLocalMinute(due)!, 5));
    const time = due.slice(10);
    expect(listed.map((d) => d.slice(8, 10))).toEqual(dates);
    expect(listed.every((d) => d.endsWith(time))).toBe(true);
  });
});

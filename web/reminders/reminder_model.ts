// Reminders as plain records: the offer a reply carries, the repeat grammar, occurrences in
// local wall-clock time, done and snooze, and the plan of system notifications the host keeps.
// Pure: every function takes `now`; nothing is stored or drawn here.
import { cutAtCodePoint } from '../lib/code_points';

export type RepeatRule = string;

export type ReminderOfferParsed =
  | {
      kind: 'reminder' | 'check';
      what: string;
      whenWords: string;
      at: string;
      zone: string;
      repeat: RepeatRule;
      timeSaid: boolean;
      rolled: boolean;
      rest: boolean;
    }
  | { kind: 'chip'; floor?: true }
  | { kind: 'cancel' };

export type ReminderRecord = {
  v: 1;
  id: string;
  kind: 'reminder';
  text: string;
  wire: string;
  mode: 'kloak' | 'direct';
  conversationId?: string;
  due: string;
  repeat: RepeatRule;
  state: 'scheduled' | 'done';
  createdAt: string;
  updatedAt: string;
  doneThrough?: string;
  snoozedTo?: string;
  doneAt?: string;
};

export type CalendarTrigger =
  | { type: 'daily'; hour: number; minute: number }
  | { type: 'weekly'; weekday: number; hour: number; minute: number }
  | { type: 'monthly'; day: number; hour: number; minute: number };
export type PlanTrigger = { type: 'date'; at: Date } | CalendarTrigger;

export type NotificationPlanItem = { identifier: string; reminderId: string; trigger: PlanTrigger; next: Date };

export type NativeTrigger =
  { type: 'date'; year: number; month: number; day: number; hour: number; minute: number } | CalendarTrigger;
export type NativeItem = { identifier: string; title: string; body: string; trigger: NativeTrigger };

const WEEKDAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'] as const;
export const MAX_PLANNED = 50;
const DAY_WALK = 800;
const DONE_KEEP_MS = 30 * 86_400_000;
const HOUR_MS = 3_600_000;

const LOCAL_MINUTE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/;
const OFFER_AT = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})$/;
const RULE =
  /^(?:none|daily|weekdays|weekly|weekly:(?:mon|tue|wed|thu|fri|sat|sun)|monthly|monthly:(?:[1-9]|[12]\d|3[01])|monthly:last|monthly:(?:[1-4]|-1)(?:mon|tue|wed|thu|fri|sat|sun)|every:(?:[1-9]|[1-9]\d|[12]\d\d|3[0-5]\d|36[0-5])d)$/;

export const isValidRepeatRule = (rule: unknown): rule is RepeatRule => typeof rule === 'string' && RULE.test(rule);

const pad = (n: number): string => String(n).padStart(2, '0');

/** The local moment of a local minute text; undefined when the text does not match exactly. */
export function readLocalMinute(text: string | undefined): Date | undefined {
  const m = typeof text === 'string' ? LOCAL_MINUTE.exec(text) : null;
  if (!m) return undefined;
  const d = new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], 0, 0);
  return Number.isNaN(d.getTime()) ? undefined : d;
}

export const writeLocalMinute = (d: Date): string =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;

const weekdayIndex = (d: Date): number => (d.getDay() + 6) % 7;
const daysInMonth = (year: number, month: number): number => new Date(year, month + 1, 0).getDate();
const midnight = (d: Date): Date => new Date(d.getFullYear(), d.getMonth(), d.getDate());
const trimmedText = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

export function parseScheduleOffer(value: unknown): ReminderOfferParsed | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const o = value as Record<string, unknown>;
  if (o.kind === 'chip') return o.floor === true ? { kind: 'chip', floor: true } : { kind: 'chip' };
  if (o.kind === 'cancel') return { kind: 'cancel' };
  if (o.kind !== 'reminder' && o.kind !== 'check') return undefined;
  const what = cutAtCodePoint(trimmedText(o.what), 200);
  const at = typeof o.at === 'string' ? o.at : '';
  const repeat = typeof o.repeat === 'string' ? o.repeat : 'none';
  const zone = typeof o.zone === 'string' ? cutAtCodePoint(o.zone, 64) : 'UTC';
  if (!what || !OFFER_AT.test(at) || !isValidRepeatRule(repeat)) return undefined;
  return {
    kind: o.kind,
    what,
    whenWords: typeof o.when_words === 'string' ? cutAtCodePoint(o.when_words, 80) : '',
    at,
    zone,
    repeat,
    timeSaid: o.time_said === true,
    rolled: o.rolled === true,
    rest: o.rest === true,
  };
}

/** The wall-clock minute of an offer's `at` as written, with its offset not applied. */
export function offerDue(at: string): string | undefined {
  const m = OFFER_AT.exec(at);
  if (!m) return undefined;
  const text = `${m[1]}-${m[2]}-${m[3]}T${m[4]}:${m[5]}`;
  return readLocalMinute(text) ? text : undefined;
}

export function nthWeekdayOfMonth(year: number, month: number, n: number, weekday: number): number | undefined {
  const length = daysInMonth(year, month);
  if (n === -1) {
    const lastWeekday = weekdayIndex(new Date(year, month, length));
    return length - ((lastWeekday - weekday + 7) % 7);
  }
  const first = 1 + ((weekday - weekdayIndex(new Date(year, month, 1)) + 7) % 7);
  const day = first + 7 * (n - 1);
  return day > length ? undefined : day;
}

// A calendar day as the walk sees it: its date, its weekday (Monday 0), its month's length and
// how many days it lies after the due day.
type CalendarDay = { year: number; month: number; date: number; weekday: number; length: number; sinceDue: number };

const DAY_MS = 86_400_000;
const daysBetween = (earlier: Date, later: Date): number =>
  Math.round((midnight(later).getTime() - midnight(earlier).getTime()) / DAY_MS);

// Whether a day matches a rule, with the rule read once rather than once per day walked.
function dayMatcher(rule: RepeatRule, due: Date): (day: CalendarDay) => boolean {
  if (rule === 'daily') return () => true;
  if (rule === 'weekdays') return (day) => day.weekday < 5;
  const dueWeekday = weekdayIndex(due);
  if (rule === 'weekly') return (day) => day.weekday === dueWeekday;
  if (rule.startsWith('weekly:')) {
    const weekday = WEEKDAYS.indexOf(rule.slice(7) as (typeof WEEKDAYS)[number]);
    return (day) => day.weekday === weekday;
  }
  if (rule === 'monthly') return (day) => day.date === Math.min(due.getDate(), day.length);
  if (rule === 'monthly:last') return (day) => day.date === day.length;
  const nth = /^monthly:([1-4]|-1)(mon|tue|wed|thu|fri|sat|sun)$/.exec(rule);
  if (nth) {
    const weekday = WEEKDAYS.indexOf(nth[2] as (typeof WEEKDAYS)[number]);
    const n = +nth[1];
    // One answer per month walked.
    let monthKey = -1;
    let found: number | undefined;
    return (day) => {
      const key = day.year * 12 + day.month;
      if (key !== monthKey) {
        monthKey = key;
        found = nthWeekdayOfMonth(day.year, day.month, n, weekday);
      }
      return found === day.date;
    };
  }
  const monthly = /^monthly:(\d+)$/.exec(rule);
  if (monthly) {
    const date = +monthly[1];
    return (day) => day.date === Math.min(date, day.length);
  }
  const every = /^every:(\d+)d$/.exec(rule);
  if (every) {
    const step = +every[1];
    return (day) => day.sinceDue >= 0 && day.sinceDue % step === 0;
  }
  return () => false;
}

function calendarDayOf(day: Date, due: Date): CalendarDay {
  return {
    year: day.getFullYear(),
    month: day.getMonth(),
    date: day.getDate(),
    weekday: weekdayIndex(day),
    length: daysInMonth(day.getFullYear(), day.getMonth()),
    sinceDue: daysBetween(due, day),
  };
}

// The occurrences from `from` on, at most `count`, none later than `until`. The days are counted
// on in place (a Date is made only for a day that matches), so a walk of 800 days costs little.
function walkOccurrences(record: ReminderRecord, from: Date, count: number, until = Infinity): Date[] {
  const due = readLocalMinute(record.due);
  if (!due || count <= 0) return [];
  if (!record.repeat || record.repeat === 'none') return due >= from && due.getTime() <= until ? [due] : [];
  // A rule outside the grammar matches no day; walking 800 of them would find nothing.
  if (!isValidRepeatRule(record.repeat)) return [];
  const matches = dayMatcher(record.repeat, due);
  const out: Date[] = [];
  const day = calendarDayOf(midnight(from > due ? from : due), due);
  for (let i = 0; i < DAY_WALK && out.length < count; i += 1) {
    if (matches(day)) {
      const at = new Date(day.year, day.month, day.date, due.getHours(), due.getMinutes());
      if (at.getTime() > until) break;
      if (at >= from && at >= due) out.push(at);
    }
    day.sinceDue += 1;
    day.weekday = (day.weekday + 1) % 7;
    day.date += 1;
    if (day.date > day.length) {
      day.date = 1;
      day.month += 1;
      if (day.month > 11) {
        day.month = 0;
        day.year += 1;
      }
      day.length = daysInMonth(day.year, day.month);
    }
  }
  return out;
}

export function listOccurrences(record: ReminderRecord, from: Date, count: number): Date[] {
  return walkOccurrences(record, from, count);
}

const plusMinute = (d: Date): Date => new Date(d.getTime() + 60_000);

function occurrenceStart(record: ReminderRecord, now: Date): Date {
  const through = readLocalMinute(record.doneThrough);
  if (!through) return now;
  const after = plusMinute(through);
  return after > now ? after : now;
}

export function nextOccurrence(record: ReminderRecord, now: Date): Date | undefined {
  if (record.state === 'done') return undefined;
  const next = listOccurrences(record, occurrenceStart(record, now), 1)[0];
  const snooze = readLocalMinute(record.snoozedTo);
  if (snooze && snooze >= now && (!next || snooze <= next || record.repeat === 'none')) return snooze;
  return next;
}

export const isPastReminder = (record: ReminderRecord, now: Date): boolean =>
  record.state !== 'done' && nextOccurrence(record, now) === undefined;

export function newReminderId(now: Date, random: () => number = Math.random): string {
  const tail = Math.floor(random() * 2 ** 40)
    .toString(36)
    .padStart(8, '0')
    .slice(0, 8);
  return now.getTime().toString(36) + tail;
}

export type OfferOptions = {
  id: string;
  text: string;
  mode: 'kloak' | 'direct';
  now: Date;
  conversationId?: string;
  due?: string;
  repeat?: RepeatRule;
};

export function createReminderFromOffer(
  offer: Extract<ReminderOfferParsed, { what: string }>,
  options: OfferOptions,
): ReminderRecord {
  const due = options.due ?? offerDue(offer.at) ?? writeLocalMinute(options.now);
  const dueDate = readLocalMinute(due) ?? options.now;
  let repeat = options.repeat ?? offer.repeat;
  if (options.repeat === undefined) {
    if (repeat === 'weekly') repeat = `weekly:${WEEKDAYS[weekdayIndex(dueDate)]}`;
    else if (repeat === 'monthly') repeat = `monthly:${dueDate.getDate()}`;
  }
  const stamp = options.now.toISOString();
  return {
    v: 1,
    id: options.id,
    kind: 'reminder',
    text: cutAtCodePoint(options.text.trim(), 200),
    wire: options.mode === 'kloak' ? offer.what : '',
    mode: options.mode,
    ...(options.conversationId ? { conversationId: options.conversationId } : {}),
    due,
    repeat,
    state: 'scheduled',
    createdAt: stamp,
    updatedAt: stamp,
  };
}

export function calendarTriggersFor(record: ReminderRecord): CalendarTrigger[] | undefined {
  const due = readLocalMinute(record.due);
  if (!due) return undefined;
  const hour = due.getHours();
  const minute = due.getMinutes();
  const rule = record.repeat;
  if (rule === 'daily') return [{ type: 'daily', hour, minute }];
  if (rule === 'weekdays') return [2, 3, 4, 5, 6].map((weekday) => ({ type: 'weekly', weekday, hour, minute }));
  const weekly = /^weekly:(mon|tue|wed|thu|fri|sat|sun)$/.exec(rule);
  if (weekly) {
    const index = WEEKDAYS.indexOf(weekly[1] as (typeof WEEKDAYS)[number]);
    return [{ type: 'weekly', weekday: ((index + 1) % 7) + 1, hour, minute }];
  }
  const monthly = /^monthly:(\d+)$/.exec(rule);
  if (monthly && +monthly[1] <= 28) return [{ type: 'monthly', day: +monthly[1], hour, minute }];
  return undefined;
}

function identifierStamp(record: ReminderRecord): string {
  const ms = Date.parse(record.updatedAt);
  return Number.isNaN(ms) ? '0' : ms.toString(36);
}

export function planReminderNotifications(
  records: readonly ReminderRecord[],
  now: Date,
  limit = MAX_PLANNED,
): NotificationPlanItem[] {
  const calendar: NotificationPlanItem[] = [];
  const dated: NotificationPlanItem[] = [];
  // The `limit` earliest dated moments so far, in order: a moment later than all of them is never
  // planned, so no record's walk goes past the last once there are that many.
  const earliest: number[] = [];
  const note = (time: number) => {
    if (earliest.length === limit && time >= earliest[limit - 1]) return;
    let at = earliest.length;
    while (at > 0 && earliest[at - 1] > time) at -= 1;
    earliest.splice(at, 0, time);
    if (earliest.length > limit) earliest.pop();
  };
  const bound = () => (earliest.length === limit && limit > 0 ? earliest[limit - 1] : Infinity);
  for (const record of records) {
    const due = readLocalMinute(record.due);
    if (record.state === 'done' || !due) continue;
    const stamp = identifierStamp(record);
    const base = `rem-${record.id}-${stamp}`;
    const through = readLocalMinute(record.doneThrough);
    const snooze = readLocalMinute(record.snoozedTo);
    const running = due <= now && !(through && through >= now) && !(snooze && snooze >= now);
    const triggers = record.repeat !== 'none' && running ? calendarTriggersFor(record) : undefined;
    if (triggers) {
      const next = nextOccurrence(record, now) ?? now;
      triggers.forEach((trigger, index) =>
        calendar.push({ identifier: `${base}-r${index}`, reminderId: record.id, trigger, next }),
      );
      continue;
    }
    const moments: Date[] = [];
    if (snooze && snooze > now) moments.push(snooze);
    if (!(record.repeat === 'none' && record.snoozedTo !== undefined)) {
      const from = new Date(occurrenceStart(record, now).getTime() + 1);
      moments.push(...walkOccurrences(record, from, record.repeat === 'none' ? 1 : limit, bound()));
    }
    for (const at of moments) {
      note(at.getTime());
      dated.push({
        identifier: `${base}-${at.getTime().toString(36)}`,
        reminderId: record.id,
        trigger: { type: 'date', at },
        next: at,
      });
    }
  }
  const byNext = (a: NotificationPlanItem, b: NotificationPlanItem): number => a.next.getTime() - b.next.getTime();
  const chosen = [...calendar.sort(byNext).slice(0, limit)];
  chosen.push(...dated.sort(byNext).slice(0, Math.max(0, limit - chosen.length)));
  return chosen.sort(byNext);
}

export function diffPendingNotifications(
  pending: readonly string[],
  plan: readonly NotificationPlanItem[],
): { cancel: string[]; add: NotificationPlanItem[] } {
  const planned = new Set(plan.map((item) => item.identifier));
  const ours = pending.filter((id) => id.startsWith('rem-'));
  const seen = new Set(ours);
  return { cancel: ours.filter((id) => !planned.has(id)), add: plan.filter((item) => !seen.has(item.identifier)) };
}

export function reminderIdFromIdentifier(identifier: string): string | undefined {
  if (!identifier.startsWith('rem-')) return undefined;
  const rest = identifier.slice(4);
  const last = rest.lastIndexOf('-');
  if (last <= 0) return undefined;
  const before = rest.lastIndexOf('-', last - 1);
  return before > 0 ? rest.slice(0, before) : undefined;
}

export function markReminderDone(record: ReminderRecord, now: Date): ReminderRecord {
  const { snoozedTo: _snooze, ...rest } = record;
  const updatedAt = now.toISOString();
  if (record.repeat === 'none') return { ...rest, state: 'done', doneAt: updatedAt, updatedAt };
  const occurrence = nextOccurrence(record, new Date(now.getTime() - 6 * HOUR_MS)) ?? now;
  const through = occurrence.getTime() <= now.getTime() + 24 * HOUR_MS ? occurrence : now;
  return { ...rest, doneThrough: writeLocalMinute(through), updatedAt };
}

export function snoozeReminder(record: ReminderRecord, kind: 'hour' | 'tomorrow', now: Date): ReminderRecord {
  let until: Date;
  if (kind === 'hour') {
    until = new Date(now.getTime() + HOUR_MS);
    until.setSeconds(0, 0);
  } else {
    const due = readLocalMinute(record.due);
    until = new Date(
      now.getFullYear(),
      now.getMonth(),
      now.getDate() + 1,
      due ? due.getHours() : 9,
      due ? due.getMinutes() : 0,
    );
  }
  return { ...record, state: 'scheduled', snoozedTo: writeLocalMinute(until), updatedAt: now.toISOString() };
}

export const pruneDoneReminders = (records: readonly ReminderRecord[], now: Date): ReminderRecord[] =>
  records.filter((r) => {
    if (r.state !== 'done' || r.doneAt === undefined) return true;
    const at = Date.parse(r.doneAt);
    return Number.isNaN(at) || at >= now.getTime() - DONE_KEEP_MS;
  });

export function groupReminders(
  records: readonly ReminderRecord[],
  now: Date,
): { upcoming: ReminderRecord[]; past: ReminderRecord[]; done: ReminderRecord[] } {
  const done: ReminderRecord[] = [];
  const upcoming: { record: ReminderRecord; next: number }[] = [];
  const past: ReminderRecord[] = [];
  for (const record of records) {
    if (record.state === 'done') done.push(record);
    else {
      const next = nextOccurrence(record, now);
      if (next) upcoming.push({ record, next: next.getTime() });
      else past.push(record);
    }
  }
  // A record without a readable doneAt sorts last rather than poisoning the comparison.
  const doneTime = (r: ReminderRecord): number => {
    const t = r.doneAt === undefined ? Number.NaN : Date.parse(r.doneAt);
    return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
  };
  done.sort((a, b) => {
    const x = doneTime(a);
    const y = doneTime(b);
    return x === y ? 0 : y > x ? 1 : -1;
  });
  upcoming.sort((a, b) => a.next - b.next);
  past.sort((a, b) => (a.due === b.due ? 0 : a.due < b.due ? 1 : -1));
  return { upcoming: upcoming.map((u) => u.record), past, done };
}

export type RepeatChoice = 'none' | 'daily' | 'weekdays' | 'weekly' | 'monthly' | 'every';
export const REPEAT_CHOICES: readonly RepeatChoice[] = ['none', 'daily', 'weekdays', 'weekly', 'monthly', 'every'];

export function repeatChoiceOf(rule: RepeatRule): RepeatChoice {
  if (rule === 'none' || rule === 'daily' || rule === 'weekdays') return rule;
  if (rule.startsWith('weekly')) return 'weekly';
  if (rule.startsWith('monthly')) return 'monthly';
  if (rule.startsWith('every:')) return 'every';
  return 'none';
}

export function repeatRuleFromChoice(choice: RepeatChoice, due: Date, every = 2): RepeatRule {
  if (choice === 'weekly') return `weekly:${WEEKDAYS[weekdayIndex(due)]}`;
  if (choice === 'monthly') return `monthly:${due.getDate()}`;
  if (choice === 'every') {
    const n = Math.min(365, Math.max(2, Math.round(Number.isFinite(every) ? every : 2)));
    return `every:${n}d`;
  }
  return choice;
}

/** The texts a notification shows, also on a locked screen: a Kloak reminder never shows its text. */
export function notificationTexts(record: ReminderRecord, t: (key: string) => string): { title: string; body: string } {
  if (record.mode === 'kloak') return { title: 'Orvane', body: t('reminders.lockScreen') };
  return { title: record.text, body: t('reminders.notificationBody') };
}

export function toNativeTrigger(trigger: PlanTrigger): NativeTrigger {
  if (trigger.type !== 'date') return { ...trigger };
  const at = trigger.at;
  return {
    type: 'date',
    year: at.getFullYear(),
    month: at.getMonth() + 1,
    day: at.getDate(),
    hour: at.getHours(),
    minute: at.getMinutes(),
  };
}

export function buildScheduleChanges(
  records: readonly ReminderRecord[],
  pending: readonly string[],
  now: Date,
  t: (key: string) => string,
): { cancel: string[]; add: NativeItem[] } {
  const { cancel, add } = diffPendingNotifications(pending, planReminderNotifications(records, now));
  const byId = new Map(records.map((r) => [r.id, r]));
  const items: NativeItem[] = [];
  for (const item of add) {
    const record = byId.get(item.reminderId);
    if (!record) continue;
    items.push({
      identifier: item.identifier,
      ...notificationTexts(record, t),
      trigger: toNativeTrigger(item.trigger),
    });
  }
  return { cancel, add: items };
}

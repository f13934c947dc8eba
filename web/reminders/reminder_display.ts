// How reminders read on screen, in the current catalogue language: dates, times, weekday
// names, the label of a repeat rule and the one-line summary of a reminder.
import { getCatalogLocale, translate } from '../i18n/index';
import type { RepeatRule } from './reminder_model';

const WEEKDAY_WORDS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'];
const pad = (n: number) => String(n).padStart(2, '0');

function locale(): string {
  return getCatalogLocale() || 'en';
}

function format(at: Date, options: Intl.DateTimeFormatOptions): string | undefined {
  try {
    return new Intl.DateTimeFormat(locale(), options).format(at);
  } catch {
    return undefined;
  }
}

export const longDate = (at: Date): string =>
  format(at, { weekday: 'long', day: 'numeric', month: 'long', hour: 'numeric', minute: '2-digit' }) ?? String(at);

export const shortTime = (at: Date): string =>
  format(at, { hour: '2-digit', minute: '2-digit' }) ?? `${pad(at.getHours())}:${pad(at.getMinutes())}`;

export function weekdayName(word: string): string {
  const index = WEEKDAY_WORDS.indexOf(word);
  if (index < 0) return word;
  return format(new Date(2026, 0, 5 + index), { weekday: 'long' }) ?? word;
}

export function repeatLabel(rule: RepeatRule | undefined): string {
  if (!rule || rule === 'none') return translate('reminders.repeat.none');
  if (rule === 'daily') return translate('reminders.repeat.daily');
  if (rule === 'weekdays') return translate('reminders.repeat.weekdays');
  if (rule.startsWith('weekly:')) return translate('reminders.repeat.weekly', { weekday: weekdayName(rule.slice(7)) });
  if (rule === 'monthly:last') return translate('reminders.repeat.monthlyLast');
  const every = /^every:(\d+)d$/.exec(rule);
  if (every) return translate('reminders.repeat.every', { count: Number(every[1]) });
  if (rule.startsWith('monthly:')) return translate('reminders.repeat.monthly', { day: rule.slice(8) });
  return translate('reminders.repeat.none');
}

export function reminderSummary(text: string, at: Date | undefined, rule: RepeatRule): string {
  const parts = [text, at ? longDate(at) : '', rule && rule !== 'none' ? repeatLabel(rule) : ''];
  return parts.filter((p) => p).join(', ');
}

// The sheet that makes or changes a reminder: what, the date and minute, and how it repeats.
import { useState } from 'react';
import { cutAtCodePoint } from '../lib/code_points';
import { translate } from '../i18n/index';
import { reminderSummary, repeatLabel } from './reminder_display';
import {
  REPEAT_CHOICES,
  repeatChoiceOf,
  repeatRuleFromChoice,
  type RepeatChoice,
  type RepeatRule,
} from './reminder_model';
import { ReminderSheet } from './ReminderSheet';

export type EditorInitial = { text: string; at: Date; repeat: RepeatRule };
export type EditorSave = { text: string; at: Date; repeat: RepeatRule };

const TEXT_MAX = 200;
const pad = (n: number) => String(n).padStart(2, '0');
const dateText = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const timeText = (d: Date) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

/** The local moment of a YYYY-MM-DD date and an HH:MM time; undefined when either is not so. */
export function editorMoment(date: string, time: string): Date | undefined {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  const t = /^(\d{2}):(\d{2})$/.exec(time);
  if (!d || !t) return undefined;
  const at = new Date(+d[1], +d[2] - 1, +d[3], +t[1], +t[2]);
  return Number.isNaN(at.getTime()) ? undefined : at;
}

/** The day count of an "every" rule as the editor holds it: 2 to 365, 2 for a non-number. */
export function heldDayCount(value: string | number): number {
  const n = typeof value === 'number' ? value : Number.parseFloat(value);
  if (!Number.isFinite(n)) return 2;
  return Math.min(365, Math.max(2, Math.round(n)));
}

export function ReminderEditor({
  initial,
  isNew,
  onSave,
  onCancel,
  onDelete,
}: {
  initial: EditorInitial;
  isNew: boolean;
  onSave: (result: EditorSave) => void;
  onCancel: () => void;
  onDelete?: () => void;
}) {
  const [text, setText] = useState(() => cutAtCodePoint(initial.text, TEXT_MAX));
  const [date, setDate] = useState(() => dateText(initial.at));
  const [time, setTime] = useState(() => timeText(initial.at));
  const [choice, setChoice] = useState<RepeatChoice>(() => repeatChoiceOf(initial.repeat));
  const [every, setEvery] = useState(() => {
    const m = /^every:(\d+)d$/.exec(initial.repeat);
    return String(m ? heldDayCount(m[1]) : 2);
  });
  const moment = editorMoment(date, time);
  const labelAt = moment ?? initial.at;
  const rule = repeatRuleFromChoice(choice, labelAt, heldDayCount(every));
  const canSave = text.trim() !== '' && moment !== undefined;
  return (
    <ReminderSheet
      id="reminder-editor"
      title={translate(isNew ? 'reminders.editor.newTitle' : 'reminders.editor.title')}
      onClose={onCancel}
      className="reminder-editor"
    >
      <form
        className="or-body reminder-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (!canSave || !moment) return;
          onSave({ text: cutAtCodePoint(text.trim(), TEXT_MAX), at: moment, repeat: rule });
        }}
      >
        <label className="reminder-field">
          <span>{translate('reminders.editor.text')}</span>
          <input
            type="text"
            value={text}
            autoFocus
            maxLength={TEXT_MAX}
            onChange={(event) => setText(cutAtCodePoint(event.target.value, TEXT_MAX))}
          />
        </label>
        <div className="reminder-field-row">
          <label className="reminder-field">
            <span>{translate('reminders.editor.date')}</span>
            <input type="date" required value={date} onChange={(event) => setDate(event.target.value)} />
          </label>
          <label className="reminder-field">
            <span>{translate('reminders.editor.time')}</span>
            <input type="time" required step={60} value={time} onChange={(event) => setTime(event.target.value)} />
          </label>
        </div>
        <label className="reminder-field">
          <span>{translate('reminders.repeatLabel')}</span>
          <select value={choice} onChange={(event) => setChoice(event.target.value as RepeatChoice)}>
            {REPEAT_CHOICES.map((c) => (
              <option key={c} value={c}>
                {repeatLabel(repeatRuleFromChoice(c, labelAt, heldDayCount(every)))}
              </option>
            ))}
          </select>
        </label>
        {choice === 'every' && (
          <label className="reminder-field">
            <span>{translate('reminders.editor.everyDays')}</span>
            <input
              type="number"
              min={2}
              max={365}
              value={every}
              onChange={(event) => setEvery(event.target.value)}
              onBlur={() => setEvery(String(heldDayCount(every)))}
            />
          </label>
        )}
        {moment && (
          <p className="or-note" aria-live="polite">
            {reminderSummary('', moment, rule)}
          </p>
        )}
        <div className="or-actions">
          {onDelete && !isNew && (
            <button type="button" className="danger" onClick={onDelete}>
              {translate('reminders.editor.delete')}
            </button>
          )}
          <button type="button" className="ghost" onClick={onCancel}>
            {translate('reminders.editor.cancel')}
          </button>
          <button type="submit" className="or-go" disabled={!canSave}>
            {translate('reminders.editor.save')}
          </button>
        </div>
      </form>
    </ReminderSheet>
  );
}

// The reminders sheet: past, upcoming and done reminders, each row opening the editor, with
// done, snooze and delete links. A deleted row leaves for a moment before it goes.
import { useEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import { longDate, repeatLabel, reminderSummary } from './reminder_display';
import { groupReminders, nextOccurrence, readLocalMinute, type ReminderRecord } from './reminder_model';
import { Bell, ModeChip } from './ReminderCard';
import { ReminderSheet } from './ReminderSheet';

export const LEAVE_MS = 420;
export const LEAVE_REDUCED_MS = 120;

export type RemindersListProps = {
  reminders: readonly ReminderRecord[];
  notice?: string;
  now?: () => Date;
  reducedMotion?: () => boolean;
  onClose: () => void;
  onNew: () => void;
  onEdit: (id: string) => void;
  onDone: (id: string) => void;
  onSnooze: (id: string) => void;
  onDelete: (id: string) => void;
};

const prefersReducedMotion = () => {
  try {
    return globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
  } catch {
    return false;
  }
};

// The minute of now, so that the groups are recomputed when a redraw falls in a new minute.
const minuteOf = (d: Date) => Math.floor(d.getTime() / 60_000);

function Row({
  record,
  now,
  leaving,
  props,
  onLeave,
}: {
  record: ReminderRecord;
  now: Date;
  leaving: boolean;
  props: RemindersListProps;
  onLeave: () => void;
}) {
  const done = record.state === 'done';
  const at = nextOccurrence(record, now) ?? readLocalMinute(record.due);
  const when = at ? longDate(at) : '';
  const small = [
    done ? translate('reminders.done') : '',
    when,
    record.repeat !== 'none' ? repeatLabel(record.repeat) : '',
  ]
    .filter((p) => p)
    .join(' · ');
  return (
    <li className={`reminder-row${done ? ' done' : ''}${leaving ? ' leaving' : ''}`} inert={leaving || undefined}>
      <button
        type="button"
        className="reminder-row-main"
        aria-label={reminderSummary(record.text, at, record.repeat)}
        onClick={() => props.onEdit(record.id)}
      >
        <span className="reminder-row-text">
          {done && <span aria-hidden="true">✓ </span>}
          {record.text}
        </span>
        <span className="reminder-row-meta muted small">{small}</span>
      </button>
      <ModeChip mode={record.mode} />
      <span className="reminder-row-actions">
        {!done && (
          <>
            <button type="button" className="link-btn" onClick={() => props.onDone(record.id)}>
              {translate('reminders.row.markDone')}
            </button>
            <button type="button" className="link-btn" onClick={() => props.onSnooze(record.id)}>
              {translate('reminders.row.snooze')}
            </button>
          </>
        )}
        <button type="button" className="link-btn" onClick={onLeave}>
          {translate('reminders.row.delete')}
        </button>
      </span>
    </li>
  );
}

export function RemindersList(props: RemindersListProps) {
  const now = (props.now ?? (() => new Date()))();
  const minute = minuteOf(now);
  const [leaving, setLeaving] = useState<ReadonlySet<string>>(new Set());
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const onDelete = useRef(props.onDelete);
  onDelete.current = props.onDelete;
  const [groups, setGroups] = useState(() => ({
    minute,
    list: props.reminders,
    ...groupReminders(props.reminders, now),
  }));
  if (groups.minute !== minute || groups.list !== props.reminders)
    setGroups({ minute, list: props.reminders, ...groupReminders(props.reminders, now) });

  // Closing the list deletes at once every row still on its way out.
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const [id, timer] of pending) {
        clearTimeout(timer);
        onDelete.current(id);
      }
      pending.clear();
    };
  }, []);

  const leave = (id: string) => {
    if (timers.current.has(id)) return;
    setLeaving((current) => new Set([...current, id]));
    const ms = (props.reducedMotion ?? prefersReducedMotion)() ? LEAVE_REDUCED_MS : LEAVE_MS;
    timers.current.set(
      id,
      setTimeout(() => {
        timers.current.delete(id);
        onDelete.current(id);
      }, ms),
    );
  };

  const sections: [string, readonly ReminderRecord[]][] = [
    ['reminders.past', groups.past],
    ['reminders.upcoming', groups.upcoming],
    ['reminders.done', groups.done],
  ];
  return (
    <ReminderSheet
      id="reminders-list"
      className="reminders-list"
      title={
        <>
          <Bell /> {translate('reminders.title')}
        </>
      }
      onClose={props.onClose}
    >
      <div className="reminders-head">
        <button type="button" className="or-go" onClick={props.onNew}>
          {translate('reminders.new')}
        </button>
        <button
          type="button"
          className="icon-btn reminders-close"
          aria-label={translate('common.close')}
          onClick={props.onClose}
        >
          ×
        </button>
      </div>
      {props.notice && (
        <p className="notice warn" role="status">
          {props.notice}
        </p>
      )}
      {props.reminders.length === 0 && <p className="or-note">{translate('reminders.empty')}</p>}
      {sections.map(([key, list]) =>
        list.length === 0 ? null : (
          <section key={key} className="reminders-group" aria-labelledby={`reminders-${key}`}>
            <h3 id={`reminders-${key}`} className="reminders-group-title">
              {translate(key)}
            </h3>
            <ul className="reminders-rows">
              {list.map((record) => (
                <Row
                  key={record.id}
                  record={record}
                  now={now}
                  leaving={leaving.has(record.id)}
                  props={props}
                  onLeave={() => leave(record.id)}
                />
              ))}
            </ul>
          </section>
        ),
      )}
    </ReminderSheet>
  );
}

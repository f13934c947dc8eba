// The card under a reply that offers a reminder, and the small chip that offers one when the
// reply only hinted at it. Both only draw; the controller does the work.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { longDate, repeatLabel, reminderSummary, shortTime } from './reminder_display';
import type { RepeatRule } from './reminder_model';
import type { CardState, ChatMode } from './reminders_snapshot';

export const UNDO_MS = 10_000;

export type ReminderCardProps = {
  text: string;
  at: Date;
  repeat: RepeatRule;
  timeSaid: boolean;
  mode: ChatMode;
  state: CardState;
  savedAt?: number;
  disabled: boolean;
  now?: () => number;
  onSave: () => void;
  onNotNow: () => void;
  onChange: () => void;
  onUndo: () => void;
  onEdit: () => void;
};

function Bell({ crossed = false }: { crossed?: boolean }) {
  return (
    <svg className="icon" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="2">
      <path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4z" />
      <path d="M10 20a2 2 0 0 0 4 0" />
      {crossed && <path d="M3 3l18 18" />}
    </svg>
  );
}

export function ModeChip({ mode }: { mode: ChatMode }) {
  return (
    <span className={`chip ${mode === 'kloak' ? 'kloak' : 'direct'}`}>
      {translate(mode === 'kloak' ? 'chats.mode.kloak' : 'chats.mode.direct')}
    </span>
  );
}

// Undo turns into Edit by itself once the undo time has run out.
function useUndoOpen(savedAt: number | undefined, now: () => number): boolean {
  const left = savedAt === undefined ? 0 : savedAt + UNDO_MS - now();
  const [, redraw] = useState(0);
  useEffect(() => {
    if (left <= 0) return undefined;
    const timer = setTimeout(() => redraw((n) => n + 1), left + 20);
    return () => clearTimeout(timer);
  }, [left]);
  return left > 0;
}

export function ReminderCard(props: ReminderCardProps) {
  const { text, at, repeat, timeSaid, mode, state, savedAt, disabled } = props;
  const undoOpen = useUndoOpen(state === 'saved' ? savedAt : undefined, props.now ?? Date.now);
  if (state === 'replaced') return null;
  if (state === 'cancelled')
    return (
      <p className="reminder-card reminder-quiet muted" data-state="cancelled">
        <Bell crossed /> {translate('reminders.card.cancelled')}
      </p>
    );
  if (state === 'saved')
    return (
      <p className="reminder-card reminder-saved" data-state="saved" role="status">
        <span aria-hidden="true">✓</span> {translate('reminders.card.saved', { when: longDate(at) })}{' '}
        {undoOpen ? (
          <button type="button" className="link-btn" disabled={disabled} onClick={props.onUndo}>
            {translate('reminders.card.undo')}
          </button>
        ) : (
          <button type="button" className="link-btn" disabled={disabled} onClick={props.onEdit}>
            {translate('reminders.card.edit')}
          </button>
        )}
      </p>
    );
  const title = translate('reminders.card.title');
  return (
    <section className="reminder-card" data-state={state} aria-label={`${title}. ${reminderSummary(text, at, repeat)}`}>
      <div className="reminder-card-head">
        <Bell /> <span className="reminder-card-title">{title}</span> <ModeChip mode={mode} />
      </div>
      <p className="reminder-card-text">{text}</p>
      <p className="reminder-card-line">
        <span>{longDate(at)}</span>{' '}
        <button type="button" className="link-btn" disabled={disabled} onClick={props.onChange}>
          {translate('reminders.card.change')}
        </button>
      </p>
      <p className="reminder-card-line">
        <span>
          {translate('reminders.repeatLabel')}: {repeatLabel(repeat)}
        </span>{' '}
        <button type="button" className="link-btn" disabled={disabled} onClick={props.onChange}>
          {translate('reminders.card.change')}
        </button>
      </p>
      {!timeSaid && (
        <p className="reminder-card-note muted">{translate('reminders.card.timeDefault', { time: shortTime(at) })}</p>
      )}
      <div className="reminder-card-actions">
        <button type="button" className="or-go" disabled={disabled} onClick={props.onSave}>
          {translate('reminders.card.save')}
        </button>
        {state === 'open' ? (
          <button type="button" className="ghost" disabled={disabled} onClick={props.onNotNow}>
            {translate('reminders.card.notNow')}
          </button>
        ) : (
          <span className="reminder-card-note muted">{translate('reminders.card.dismissed')}</span>
        )}
      </div>
    </section>
  );
}

export function ReminderChip({ onPress, disabled }: { onPress: () => void; disabled: boolean }) {
  return (
    <button type="button" className="chip reminder-chip" disabled={disabled} onClick={onPress}>
      <Bell /> {translate('reminders.chip')}
    </button>
  );
}

export { Bell };

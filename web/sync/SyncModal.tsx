// A modal dialog of the sync screens: it keeps the keyboard inside, Escape and a click on the
// scrim cancel, and focus goes back where it came from when it closes.
import { useEffect, useRef } from 'react';
import { translate } from '../i18n/index';

type Props = { labelId: string; onCancel: () => void; children: React.ReactNode };

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function SyncModal({ labelId, onCancel, children }: Props) {
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const first = card.current?.querySelector<HTMLElement>(FOCUSABLE);
    (first ?? card.current)?.focus();
    return () => before?.focus?.();
  }, []);
  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      onCancel();
      return;
    }
    if (event.key !== 'Tab' || !card.current) return;
    const items = [...card.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };
  return (
    <div
      className="or-modal"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div
        ref={card}
        className="or-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        {children}
      </div>
    </div>
  );
}

export function SyncConfirm({
  title,
  body,
  confirm,
  dangerous,
  onConfirm,
  onCancel,
}: {
  title: string;
  body: string;
  confirm: string;
  dangerous?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  return (
    <SyncModal labelId="sync-confirm-title" onCancel={onCancel}>
      <h2 id="sync-confirm-title" className="or-title">
        {title}
      </h2>
      <p className="or-body">{body}</p>
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('sync.cancel')}
        </button>
        <button type="button" className={dangerous ? 'danger-solid' : 'or-go'} onClick={onConfirm}>
          {confirm}
        </button>
      </div>
    </SyncModal>
  );
}

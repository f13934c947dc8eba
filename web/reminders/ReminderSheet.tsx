// The modal sheet the reminder screens share: labelled by its title, closed by Escape or a
// click on the dimmed area beside it, with the keyboard kept inside.
import type { ReactNode } from 'react';
import { DialogFrame } from '../widgets/DialogFrame';

export function ReminderSheet({
  id,
  title,
  onClose,
  className = '',
  children,
}: {
  id: string;
  title: ReactNode;
  onClose: () => void;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div
      className="or-modal sheet"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <DialogFrame labelledBy={`${id}-title`} className={`or-card ${className}`} onEscape={onClose}>
        <h2 id={`${id}-title`} className="or-title">
          {title}
        </h2>
        {children}
      </DialogFrame>
    </div>
  );
}

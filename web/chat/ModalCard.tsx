// The chat screen's modal frame: a card over the scrim, labelled by its title, holding the focus
// trap (focus moves in, Tab cycles, Escape dismisses, focus goes back). A press on the scrim
// dismisses it too when `dismissOnScrim` is set.
import type { ReactNode } from 'react';
import { DialogFrame } from '../widgets/DialogFrame';

export function ModalCard({
  labelId,
  title,
  role = 'dialog',
  className,
  frameClassName,
  dismissOnScrim = false,
  onDismiss,
  children,
}: {
  labelId: string;
  title: ReactNode;
  role?: 'dialog' | 'alertdialog';
  className?: string;
  frameClassName?: string;
  dismissOnScrim?: boolean;
  onDismiss: () => void;
  children: ReactNode;
}) {
  return (
    <div
      className={frameClassName ? `or-modal ${frameClassName}` : 'or-modal'}
      onClick={dismissOnScrim ? (event) => event.target === event.currentTarget && onDismiss() : undefined}
    >
      <DialogFrame
        role={role}
        labelledBy={labelId}
        className={className ? `or-card ${className}` : 'or-card'}
        onEscape={onDismiss}
      >
        <h2 id={labelId} className="or-title">
          {title}
        </h2>
        {children}
      </DialogFrame>
    </div>
  );
}

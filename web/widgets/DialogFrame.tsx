// The one frame of every modal dialog: the dialog role, modal and named by its title (or a label
// where it has none), holding the focus trap, so focus moves in on open, Tab stays inside,
// Escape closes where the dialog allows it and focus goes back to the opener on close. The
// scrim around it and the card inside are the dialog's own.
import type { CSSProperties, ReactNode, Ref } from 'react';
import { FocusTrap } from './FocusTrap';

export interface DialogFrameProps {
  role?: 'dialog' | 'alertdialog';
  /** The id of the dialog's title; `label` names a dialog without a visible one. */
  labelledBy?: string;
  label?: string;
  describedBy?: string;
  /** A side drawer or a callout over the page is not modal. */
  modal?: boolean;
  className?: string;
  style?: CSSProperties;
  frameRef?: Ref<HTMLDivElement>;
  tabIndex?: number;
  /** Escape closes the dialog only when this is given. */
  onEscape?: () => void;
  returnFocus?: () => HTMLElement | null | undefined;
  returnFocusFirst?: boolean;
  as?: 'div' | 'aside';
  children: ReactNode;
}

export function DialogFrame({
  role = 'dialog',
  labelledBy,
  label,
  describedBy,
  modal = true,
  className,
  style,
  frameRef,
  tabIndex,
  onEscape,
  returnFocus,
  returnFocusFirst,
  as: Tag = 'div',
  children,
}: DialogFrameProps) {
  return (
    <Tag
      ref={frameRef as Ref<HTMLDivElement & HTMLElement>}
      className={className}
      style={style}
      role={role}
      aria-modal={modal ? 'true' : undefined}
      aria-labelledby={labelledBy}
      aria-label={label}
      aria-describedby={describedBy}
      tabIndex={tabIndex}
    >
      <FocusTrap onEscape={onEscape} returnFocus={returnFocus} returnFocusFirst={returnFocusFirst} />
      {children}
    </Tag>
  );
}

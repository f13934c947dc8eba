// The row that ends a dialog: the quiet button that backs out, then the one primary button that
// goes on. Written once, so every dialog has exactly one primary button, always last.
import type { ButtonHTMLAttributes, ReactNode } from 'react';

// The primary button's look: the plain go-ahead, the onboarding one, or a go-ahead that destroys.
export type ConfirmTone = 'go' | 'primary' | 'danger';

const TONE_CLASS: Record<ConfirmTone, string> = { go: 'or-go', primary: 'primary', danger: 'danger-solid' };

type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'className' | 'type' | 'children'> & {
  'data-autofocus'?: boolean;
};

export type CancelAction = ButtonProps & { label: ReactNode };
export type ConfirmAction = ButtonProps & { label: ReactNode; tone?: ConfirmTone; submit?: boolean };

export interface DialogActionsProps {
  cancel?: CancelAction;
  /** None where the dialog only informs: its one way out is the cancel button. */
  confirm?: ConfirmAction;
  /** The row's class: `or-actions` in a dialog card, `banner-actions` in a banner. */
  className?: string;
}

export function DialogActions({ cancel, confirm, className = 'or-actions' }: DialogActionsProps) {
  const { label: cancelLabel, ...cancelProps } = cancel ?? { label: null };
  const { label: confirmLabel, tone = 'go', submit = false, ...confirmProps } = confirm ?? { label: null };
  return (
    <div className={className}>
      {cancel ? (
        <button type="button" className="ghost" {...cancelProps}>
          {cancelLabel}
        </button>
      ) : null}
      {confirm ? (
        <button type={submit ? 'submit' : 'button'} className={TONE_CLASS[tone]} {...confirmProps}>
          {confirmLabel}
        </button>
      ) : null}
    </div>
  );
}

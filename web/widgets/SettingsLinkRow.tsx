// One settings row that is a button or a link: a label, an optional hint, a danger look.
export interface SettingsLinkRowProps {
  label: string;
  hint?: string;
  onClick?: () => void;
  href?: string;
  danger?: boolean;
  disabled?: boolean;
  testId?: string;
}

export function SettingsLinkRow({ label, hint, onClick, href, danger, disabled, testId }: SettingsLinkRowProps) {
  const className = `set-row set-link-row${danger ? ' danger-row' : ''}`;
  const body = (
    <>
      <span className="set-label">{label}</span>
      {hint ? <span className="set-hint">{hint}</span> : null}
    </>
  );
  if (href && !disabled) {
    return (
      <a
        className={className}
        href={href}
        onClick={onClick ? (event) => (event.preventDefault(), onClick()) : undefined}
        data-testid={testId}
      >
        {body}
      </a>
    );
  }
  return (
    <button type="button" className={className} onClick={onClick} disabled={disabled} data-testid={testId}>
      {body}
    </button>
  );
}

// The row of actions under an answer: copy, regenerate, and the "more" menu with the report.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { translate } from '../i18n/index';

export const COPIED_MS = 1_200;

export type ReplyActionsProps = {
  copyText: string;
  onRegenerate?: () => void;
  onReport: () => void;
  writeClipboard?: (text: string) => Promise<void>;
  // Entries of other parts in the "more" menu (saving the reply as a file); `markFailed` marks
  // the button when one of them failed.
  moreItems?: (menu: { markFailed: () => void; close: () => void }) => ReactNode;
};

const pageClipboard = (text: string) => globalThis.navigator.clipboard.writeText(text);

export function ReplyActions({
  copyText,
  onRegenerate,
  onReport,
  writeClipboard = pageClipboard,
  moreItems,
}: ReplyActionsProps) {
  const [copied, setCopied] = useState(false);
  const [moreFailed, setMoreFailed] = useState(false);
  const failedId = useId();
  const [menuOpen, setMenuOpen] = useState(false);
  const moreRef = useRef<HTMLButtonElement>(null);
  const firstItem = useRef<HTMLButtonElement>(null);
  const text = copyText.trim();

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  useEffect(() => {
    if (menuOpen) firstItem.current?.focus();
  }, [menuOpen]);

  const copy = async () => {
    try {
      await writeClipboard(text);
      setCopied(true);
    } catch {
      // A clipboard that refuses leaves the button as it was.
    }
  };

  const closeMenu = (returnFocus: boolean) => {
    setMenuOpen(false);
    if (returnFocus) moreRef.current?.focus();
  };

  return (
    <div className="reply-actions">
      {text && (
        <button
          type="button"
          className={copied ? 'reply-action icon-btn done' : 'reply-action icon-btn'}
          aria-label={copied ? translate('reply.copied') : translate('reply.copy')}
          onClick={() => void copy()}
        >
          {copied ? translate('reply.copied') : translate('reply.copy')}
        </button>
      )}
      {onRegenerate && (
        <button
          type="button"
          className="reply-action icon-btn"
          aria-label={translate('reply.regenerate')}
          onClick={onRegenerate}
        >
          {translate('reply.regenerate')}
        </button>
      )}
      <span className="anchored">
        <button
          ref={moreRef}
          type="button"
          className={moreFailed ? 'reply-action icon-btn failed' : 'reply-action icon-btn'}
          aria-label={translate('reply.more.a11y')}
          aria-describedby={moreFailed ? failedId : undefined}
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => setMenuOpen((open) => !open)}
        >
          …
        </button>
        {moreFailed && (
          <span id={failedId} className="visually-hidden" role="alert">
            {translate('export.failed')}
          </span>
        )}
        {menuOpen && (
          <div
            role="menu"
            aria-label={translate('reply.more.a11y')}
            className="anchored-menu below-end"
            onKeyDown={(event) => {
              if (event.key === 'Escape') closeMenu(true);
              if (event.key === 'Tab') closeMenu(false);
            }}
          >
            {moreItems?.({ markFailed: () => setMoreFailed(true), close: () => closeMenu(true) })}
            <button
              ref={firstItem}
              type="button"
              role="menuitem"
              className="anchored-item"
              onClick={() => {
                closeMenu(false);
                onReport();
              }}
            >
              {translate('report.action')}
            </button>
          </div>
        )}
      </span>
    </div>
  );
}

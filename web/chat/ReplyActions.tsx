// The row of actions under an answer, each only when it applies: copy, share, read aloud,
// regenerate, and the "more" menu with the problem report.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { translate } from '../i18n/index';
import { trimBlankEdges } from './reply_text';
import { followPointer, useDismissOutside } from '../widgets/AnchoredMenu';
import { useMenuFit } from '../widgets/use_menu_fit';

export const COPIED_MS = 1_200;

export type ReplyActionsProps = {
  copyText: string;
  onRegenerate?: () => void;
  onReport: () => void;
  // Reading aloud belongs to the voice unit; without it the button is not drawn.
  speaking?: boolean;
  onSpeak?: () => void;
  writeClipboard?: (text: string) => Promise<void>;
  share?: ((text: string) => Promise<void>) | null;
  // Entries of other parts in the "more" menu (saving the reply as a file); `markFailed` marks
  // the button when one of them failed.
  moreItems?: (menu: { markFailed: () => void; close: () => void }) => ReactNode;
};

const pageClipboard = (text: string) => globalThis.navigator.clipboard.writeText(text);

// The platform's share sheet, when it has one.
function pageShare(): ((text: string) => Promise<void>) | null {
  const navigator = globalThis.navigator as Navigator | undefined;
  if (typeof navigator?.share !== 'function') return null;
  return (text) => navigator.share({ text });
}

export function ReplyActions({
  copyText,
  onRegenerate,
  onReport,
  speaking = false,
  onSpeak,
  writeClipboard = pageClipboard,
  share = pageShare(),
  moreItems,
}: ReplyActionsProps) {
  const [copied, setCopied] = useState(false);
  const [moreFailed, setMoreFailed] = useState(false);
  const failedId = useId();
  const [menuOpen, setMenuOpen] = useState(false);
  const moreRef = useRef<HTMLButtonElement>(null);
  const firstItem = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const frame = useRef<HTMLSpanElement>(null);
  useMenuFit(menuOpen, moreRef, menu, 'below-end');
  // A press outside (or a window resize) closes it, as any anchored menu.
  useDismissOutside(
    menuOpen,
    () => frame.current,
    () => setMenuOpen(false),
  );
  const text = trimBlankEdges(copyText);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    try {
      await writeClipboard(text);
      setCopied(true);
    } catch {
      // A clipboard that refuses leaves the button as it was.
    }
  };

  useEffect(() => {
    if (menuOpen) firstItem.current?.focus();
  }, [menuOpen]);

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
      {text && share && (
        <button
          type="button"
          className="reply-action icon-btn"
          aria-label={translate('reply.share.a11y')}
          // A closed share sheet rejects; nothing is to be done about it.
          onClick={() => void share(text).catch(() => undefined)}
        >
          {translate('reply.share.a11y')}
        </button>
      )}
      {onSpeak && (
        <button
          type="button"
          className="reply-action icon-btn"
          aria-pressed={speaking}
          aria-label={translate(speaking ? 'reply.speakStop' : 'reply.speak')}
          onClick={onSpeak}
        >
          {translate(speaking ? 'reply.speakStop' : 'reply.speak')}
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
      <span className="anchored" ref={frame}>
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
            ref={menu}
            role="menu"
            aria-label={translate('reply.more.a11y')}
            className="anchored-menu below-end"
            onPointerMove={followPointer}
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

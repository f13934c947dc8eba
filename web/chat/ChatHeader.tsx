// The chat header: the rail toggle of narrow windows, the title bar (mode mark, title, which
// "Rename" turns into a field), the reveal toggle of Kloak Chat, the bookmark button and the
// conversation menu.
import { useLayoutEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import { AnchoredMenu, type AnchoredMenuItem } from '../widgets/AnchoredMenu';
import type { ChatKind } from './chat_records';
import type { ConversationMode } from './record';
import { Tooltip } from '../widgets/Tooltip';

export const TITLE_FIELD_MAX = 72;

export type ChatHeaderProps = {
  mode: ConversationMode;
  title: string | undefined;
  chatKind: ChatKind;
  hasMessages: boolean;
  kept: boolean;
  favourite: boolean;
  revealed: boolean;
  // Export waits for the screen's start.
  ready: boolean;
  railOpen: boolean;
  onToggleRail: () => void;
  onToggleReveal: () => void;
  onRename: (title: string) => void;
  onKeepOrFavourite: () => void;
  onExportPdf: () => void;
  // The features' entries, after the header's own.
  contributed?: readonly AnchoredMenuItem[];
  onClear: () => void;
  onMenuOpenChange?: (open: boolean) => void;
};

function ModeMark({ kloak }: { kloak: boolean }) {
  return kloak ? (
    <svg className="icon" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="2">
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6z" />
    </svg>
  ) : (
    <svg className="icon" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="2">
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.7 3.8 5.7 3.8 9s-1.3 6.3-3.8 9c-2.5-2.7-3.8-5.7-3.8-9S9.5 5.7 12 3z" />
    </svg>
  );
}

function BookmarkMark({ filled }: { filled: boolean }) {
  return (
    <svg
      className="icon"
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill={filled ? 'currentColor' : 'none'}
      stroke="currentColor"
      strokeWidth="2"
    >
      <path d="M6 3h12v18l-6-4-6 4z" />
    </svg>
  );
}

// The title shown when the chat has none of its own.
function fallbackTitle(mode: ConversationMode, kind: ChatKind): string {
  if (kind === 'deep_review') return translate('chats.mode.file');
  return translate(mode === 'protected' ? 'chats.mode.kloak' : 'chats.mode.direct');
}

// The keep or favourite action of the bookmark button and the menu.
function keepLabel(kloak: boolean, kept: boolean, favourite: boolean): string {
  if (kloak && !kept) return translate('chats.keep.confirm');
  return translate(favourite ? 'bookmark.unfavorite' : 'bookmark.favorite');
}

// The title being renamed: it opens holding the title shown, all of it selected, so typing
// replaces it. A chat shown under its mode's name keeps none of its own unless one is typed.
function TitleField({
  title,
  shown,
  onDone,
}: {
  title: string | undefined;
  shown: string;
  onDone: (title: string | undefined) => void;
}) {
  const [value, setValue] = useState(title || shown);
  const field = useRef<HTMLInputElement>(null);
  // Enter and leaving the field both commit; the first of them ends the edit.
  const [done, setDone] = useState(false);
  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const finish = (next: string | undefined) => {
    if (done) return;
    setDone(true);
    onDone(next !== undefined && !title && next.trim() === shown ? undefined : next);
  };
  return (
    <input
      ref={field}
      className="header-title-input"
      aria-label={translate('chat.menu.rename')}
      value={value}
      maxLength={TITLE_FIELD_MAX}
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => finish(value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          finish(value);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          event.stopPropagation();
          finish(undefined);
        }
      }}
    />
  );
}

export function ChatHeader(props: ChatHeaderProps) {
  const { mode, title, chatKind, hasMessages, kept, favourite, revealed } = props;
  const kloak = mode === 'protected';
  const [renaming, setRenaming] = useState(false);
  const shownTitle = title || fallbackTitle(mode, chatKind);
  const keep = keepLabel(kloak, kept, favourite);

  const items: AnchoredMenuItem[] = [
    { label: translate('chat.menu.rename'), onSelect: () => setRenaming(true) },
    { label: keep, onSelect: props.onKeepOrFavourite },
    {
      label: translate('chat.menu.exportPdf'),
      hint: translate('chat.menu.exportPdfHint'),
      disabled: !props.ready,
      onSelect: props.onExportPdf,
    },
    ...(props.contributed ?? []),
    { kind: 'separator' },
    { label: translate('chat.clear.menu'), danger: true, onSelect: props.onClear },
  ];

  return (
    <header className="header">
      <button
        type="button"
        className="header-rail-toggle icon-btn"
        aria-label={translate('chats.rail.a11y')}
        aria-controls="chat-rail"
        aria-expanded={props.railOpen}
        onClick={props.onToggleRail}
      >
        ≡
      </button>
      <h1 className="header-title">
        <ModeMark kloak={kloak} />
        {renaming ? (
          <TitleField
            title={title}
            shown={shownTitle}
            onDone={(next) => {
              setRenaming(false);
              if (next !== undefined) props.onRename(next);
            }}
          />
        ) : (
          <span className="header-title-text" title={shownTitle}>
            {shownTitle}
          </span>
        )}
      </h1>
      <div className="header-actions">
        {kloak && (
          <button
            type="button"
            className="icon-btn header-reveal"
            aria-pressed={revealed}
            onClick={props.onToggleReveal}
          >
            {translate(revealed ? 'privacy.reveal.shown' : 'privacy.reveal.hidden')}
          </button>
        )}
        {hasMessages && (
          <Tooltip text={keep}>
            {(tip) => (
              <button
                type="button"
                className="icon-btn header-bookmark"
                aria-label={keep}
                {...tip}
                aria-pressed={kloak && !kept ? undefined : favourite}
                onClick={props.onKeepOrFavourite}
              >
                <BookmarkMark filled={favourite} />
              </button>
            )}
          </Tooltip>
        )}
        {hasMessages && (
          <AnchoredMenu
            label={translate('chat.menu.a11y')}
            trigger={{ content: '⋯', className: 'icon-btn header-menu' }}
            items={items}
            onOpenChange={props.onMenuOpenChange}
          />
        )}
      </div>
    </header>
  );
}

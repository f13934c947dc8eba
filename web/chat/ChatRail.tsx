// The rail: "New chat", the open chat that is not kept yet, and the kept chats in date groups.
import { useEffect, useRef } from 'react';
import { formatDateTime, getFormatLocale, translate } from '../i18n/index';
import type { ChatMeta } from './chat_records';
import {
  groupRows,
  metaLineOf,
  monthGroupLabel,
  railGroupKey,
  visibleRows,
  type MetaLine,
  type RailGroup,
} from './chat_list';

export type ChatRailProps = {
  chats: readonly ChatMeta[];
  openId: string | undefined;
  // The open chat when it is not kept: shown on top as "This chat".
  unkeptTitle: string | undefined;
  now: Date;
  onNewChat: () => void;
  onOpen: (id: string) => void;
  // Narrow windows: the rail lies over the pane while open; Escape closes it.
  open?: boolean;
  onClose?: () => void;
};

function groupLabel(group: RailGroup): string {
  switch (group.kind) {
    case 'today':
      return translate('chats.group.today');
    case 'yesterday':
      return translate('chats.group.yesterday');
    case 'previous_7_days':
      return translate('chats.group.previous7Days');
    case 'earlier_this_month':
      return translate('chats.group.earlierThisMonth');
    case 'month':
      return monthGroupLabel(group, getFormatLocale());
  }
}

export function metaLineText(line: MetaLine): string {
  const label = translate(
    line.label === 'file'
      ? 'chats.mode.file'
      : line.label.startsWith('kloak')
        ? 'chats.mode.kloak'
        : 'chats.mode.direct',
  );
  const head = line.project ? `${label} · ${line.project}` : label;
  return `${head} · ${formatDateTime(new Date(line.at).toISOString())}`;
}

const metaText = (meta: ChatMeta) => metaLineText(metaLineOf(meta));

export function ChatRail({ chats, openId, unkeptTitle, now, onNewChat, onOpen, open, onClose }: ChatRailProps) {
  const newChat = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (open) newChat.current?.focus();
  }, [open]);
  const rows = visibleRows(chats, 'all', '', metaText);
  const groups = groupRows(rows, now);
  return (
    <aside
      id="chat-rail"
      className={open ? 'rail open' : 'rail'}
      aria-label={translate('rail.a11y')}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) onClose?.();
      }}
    >
      <div className="rail-head">
        <button ref={newChat} type="button" className="rail-new" onClick={onNewChat}>
          <span className="rail-label">{translate('chat.newChat')}</span>
        </button>
      </div>
      <nav className="rail-scroll">
        {unkeptTitle !== undefined && (
          <section className="rail-group" aria-label={translate('chats.thisChat')}>
            <ul className="rail-list">
              <li className="rail-item active">
                <button type="button" className="rail-link" aria-current="true">
                  <span className="rail-item-title">{unkeptTitle || translate('chats.thisChat')}</span>
                </button>
              </li>
            </ul>
          </section>
        )}
        {groups.length === 0 && unkeptTitle === undefined && (
          <div className="rail-empty">
            <p>{translate('chats.empty.all')}</p>
            <p className="muted">{translate('chats.empty.allHint')}</p>
          </div>
        )}
        {groups.map(({ group, rows: groupRowsOf }) => {
          const label = groupLabel(group);
          const headingId = `rail-group-${railGroupKey(group)}`;
          return (
            <section key={railGroupKey(group)} className="rail-group" aria-labelledby={headingId}>
              <h2 id={headingId} className="rail-group-title">
                {label}
              </h2>
              <ul className="rail-list">
                {groupRowsOf.map((meta) => {
                  const active = meta.id === openId;
                  return (
                    <li key={meta.id} className={`rail-item${active ? ' active' : ''}${meta.unread ? ' unread' : ''}`}>
                      <button
                        type="button"
                        className="rail-link"
                        aria-current={active ? 'true' : undefined}
                        onClick={() => onOpen(meta.id)}
                      >
                        <span className="rail-item-title">{meta.title}</span>
                        <span className="rail-item-meta">{metaText(meta)}</span>
                      </button>
                    </li>
                  );
                })}
              </ul>
            </section>
          );
        })}
      </nav>
    </aside>
  );
}

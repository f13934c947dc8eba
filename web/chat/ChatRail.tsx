// The rail: "New chat", the filter and search, the projects, the open chat that is not kept
// yet, the kept chats in date groups, and under "Files" the review results and the pictures.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { formatDateTime, getFormatLocale, translate } from '../i18n/index';
import type { ChatMeta } from './chat_records';
import {
  groupRows,
  metaLineOf,
  monthGroupLabel,
  orderProjects,
  railGroupKey,
  sectionItems,
  visibleRows,
  type ChatFilter,
  type MetaLine,
  type RailGroup,
} from './chat_list';
import { PictureGrid, PictureViewer, type PictureSource } from './PictureShelf';
import type { PictureEntry } from './picture_store';
import {
  DeleteChatsDialog,
  DeleteProjectDialog,
  InstructionsDialog,
  MoveToProjectDialog,
  NewProjectDialog,
  ProjectScreen,
  RenameProjectDialog,
  type NewProjectFields,
} from './ProjectDialogs';
import type { ProjectPatch, ProjectRecord } from './projects';
import type { ConversationMode } from './record';

// What the rail asks of the screen; each reports whether it worked.
export type RailActions = {
  createProject: (fields: NewProjectFields) => Promise<ProjectRecord | 'failed'>;
  updateProject: (id: string, patch: ProjectPatch) => Promise<ProjectRecord | null>;
  deleteProject: (id: string, withChats: boolean) => Promise<boolean>;
  moveChats: (ids: readonly string[], projectId: string | null) => Promise<boolean>;
  newChatInProject: (id: string) => Promise<boolean>;
  pictureThumb: PictureSource;
  picture: PictureSource;
  removePicture: (name: string) => Promise<boolean>;
  deleteChats: (ids: readonly string[]) => Promise<void>;
};

export type ChatRailProps = {
  chats: readonly ChatMeta[];
  openId: string | undefined;
  // The open chat when it is not kept: shown on top as "This chat".
  unkeptTitle: string | undefined;
  now: Date;
  onNewChat: () => void;
  onOpen: (id: string) => void;
  mode?: ConversationMode;
  // Without projects and pictures (no stores) the rail draws neither.
  projects?: readonly ProjectRecord[];
  members?: Readonly<Record<string, string>>;
  pictures?: readonly PictureEntry[];
  activeProject?: string;
  actions?: RailActions;
  // Narrow windows: the rail lies over the pane while open; Escape closes it.
  open?: boolean;
  onClose?: () => void;
  // Drawn between the filter and the list: the app root's rows, such as locked synced chats.
  aboveList?: ReactNode;
  // Wide windows: the rail drawn narrow, its list hidden.
  collapsed?: boolean;
  // Entry buttons of other views (reminders), drawn under the filter.
  entries?: ReactNode;
  // Raised (counted up) by the menu's "Delete Chat…": asks to delete the open chat.
  deleteRequest?: number;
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

function labelText(label: MetaLine['label']): string {
  switch (label) {
    case 'file':
      return translate('chats.mode.file');
    case 'kloak':
      return translate('chats.mode.kloak');
    case 'direct':
      return translate('chats.mode.direct');
    case 'chatgpt':
      return 'ChatGPT';
    case 'claude':
      return 'Claude';
    case 'kloak_chatgpt':
      return `${translate('chats.mode.kloak')} · ChatGPT`;
    case 'kloak_claude':
      return `${translate('chats.mode.kloak')} · Claude`;
  }
}

export function metaLineText(line: MetaLine): string {
  const label = labelText(line.label);
  const head = line.project ? `${label} · ${line.project}` : label;
  return `${head} · ${formatDateTime(new Date(line.at).toISOString())}`;
}

const FILTERS: { filter: ChatFilter; key: string }[] = [
  { filter: 'all', key: 'chats.filter.all' },
  { filter: 'open', key: 'chats.mode.direct' },
  { filter: 'protected', key: 'chats.mode.kloak' },
  { filter: 'deep', key: 'chats.filter.files' },
];

function emptyTexts(filter: ChatFilter, query: string, anyChats: boolean): string[] {
  if (query.trim()) return [translate(filter === 'deep' ? 'chats.empty.searchFiles' : 'chats.empty.search')];
  switch (filter) {
    case 'open':
      return [translate('chats.empty.direct')];
    case 'protected':
      return [translate('chats.empty.kloak'), translate('chats.empty.kloakHint')];
    case 'deep':
      return [];
    default:
      return anyChats ? [] : [translate('chats.empty.all'), translate('chats.empty.allHint')];
  }
}

type RailDialog =
  | { kind: 'new-project'; moving?: string; failed?: boolean }
  | { kind: 'project'; id: string }
  | { kind: 'rename'; id: string }
  | { kind: 'instructions'; id: string }
  | { kind: 'delete-project'; id: string }
  | { kind: 'move'; chatId: string }
  | { kind: 'picture'; name: string }
  | { kind: 'delete-chats'; ids: readonly string[] };

type RowMenu = { id: string; x: number; y: number };

export function ChatRail({
  chats,
  openId,
  unkeptTitle,
  now,
  onNewChat,
  onOpen,
  mode = 'open_research',
  projects,
  members = {},
  pictures,
  activeProject,
  actions,
  open,
  onClose,
  aboveList,
  collapsed = false,
  entries,
  deleteRequest = 0,
}: ChatRailProps) {
  const newChat = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (open) newChat.current?.focus();
  }, [open]);
  const [filter, setFilter] = useState<ChatFilter>('all');
  const [query, setQuery] = useState('');
  const [projectsExpanded, setProjectsExpanded] = useState(false);
  const [dialog, setDialog] = useState<RailDialog | undefined>(undefined);
  const [menu, setMenu] = useState<RowMenu | undefined>(undefined);

  // Only a raise after mounting asks; the count a screen starts with does not.
  const seenRequest = useRef(deleteRequest);
  useEffect(() => {
    if (deleteRequest === seenRequest.current) return;
    seenRequest.current = deleteRequest;
    const pending = openId && chats.some((c) => c.id === openId) ? [openId] : [];
    if (pending.length > 0) setDialog({ kind: 'delete-chats', ids: pending });
  }, [deleteRequest, openId, chats]);

  const projectById = new Map((projects ?? []).map((p) => [p.id, p]));
  const projectOfChat = (chatId: string) => projectById.get(members[chatId] ?? '');
  const metaText = (meta: ChatMeta) => metaLineText(metaLineOf(meta, projectOfChat(meta.id)));
  const rows = visibleRows(chats, filter, query, metaText);
  const groups = groupRows(rows, now);
  const titleOfChat = (id: string | undefined) => chats.find((c) => c.id === id)?.title;
  const close = () => setDialog(undefined);

  const onRailKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    if (menu) setMenu(undefined);
    else if (query) setQuery('');
    else return;
    event.stopPropagation();
  };

  const ordered = projects ? orderProjects(projects, chats, (id) => members[id] ?? null) : [];
  const section = sectionItems(ordered, projectsExpanded, activeProject);

  const shownPictures =
    pictures && query.trim()
      ? pictures.filter((p) =>
          (titleOfChat(p.chatId) ?? translate('files.picture'))
            .toLocaleLowerCase()
            .includes(query.trim().toLocaleLowerCase()),
        )
      : (pictures ?? []);

  const menuChat = menu && chats.find((c) => c.id === menu.id);

  return (
    <aside
      id="chat-rail"
      className={`rail${open ? ' open' : ''}${collapsed ? ' collapsed' : ''}`}
      aria-label={translate('chats.rail.a11y')}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) {
          onClose?.();
          return;
        }
        onRailKey(event);
      }}
    >
      <div className="rail-head">
        <button ref={newChat} type="button" className="rail-new" onClick={onNewChat}>
          <span className="rail-label">{translate('chat.newChat')}</span>
        </button>
      </div>
      <div className="rail-search">
        <input
          className="rail-search-input"
          type="search"
          aria-label={translate('chats.search')}
          placeholder={translate('chats.search')}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
      </div>
      <div className="rail-filter">
        <div className="seg" role="radiogroup" aria-label={translate('chats.rail.a11y')}>
          {FILTERS.map(({ filter: choice, key }) => (
            <button
              key={choice}
              type="button"
              role="radio"
              aria-checked={filter === choice}
              className={`seg-item${filter === choice ? ' on' : ''}`}
              onClick={() => setFilter(choice)}
            >
              {translate(key)}
            </button>
          ))}
        </div>
      </div>
      {aboveList}
      {entries && <div className="rail-entries">{entries}</div>}
      <nav className="rail-scroll">
        {projects && actions && (
          <section className="rail-group" aria-labelledby="rail-projects-title">
            <h2 id="rail-projects-title" className="rail-group-title">
              {translate('projects.section')}
            </h2>
            <ul className="project-list">
              {section.shown.map((project) => (
                <li key={project.id} className={`project-item${project.id === activeProject ? ' active' : ''}`}>
                  <button
                    type="button"
                    className="project-link"
                    aria-current={project.id === activeProject ? 'true' : undefined}
                    onClick={() => setDialog({ kind: 'project', id: project.id })}
                  >
                    <span className="project-name">{project.name}</span>
                  </button>
                </li>
              ))}
            </ul>
            {(section.hidden > 0 || projectsExpanded) && ordered.length > 5 && (
              <button type="button" className="rail-more" onClick={() => setProjectsExpanded(!projectsExpanded)}>
                {projectsExpanded
                  ? translate('chats.showLess')
                  : translate('chats.showMore', { count: section.hidden })}
              </button>
            )}
            <button type="button" className="rail-more" onClick={() => setDialog({ kind: 'new-project' })}>
              {translate('projects.new')}
            </button>
          </section>
        )}
        {unkeptTitle !== undefined && filter === 'all' && (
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
        {groups.length === 0 && (unkeptTitle === undefined || filter !== 'all') && (
          <div className="rail-empty">
            {emptyTexts(filter, query, chats.length > 0).map((text, i) => (
              <p key={text} className={i > 0 ? 'muted' : undefined}>
                {text}
              </p>
            ))}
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
                        onContextMenu={(event) => {
                          if (!actions) return;
                          event.preventDefault();
                          setMenu({ id: meta.id, x: event.clientX, y: event.clientY });
                        }}
                      >
                        <span className="rail-item-title">{meta.title}</span>
                        <span className="rail-item-meta">{metaText(meta)}</span>
                      </button>
                      {actions && projects && meta.kind === 'chat' && (
                        <div className="rail-item-actions">
                          <button
                            type="button"
                            className="icon-btn"
                            aria-label={translate('projects.move')}
                            title={translate('projects.move')}
                            onClick={() => setDialog({ kind: 'move', chatId: meta.id })}
                          >
                            …
                          </button>
                        </div>
                      )}
                    </li>
                  );
                })}
              </ul>
            </section>
          );
        })}
        {filter === 'deep' && pictures && actions && (
          <PictureGrid
            pictures={shownPictures}
            titleOf={(entry) => titleOfChat(entry.chatId)}
            thumb={actions.pictureThumb}
            onOpen={(entry) => setDialog({ kind: 'picture', name: entry.name })}
          />
        )}
      </nav>
      {menu && menuChat && (
        <div
          className="anchored-menu rail-context"
          role="menu"
          style={{ left: menu.x, top: menu.y }}
          onKeyDown={(event) => {
            if (event.key === 'Escape') setMenu(undefined);
          }}
        >
          <button
            type="button"
            role="menuitem"
            className="anchored-item"
            autoFocus
            onClick={() => {
              setMenu(undefined);
              onOpen(menuChat.id);
            }}
          >
            {translate('bookmark.menu.open')}
          </button>
          {menuChat.kind === 'chat' && (
            <button
              type="button"
              role="menuitem"
              className="anchored-item"
              onClick={() => {
                setMenu(undefined);
                setDialog({ kind: 'move', chatId: menuChat.id });
              }}
            >
              {translate('projects.move')}
            </button>
          )}
        </div>
      )}
      {dialog && actions && (
        <RailDialogFor
          dialog={dialog}
          setDialog={setDialog}
          close={close}
          chats={chats}
          members={members}
          projectById={projectById}
          pictures={pictures ?? []}
          mode={mode}
          actions={actions}
          onOpen={onOpen}
          openId={openId}
        />
      )}
    </aside>
  );
}

function RailDialogFor({
  dialog,
  setDialog,
  close,
  chats,
  members,
  projectById,
  pictures,
  mode,
  actions,
  onOpen,
  openId,
}: {
  dialog: RailDialog;
  setDialog: (next: RailDialog | undefined) => void;
  close: () => void;
  chats: readonly ChatMeta[];
  members: Readonly<Record<string, string>>;
  projectById: ReadonlyMap<string, ProjectRecord>;
  pictures: readonly PictureEntry[];
  mode: ConversationMode;
  actions: RailActions;
  onOpen: (id: string) => void;
  openId: string | undefined;
}) {
  const chatsOf = (id: string) => chats.filter((c) => members[c.id] === id);
  switch (dialog.kind) {
    case 'new-project': {
      const moving = dialog.moving ? chats.find((c) => c.id === dialog.moving) : undefined;
      return (
        <NewProjectDialog
          mode={moving?.conversationMode ?? mode}
          failed={dialog.failed}
          onCancel={close}
          onCreate={async (fields) => {
            const made = await actions.createProject(fields);
            if (made === 'failed') {
              setDialog({ ...dialog, failed: true });
              return;
            }
            if (moving) await actions.moveChats([moving.id], made.id);
            setDialog(moving ? undefined : { kind: 'project', id: made.id });
          }}
        />
      );
    }
    case 'project': {
      const project = projectById.get(dialog.id);
      if (!project) return null;
      return (
        <ProjectScreen
          project={project}
          chats={chatsOf(project.id)}
          actions={{
            onNewChat: () => {
              close();
              void actions.newChatInProject(project.id);
            },
            onOpenChat: (id) => {
              close();
              onOpen(id);
            },
            onRename: () => setDialog({ kind: 'rename', id: project.id }),
            onInstructions: () => setDialog({ kind: 'instructions', id: project.id }),
            onMemory: (memory) => void actions.updateProject(project.id, { memory }),
            onDelete: () => setDialog({ kind: 'delete-project', id: project.id }),
            onClose: close,
          }}
        />
      );
    }
    case 'rename': {
      const project = projectById.get(dialog.id);
      if (!project) return null;
      return (
        <RenameProjectDialog
          project={project}
          onCancel={() => setDialog({ kind: 'project', id: project.id })}
          onRename={async (name) => {
            await actions.updateProject(project.id, { name });
            setDialog({ kind: 'project', id: project.id });
          }}
        />
      );
    }
    case 'instructions': {
      const project = projectById.get(dialog.id);
      if (!project) return null;
      return (
        <InstructionsDialog
          project={project}
          onCancel={() => setDialog({ kind: 'project', id: project.id })}
          onSave={async (instructions) => {
            await actions.updateProject(project.id, { instructions });
            setDialog({ kind: 'project', id: project.id });
          }}
        />
      );
    }
    case 'delete-project': {
      const project = projectById.get(dialog.id);
      if (!project) return null;
      return (
        <DeleteProjectDialog
          project={project}
          count={chatsOf(project.id).length}
          onCancel={() => setDialog({ kind: 'project', id: project.id })}
          onDelete={async (withChats) => {
            close();
            await actions.deleteProject(project.id, withChats);
          }}
        />
      );
    }
    case 'move': {
      const chat = chats.find((c) => c.id === dialog.chatId);
      if (!chat) return null;
      return (
        <MoveToProjectDialog
          mode={chat.conversationMode}
          current={members[chat.id]}
          projects={[...projectById.values()]}
          onCancel={close}
          onNewProject={() => setDialog({ kind: 'new-project', moving: chat.id })}
          onMove={async (projectId) => {
            close();
            await actions.moveChats([chat.id], projectId);
          }}
        />
      );
    }
    case 'delete-chats':
      return (
        <DeleteChatsDialog
          count={dialog.ids.length}
          includesOpen={openId !== undefined && dialog.ids.includes(openId)}
          onCancel={close}
          onDelete={async () => {
            close();
            await actions.deleteChats(dialog.ids);
          }}
        />
      );
    case 'picture': {
      const entry = pictures.find((p) => p.name === dialog.name);
      if (!entry) return null;
      const chat = entry.chatId ? chats.find((c) => c.id === entry.chatId) : undefined;
      return (
        <PictureViewer
          entry={entry}
          title={chat?.title}
          load={actions.picture}
          onClose={close}
          onShowChat={
            chat
              ? () => {
                  close();
                  onOpen(chat.id);
                }
              : undefined
          }
          onDelete={async () => {
            close();
            await actions.removePicture(entry.name);
          }}
        />
      );
    }
  }
}

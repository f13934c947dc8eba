// The rail: "New chat", the filter and search, the projects, the open chat that is not kept
// yet, the kept chats in date groups, and under "Files" the review results and the pictures.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { formatDateTimeAt, getFormatLocale, translate, useLanguageRevision } from '../i18n/index';
import type { ChatMeta } from './chat_records';
import {
  escapeStep,
  groupRows,
  metaLineOf,
  monthGroupLabel,
  orderProjects,
  prepareRailSearch,
  railGroupKey,
  rangeSelection,
  sectionItems,
  railSearchList,
  toggleSelection,
  visibleRows,
  type ChatFilter,
  type MetaLine,
  type RailGroup,
} from './chat_list';
import {
  AnchoredMenu,
  MenuList,
  useDismissOutside,
  useOpenChange,
  type AnchoredMenuItem,
} from '../widgets/AnchoredMenu';
import { timeSlices } from '../lib/next_task';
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
import { Presence } from '../widgets/Presence';
import { Tooltip } from '../widgets/Tooltip';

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
  // Saves a picture into Downloads; without it the viewer offers no Save.
  savePicture?: (dataUrl: string, fileName: 'orvane.jpg' | 'orvane.png') => Promise<string | null>;
  deleteChats: (ids: readonly string[]) => Promise<void>;
};

export type ChatRailProps = {
  chats: readonly ChatMeta[];
  // The chats are still being read: the list says nothing of them yet.
  loading?: boolean;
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
  // Raised (counted up) by the menu's "Delete Chat…": asks to delete the selection, or the
  // open chat when none is selected.
  deleteRequest?: number;
  // The profile menu at the foot of the rail; an entry the app does not offer is left out.
  profile?: RailProfileActions;
  // Told when the context or profile menu opens and closes.
  onMenuOpenChange?: (open: boolean) => void;
};

export type RailProfileActions = {
  settings: () => void;
  howPrivacy?: () => void;
  contactSupport?: () => void;
  logOff?: () => void;
};

function profileItems(profile: RailProfileActions): AnchoredMenuItem[] {
  const items: AnchoredMenuItem[] = [{ label: translate('settings.title'), onSelect: profile.settings }];
  if (profile.howPrivacy) items.push({ label: translate('settings.howPrivacy'), onSelect: profile.howPrivacy });
  if (profile.contactSupport) items.push({ label: translate('settings.contact'), onSelect: profile.contactSupport });
  if (profile.logOff)
    items.push(
      { kind: 'separator' },
      { label: translate('web.logOff.confirm'), danger: true, onSelect: profile.logOff },
    );
  return items;
}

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
  return `${head} · ${formatDateTimeAt(line.at)}`;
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
  | { kind: 'new-project'; moving?: readonly string[]; failed?: boolean }
  | { kind: 'project'; id: string }
  | { kind: 'rename'; id: string }
  | { kind: 'instructions'; id: string }
  | { kind: 'delete-project'; id: string }
  | { kind: 'move'; chatIds: readonly string[] }
  | { kind: 'picture'; name: string }
  | { kind: 'delete-chats'; ids: readonly string[] };

// The context menu: the rows it acts on and where it opened.
type RowMenu = { ids: readonly string[]; x: number; y: number };

// The row buttons of the list in shown order, for the arrow keys.
const rowButtons = (list: HTMLElement | null) => [
  ...(list?.querySelectorAll<HTMLButtonElement>('button.rail-link[data-chat]') ?? []),
];

// A default that stays the same object, so that what is made from the members is kept.
const NO_MEMBERS: Readonly<Record<string, string>> = {};

export function ChatRail({
  chats,
  loading = false,
  openId,
  unkeptTitle,
  now,
  onNewChat,
  onOpen,
  mode = 'open_research',
  projects,
  members = NO_MEMBERS,
  pictures,
  activeProject,
  actions,
  open,
  onClose,
  aboveList,
  collapsed = false,
  entries,
  deleteRequest = 0,
  profile,
  onMenuOpenChange,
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
  // The selection (rows that are still listed) and the row a Shift-click ranges from.
  const [chosen, setChosen] = useState<readonly string[]>([]);
  const [anchor, setAnchor] = useState<string | undefined>(undefined);
  const listedIds = useMemo(() => new Set(chats.map((c) => c.id)), [chats]);
  const selected = chosen.filter((id) => listedIds.has(id));
  const list = useRef<HTMLElement>(null);
  const menuFrame = useRef<HTMLDivElement>(null);
  useDismissOutside(
    menu !== undefined,
    () => menuFrame.current,
    () => setMenu(undefined),
  );
  useOpenChange(menu !== undefined, onMenuOpenChange);

  // Delete asks about the selection, or else the open kept chat; nothing when neither exists.
  const askDelete = (ids: readonly string[]) => {
    const pending = ids.length > 0 ? ids : openId && chats.some((c) => c.id === openId) ? [openId] : [];
    if (pending.length > 0) setDialog({ kind: 'delete-chats', ids: pending });
  };
  // Only a raise after mounting asks; the count a screen starts with does not.
  const seenRequest = useRef(deleteRequest);
  const askFromMenu = useRef(askDelete);
  askFromMenu.current = () => askDelete(selected);
  useEffect(() => {
    if (deleteRequest === seenRequest.current) return;
    seenRequest.current = deleteRequest;
    askFromMenu.current([]);
  }, [deleteRequest]);

  const projectById = useMemo(() => new Map((projects ?? []).map((p) => [p.id, p])), [projects]);
  const metaText = useCallback(
    (meta: ChatMeta) => metaLineText(metaLineOf(meta, projectById.get(members[meta.id] ?? ''))),
    [projectById, members],
  );
  // Made again when the list changes, and when the texts' language does (the meta lines are in it).
  const language = useLanguageRevision();
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the language is read by metaLineText
  const searchList = useMemo(() => railSearchList(chats, metaText), [chats, metaText, language]);
  // Its search texts are made in slices while the user has not searched yet.
  useEffect(() => {
    let wanted = true;
    void prepareRailSearch(searchList, timeSlices(), () => wanted);
    return () => {
      wanted = false;
    };
  }, [searchList]);
  const rows = visibleRows(searchList, filter, query);
  const groups = groupRows(rows, now);
  const titleOfChat = (id: string | undefined) => chats.find((c) => c.id === id)?.title;
  const close = () => setDialog(undefined);

  const shownIds = groups.flatMap((g) => g.rows.map((r) => r.id));

  // Escape undoes one thing at a time; with nothing left to undo, the narrow rail closes.
  const onRailKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    const step = escapeStep({
      menuOpen: menu !== undefined,
      confirming: dialog?.kind === 'delete-chats',
      editing: false,
      selected,
      query,
    });
    if (step === 'close_menu') setMenu(undefined);
    else if (step === 'close_confirmation') setDialog(undefined);
    else if (step === 'clear_selection') setChosen([]);
    else if (step === 'clear_query') setQuery('');
    else if (open) onClose?.();
    else return;
    event.stopPropagation();
  };

  // The list's keys: arrows move between rows, Delete or Backspace asks to delete the selection
  // (or the open chat), Control- or Command-A selects every row shown.
  const onListKey = (event: KeyboardEvent<HTMLElement>) => {
    const target = event.target as HTMLElement;
    if (!target.matches('button.rail-link[data-chat]')) return;
    const rows = rowButtons(list.current);
    const at = rows.indexOf(target as HTMLButtonElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      rows[Math.min(rows.length - 1, Math.max(0, at + (event.key === 'ArrowDown' ? 1 : -1)))]?.focus();
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      askDelete(selected);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a') {
      setChosen(shownIds);
    } else return;
    event.preventDefault();
  };

  // A click opens the chat; Shift ranges from the anchor, Control or Command toggles one row.
  const onRowClick = (event: MouseEvent, id: string) => {
    // Only the main button opens or selects; the context menu has its own event.
    if (event.button !== 0) return;
    if (event.shiftKey) {
      setChosen(rangeSelection(shownIds, anchor, id));
      return;
    }
    setAnchor(id);
    if (event.ctrlKey || event.metaKey) {
      setChosen(toggleSelection(selected, id));
      return;
    }
    setChosen([]);
    onOpen(id);
  };

  const onRowMenu = (event: MouseEvent, id: string) => {
    if (!actions) return;
    event.preventDefault();
    const ids = selected.includes(id) && selected.length > 1 ? selected : [id];
    if (!selected.includes(id)) setChosen([]);
    // A menu opened from the keyboard has no pointer position: it opens at the row.
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    const fromKeys = event.clientX === 0 && event.clientY === 0;
    setMenu({ ids, x: fromKeys ? box.left + 16 : event.clientX, y: fromKeys ? box.bottom : event.clientY });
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

  const menuChats = menu ? chats.filter((c) => menu.ids.includes(c.id)) : [];
  const menuItems: AnchoredMenuItem[] = [];
  if (menuChats.length === 1)
    menuItems.push({ label: translate('bookmark.menu.open'), onSelect: () => onOpen(menuChats[0].id) });
  const movable = menuChats.filter((c) => c.kind === 'chat');
  if (projects && movable.length > 0 && movable.every((c) => c.conversationMode === movable[0].conversationMode))
    menuItems.push({
      label: translate('projects.move'),
      onSelect: () => setDialog({ kind: 'move', chatIds: movable.map((c) => c.id) }),
    });
  if (menuChats.length > 0)
    menuItems.push({
      label:
        menuChats.length === 1
          ? translate('bookmark.menu.delete')
          : translate('bookmark.menu.deleteMany', { count: menuChats.length }),
      danger: true,
      onSelect: () => askDelete(menuChats.map((c) => c.id)),
    });
  const pending = new Set(dialog?.kind === 'delete-chats' ? dialog.ids : []);
  // Looked up per row: a selection of every row would otherwise cost rows × selected.
  const selectedSet = new Set(selected);

  return (
    <aside
      id="chat-rail"
      className={`rail${open ? ' open' : ''}${collapsed ? ' collapsed' : ''}`}
      aria-label={translate('chats.rail.a11y')}
      onKeyDown={onRailKey}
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
      <nav className="rail-scroll" ref={list} onKeyDown={onListKey}>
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
        {groups.length === 0 && !loading && (unkeptTitle === undefined || filter !== 'all') && (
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
                  const marks = [
                    active && 'active',
                    meta.unread && 'unread',
                    selectedSet.has(meta.id) && 'selected',
                    pending.has(meta.id) && 'pending',
                  ].filter(Boolean);
                  return (
                    <li key={meta.id} className={['rail-item', ...marks].join(' ')}>
                      <button
                        type="button"
                        className="rail-link"
                        data-chat={meta.id}
                        aria-current={active ? 'true' : undefined}
                        aria-pressed={selected.length > 0 ? selectedSet.has(meta.id) : undefined}
                        onClick={(event) => onRowClick(event, meta.id)}
                        onContextMenu={(event) => onRowMenu(event, meta.id)}
                      >
                        <span className="rail-item-title">{meta.title}</span>
                        <span className="rail-item-meta">{metaText(meta)}</span>
                      </button>
                      {actions && projects && meta.kind === 'chat' && (
                        <div className="rail-item-actions">
                          <Tooltip text={translate('projects.move')}>
                            {(tip) => (
                              <button
                                type="button"
                                className="icon-btn"
                                aria-label={translate('projects.move')}
                                {...tip}
                                onClick={() => setDialog({ kind: 'move', chatIds: [meta.id] })}
                              >
                                …
                              </button>
                            )}
                          </Tooltip>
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
      {menu && menuItems.length > 0 && (
        <div ref={menuFrame}>
          <MenuList
            label={translate('chats.rail.a11y')}
            items={menuItems}
            className="anchored-menu rail-context"
            style={{ left: menu.x, top: menu.y }}
            onClose={(returnFocus) => {
              const ids = menu.ids;
              setMenu(undefined);
              if (returnFocus) list.current?.querySelector<HTMLElement>(`[data-chat="${ids[0]}"]`)?.focus();
            }}
          />
        </div>
      )}
      {profile && (
        <div className="rail-foot">
          <AnchoredMenu
            label={translate('account.title')}
            trigger={{
              className: 'rail-profile',
              content: (
                <>
                  <svg
                    className="icon"
                    viewBox="0 0 24 24"
                    aria-hidden="true"
                    fill="none"
                    stroke="currentColor"
                    strokeWidth="2"
                  >
                    <circle cx="12" cy="8" r="4" />
                    <path d="M4 21c1.5-4 4.5-6 8-6s6.5 2 8 6" />
                  </svg>
                  <span className="rail-label">{translate('account.title')}</span>
                </>
              ),
            }}
            items={profileItems(profile)}
            placement="above-start"
            onOpenChange={onMenuOpenChange}
          />
        </div>
      )}
      <Presence value={actions ? dialog : undefined}>
        {(shown) =>
          actions && (
            <RailDialogFor
              dialog={shown}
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
              onDeleted={(ids) => setChosen((current) => current.filter((id) => !ids.includes(id)))}
            />
          )
        }
      </Presence>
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
  onDeleted,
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
  onDeleted: (ids: readonly string[]) => void;
}) {
  const chatsOf = (id: string) => chats.filter((c) => members[c.id] === id);
  switch (dialog.kind) {
    case 'new-project': {
      const moving = dialog.moving ? chats.filter((c) => dialog.moving!.includes(c.id)) : [];
      return (
        <NewProjectDialog
          mode={moving[0]?.conversationMode ?? mode}
          failed={dialog.failed}
          onCancel={close}
          onCreate={async (fields) => {
            const made = await actions.createProject(fields);
            if (made === 'failed') {
              setDialog({ ...dialog, failed: true });
              return;
            }
            if (moving.length > 0)
              await actions.moveChats(
                moving.map((c) => c.id),
                made.id,
              );
            setDialog(moving.length > 0 ? undefined : { kind: 'project', id: made.id });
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
      const moving = chats.filter((c) => dialog.chatIds.includes(c.id));
      const chat = moving[0];
      if (!chat) return null;
      const current = moving.every((c) => members[c.id] === members[chat.id]) ? members[chat.id] : undefined;
      return (
        <MoveToProjectDialog
          mode={chat.conversationMode}
          current={current}
          projects={[...projectById.values()]}
          onCancel={close}
          onNewProject={() => setDialog({ kind: 'new-project', moving: moving.map((c) => c.id) })}
          onMove={async (projectId) => {
            close();
            await actions.moveChats(
              moving.map((c) => c.id),
              projectId,
            );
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
            onDeleted(dialog.ids);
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
          onSave={actions.savePicture}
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

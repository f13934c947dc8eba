// The rows of the chat list: filter, search, order, date groups, the meta line of a row, the
// projects section and selection. Pure: no texts of the catalogue; the rail maps results to them.
import type { Slices } from '../lib/next_task';
import { chatActivityTime, sortChatsNewestFirst, type ChatMeta } from './chat_records';

export type ChatFilter = 'all' | 'open' | 'protected' | 'deep';

export function passesFilter(meta: ChatMeta, filter: ChatFilter): boolean {
  switch (filter) {
    case 'open':
      return meta.conversationMode === 'open_research' && meta.kind === 'chat';
    case 'protected':
      return meta.conversationMode === 'protected' && meta.kind === 'chat';
    case 'deep':
      return meta.kind === 'deep_review';
    default:
      return true;
  }
}

/**
 * The rows in the rail's order, newest first, with the lower-cased titles and meta lines a search
 * looks in (made for the first rows so far). Made once per change of the list, its texts ahead of
 * the first search, so that a keystroke only compares, at any number of chats.
 */
export type RailSearchList = {
  rows: readonly ChatMeta[];
  metaLineText: (meta: ChatMeta) => string;
  titles: string[];
  metaLines: string[];
};

export function railSearchList(metas: readonly ChatMeta[], metaLineText: (meta: ChatMeta) => string): RailSearchList {
  return { rows: sortChatsNewestFirst(metas), metaLineText, titles: [], metaLines: [] };
}

function addSearchTexts(list: RailSearchList, until: number): void {
  for (let i = list.titles.length; i < until; i += 1) {
    const meta = list.rows[i];
    list.titles.push(meta.title.toLocaleLowerCase());
    list.metaLines.push(list.metaLineText(meta).toLocaleLowerCase());
  }
}

/** Makes the search texts a slice at a time, until done or no longer wanted. */
export async function prepareRailSearch(list: RailSearchList, slices: Slices, wanted: () => boolean): Promise<void> {
  const step = 256;
  while (list.titles.length < list.rows.length && wanted()) {
    addSearchTexts(list, Math.min(list.rows.length, list.titles.length + step));
    if (slices.due()) await slices.next();
  }
}

/** The rows shown: filtered, searched in title and meta line (case ignored), newest first. */
export function visibleRows(list: RailSearchList, filter: ChatFilter, query: string): ChatMeta[] {
  const needle = query.trim().toLocaleLowerCase();
  if (!needle) return list.rows.filter((meta) => passesFilter(meta, filter));
  // A search before the texts are all made makes the rest at once.
  addSearchTexts(list, list.rows.length);
  const shown: ChatMeta[] = [];
  list.rows.forEach((meta, i) => {
    if (passesFilter(meta, filter) && (list.titles[i].includes(needle) || list.metaLines[i].includes(needle)))
      shown.push(meta);
  });
  return shown;
}

// ---- Date groups -----------------------------------------------------------------------------

export type RailGroup =
  | { kind: 'today' }
  | { kind: 'yesterday' }
  | { kind: 'previous_7_days' }
  | { kind: 'earlier_this_month' }
  | { kind: 'month'; year: number; month: number; otherYear: boolean };

const DAY_MS = 86_400_000;

// Calendar days between two local dates; rounding absorbs the 23- and 25-hour days of a
// daylight-saving change.
function calendarDaysBetween(earlier: Date, later: Date): number {
  const a = new Date(earlier.getFullYear(), earlier.getMonth(), earlier.getDate());
  const b = new Date(later.getFullYear(), later.getMonth(), later.getDate());
  return Math.round((b.getTime() - a.getTime()) / DAY_MS);
}

/** The group of a time, by the device's calendar days; a time ahead of now counts as today. */
export function railGroupOf(time: number, now: Date): RailGroup {
  const at = new Date(Number.isNaN(time) ? 0 : time);
  const days = calendarDaysBetween(at, now);
  if (days <= 0) return { kind: 'today' };
  if (days === 1) return { kind: 'yesterday' };
  if (days <= 7) return { kind: 'previous_7_days' };
  if (at.getFullYear() === now.getFullYear() && at.getMonth() === now.getMonth()) return { kind: 'earlier_this_month' };
  return {
    kind: 'month',
    year: at.getFullYear(),
    month: at.getMonth(),
    otherYear: at.getFullYear() !== now.getFullYear(),
  };
}

export const railGroupKey = (group: RailGroup): string =>
  group.kind === 'month' ? `month:${group.year}-${group.month}` : group.kind;

/** Rows in order, cut into consecutive groups. */
export function groupRows(rows: readonly ChatMeta[], now: Date): { group: RailGroup; rows: ChatMeta[] }[] {
  const groups: { group: RailGroup; rows: ChatMeta[] }[] = [];
  for (const row of rows) {
    const group = railGroupOf(chatActivityTime(row), now);
    const last = groups.at(-1);
    if (last && railGroupKey(last.group) === railGroupKey(group)) last.rows.push(row);
    else groups.push({ group, rows: [row] });
  }
  return groups;
}

/** The label of a month group: the month's name, with the year when not the current year. */
export function monthGroupLabel(group: Extract<RailGroup, { kind: 'month' }>, locale: string): string {
  const options: Intl.DateTimeFormatOptions = group.otherYear ? { month: 'long', year: 'numeric' } : { month: 'long' };
  let text: string;
  try {
    text = new Intl.DateTimeFormat(locale, options).format(new Date(group.year, group.month, 15));
  } catch {
    text = `${group.year}-${String(group.month + 1).padStart(2, '0')}`;
  }
  return text.charAt(0).toLocaleUpperCase(locale) + text.slice(1);
}

// ---- Meta line -------------------------------------------------------------------------------

export type MetaLineLabel = 'kloak' | 'direct' | 'file' | 'chatgpt' | 'claude' | 'kloak_chatgpt' | 'kloak_claude';

export type MetaLine = { label: MetaLineLabel; project?: string; at: number };

/** The parts of a row's meta line; the project only when it has the chat's mode. */
export function metaLineOf(meta: ChatMeta, project?: { name: string; mode: ChatMeta['conversationMode'] }): MetaLine {
  let label: MetaLineLabel;
  if (meta.kind === 'deep_review') label = 'file';
  else if (meta.source) label = meta.conversationMode === 'protected' ? `kloak_${meta.source.from}` : meta.source.from;
  else label = meta.conversationMode === 'protected' ? 'kloak' : 'direct';
  const line: MetaLine = { label, at: chatActivityTime(meta) };
  if (project && project.mode === meta.conversationMode) line.project = project.name;
  return line;
}

// ---- Projects section ------------------------------------------------------------------------

export type SectionProject = { id: string; name: string; updatedAt: string };

/** Projects by their most recent chat activity, else their own update; ties by name. */
export function orderProjects<P extends SectionProject>(
  projects: readonly P[],
  metas: readonly ChatMeta[],
  projectOfChat: (chatId: string) => string | null | undefined,
): P[] {
  const latest = new Map<string, number>();
  for (const meta of metas) {
    const project = projectOfChat(meta.id);
    if (!project) continue;
    const time = chatActivityTime(meta);
    if (!Number.isNaN(time) && time > (latest.get(project) ?? -Infinity)) latest.set(project, time);
  }
  const timeOf = (p: P) => latest.get(p.id) ?? (Date.parse(p.updatedAt) || 0);
  return [...projects].sort((a, b) => timeOf(b) - timeOf(a) || a.name.localeCompare(b.name));
}

export const SECTION_LIMIT = 5;

/** The items a section shows: at most five unless expanded, the active one added when hidden. */
export function sectionItems<T extends { id: string }>(
  items: readonly T[],
  expanded: boolean,
  activeId?: string,
): { shown: T[]; hidden: number } {
  if (expanded || items.length <= SECTION_LIMIT) return { shown: [...items], hidden: 0 };
  const shown = items.slice(0, SECTION_LIMIT);
  const active = items.find((item) => item.id === activeId);
  if (active && !shown.includes(active)) shown.push(active);
  return { shown, hidden: items.length - shown.length };
}

// ---- Selection -------------------------------------------------------------------------------

/** Shift-click: the rows from the anchor to the clicked one, in shown order. */
export function rangeSelection(shownIds: readonly string[], anchor: string | undefined, clicked: string): string[] {
  const to = shownIds.indexOf(clicked);
  const from = anchor === undefined ? -1 : shownIds.indexOf(anchor);
  if (to < 0) return [];
  if (from < 0) return [clicked];
  return shownIds.slice(Math.min(from, to), Math.max(from, to) + 1);
}

/** Command- or Control-click, or a click in selection mode: one row in or out. */
export function toggleSelection(selected: readonly string[], id: string): string[] {
  return selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id];
}

export type ListEscapeState = {
  menuOpen: boolean;
  confirming: boolean;
  editing: boolean;
  selected: readonly string[];
  query: string;
};

export type EscapeStep = 'close_menu' | 'close_confirmation' | 'leave_selection' | 'clear_selection' | 'clear_query';

/** What one Escape does, in this order. */
export function escapeStep(state: ListEscapeState): EscapeStep | undefined {
  if (state.menuOpen) return 'close_menu';
  if (state.confirming) return 'close_confirmation';
  if (state.editing) return 'leave_selection';
  if (state.selected.length > 1) return 'clear_selection';
  if (state.query) return 'clear_query';
  return undefined;
}

/** The chats a delete removes: the selection, the open chat last. */
export function deletionOrder(ids: readonly string[], openId: string | undefined): string[] {
  const unique = [...new Set(ids)];
  if (!openId || !unique.includes(openId)) return unique;
  return [...unique.filter((id) => id !== openId), openId];
}

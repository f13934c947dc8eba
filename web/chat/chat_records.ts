// A kept chat as stored: its list entry (`ChatMeta`) and its conversation, and the index of all
// entries. One parse function per record; whatever fails its checks is absent. Pure.
import type { MonthTally, PlaceholderVault, ViewSettings } from '../kloak/index';
import { cutAtCodePoint } from '../lib/code_points';
import type { Slices } from '../lib/next_task';
import { isMadePictureName, lastMadePicture } from './made_pictures';
import {
  isUuidShaped,
  parseConversation,
  serializeConversation,
  type ConversationMode,
  type ConversationRecord,
} from './record';
import type { ChatMessage, ThreadState } from './thread';

export type ChatKind = 'chat' | 'deep_review';
export type ImportSource = 'chatgpt' | 'claude';

export type ChatSource = {
  from: ImportSource;
  id: string;
  updatedAt: string;
  project?: { id: string; name: string };
};

export type ChatMeta = {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  conversationMode: ConversationMode;
  kind: ChatKind;
  // Stored records hold only `true`; a masked sync copy says `false` outright.
  unread?: boolean;
  favorite?: true;
  picture?: string;
  lastMessageAt?: string;
  source?: ChatSource;
  importBatch?: string;
  localOnly?: true;
  useForMemory?: true;
};

export type ChatRecord = { version: 1; meta: ChatMeta; snapshot: ConversationRecord };

export type ChatIndex = { v: 1; ids: string[]; metas: Record<string, ChatMeta> };

export const emptyChatIndex = (): ChatIndex => ({ v: 1, ids: [], metas: {} });

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

const collapse = (text: string): string => text.replace(/\s+/g, ' ').trim();

function isDateText(value: unknown, maxLength = Infinity): value is string {
  return typeof value === 'string' && value.length <= maxLength && !Number.isNaN(Date.parse(value));
}

const importBatchForm = /^[A-Za-z0-9_-]{8,64}$/;

function boundedText(value: unknown, max: number): string | undefined {
  if (typeof value !== 'string') return undefined;
  const text = cutAtCodePoint(collapse(value), max);
  return text ? text : undefined;
}

function parseSource(value: unknown): ChatSource | undefined {
  if (!isObject(value) || (value.from !== 'chatgpt' && value.from !== 'claude')) return undefined;
  const id = boundedText(value.id, 200);
  const updatedAt = typeof value.updatedAt === 'string' ? cutAtCodePoint(collapse(value.updatedAt), 40) : '';
  if (!id) return undefined;
  const source: ChatSource = { from: value.from, id, updatedAt };
  if (isObject(value.project)) {
    const projectId = boundedText(value.project.id, 200);
    // A ChatGPT chat names its project by id only; the id alone still joins it to the project.
    const name = boundedText(value.project.name, 120) ?? '';
    if (projectId) source.project = { id: projectId, name };
  }
  return source;
}

// Titles written by older versions name the modes by their old names.
const oldModeTitle = /^(Open|Protected) · (.{6,24})$/su;

function currentTitle(title: string): string {
  const match = oldModeTitle.exec(title);
  if (!match || !/\d/.test(match[2])) return title;
  return `${match[1] === 'Open' ? 'Direct' : 'Kloak'} · ${match[2]}`;
}

/** A list entry, normalised; nothing unless its id, texts and mode are valid. */
export function normalizeChatMeta(value: unknown): ChatMeta | undefined {
  if (!isObject(value) || !isUuidShaped(value.id)) return undefined;
  const { title, createdAt, updatedAt, conversationMode } = value;
  if (typeof title !== 'string' || typeof createdAt !== 'string' || typeof updatedAt !== 'string') return undefined;
  if (conversationMode !== 'protected' && conversationMode !== 'open_research') return undefined;
  const meta: ChatMeta = {
    id: value.id,
    title: currentTitle(title),
    createdAt,
    updatedAt,
    conversationMode,
    kind: value.kind === 'deep_review' ? 'deep_review' : 'chat',
  };
  if (value.unread === true) meta.unread = true;
  if (value.favorite === true) meta.favorite = true;
  // A Kloak chat never points at a kept picture.
  if (conversationMode === 'open_research' && isMadePictureName(value.picture)) meta.picture = value.picture;
  if (isDateText(value.lastMessageAt, 40)) meta.lastMessageAt = value.lastMessageAt;
  const source = parseSource(value.source);
  if (source) meta.source = source;
  if (typeof value.importBatch === 'string' && importBatchForm.test(value.importBatch))
    meta.importBatch = value.importBatch;
  if (value.localOnly === true) meta.localOnly = true;
  if (value.useForMemory === true && source && conversationMode === 'open_research') meta.useForMemory = true;
  return meta;
}

/** The record when valid, else nothing. Used by the store, sync and import alike. */
export function normalizeChatRecord(value: unknown): ChatRecord | undefined {
  if (!isObject(value) || value.version !== 1) return undefined;
  const meta = normalizeChatMeta(value.meta);
  if (!meta) return undefined;
  const raw = isObject(value.snapshot) ? value.snapshot : {};
  // Grants of older versions are dropped by the conversation's own parse.
  const snapshot = parseConversation({ ...raw, conversationMode: meta.conversationMode, bookmarkId: meta.id });
  if (!snapshot) return undefined;
  return { version: 1, meta, snapshot };
}

/** The entry of a record for the index: only the fields that are set. */
export function chatMetaOf(record: ChatRecord): ChatMeta {
  return structuredClone(record.meta);
}

/**
 * The index, or nothing unless it is version 1 with a list of ids. With slices, the page gets
 * its turn whenever one has run its time (tens of thousands of entries take longer than a frame).
 */
export async function parseChatIndex(value: unknown, slices?: Slices): Promise<ChatIndex | undefined> {
  if (!isObject(value) || value.v !== 1 || !Array.isArray(value.ids)) return undefined;
  const metas = isObject(value.metas) ? value.metas : {};
  const index = emptyChatIndex();
  const seen = new Set<string>();
  for (const id of value.ids) {
    if (slices?.due()) await slices.next();
    if (!isUuidShaped(id) || seen.has(id)) continue;
    seen.add(id);
    index.ids.push(id);
    const meta = Object.hasOwn(metas, id) ? normalizeChatMeta(metas[id]) : undefined;
    if (meta && meta.id === id) index.metas[id] = meta;
  }
  return index;
}

/** The entries an import batch adds to the index, in the order written. */
export type IndexAddition = { v: 1; metas: ChatMeta[] };

/** The entries of an index addition that are valid; nothing unless it is version 1. */
export function parseIndexAddition(value: unknown): ChatMeta[] | undefined {
  if (!isObject(value) || value.v !== 1 || !Array.isArray(value.metas)) return undefined;
  const metas: ChatMeta[] = [];
  for (const item of value.metas) {
    const meta = normalizeChatMeta(item);
    if (meta) metas.push(meta);
  }
  return metas;
}

export type ChatRecordFields = {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  vault: PlaceholderVault;
  settings: ViewSettings;
  state: ThreadState;
  conversationMode?: ConversationMode;
  kind?: ChatKind;
  unread?: boolean;
  favorite?: boolean;
  picture?: string;
  lastMessageAt?: string;
  source?: ChatSource;
  importBatch?: string;
  localOnly?: boolean;
  useForMemory?: boolean;
  /** The chat's privacy tally, carried in its record. */
  report?: MonthTally;
};

/** A normalised record of a thread, or nothing when the id is not a UUID. */
export function buildChatRecord(fields: ChatRecordFields): ChatRecord | undefined {
  if (!isUuidShaped(fields.id)) return undefined;
  const mode = fields.conversationMode ?? 'open_research';
  const snapshot = serializeConversation(fields.vault, fields.settings, fields.state, mode, fields.id, fields.report);
  return normalizeChatRecord({
    version: 1,
    meta: {
      id: fields.id,
      title: fields.title,
      createdAt: fields.createdAt,
      updatedAt: fields.updatedAt,
      conversationMode: mode,
      kind: fields.kind,
      unread: fields.unread,
      favorite: fields.favorite,
      picture: fields.picture ?? lastMadePicture(fields.state.displayHistory),
      lastMessageAt: fields.lastMessageAt,
      source: fields.source,
      importBatch: fields.importBatch,
      localOnly: fields.localOnly,
      useForMemory: fields.useForMemory,
    },
    snapshot,
  });
}

/** The time a chat is sorted and grouped by: its last message, else its creation. */
export function chatActivityTime(meta: Pick<ChatMeta, 'lastMessageAt' | 'createdAt'>): number {
  const last = meta.lastMessageAt ? Date.parse(meta.lastMessageAt) : NaN;
  return Number.isNaN(last) ? Date.parse(meta.createdAt) : last;
}

function compareTimesNewestFirst(ta: number, tb: number, a: ChatMeta, b: ChatMeta): number {
  const known = !Number.isNaN(ta) && !Number.isNaN(tb);
  if (known && ta !== tb) return tb - ta;
  if (!Number.isNaN(ta) && Number.isNaN(tb)) return -1;
  if (Number.isNaN(ta) && !Number.isNaN(tb)) return 1;
  return a.id < b.id ? 1 : a.id > b.id ? -1 : 0;
}

/** A new list, newest first by activity; ties and unreadable times by id, descending. Each time
 * is read once, not per comparison. */
export function sortChatsNewestFirst<T extends ChatMeta>(metas: readonly T[]): T[] {
  const keyed = metas.map((meta) => ({ meta, time: chatActivityTime(meta) }));
  keyed.sort((a, b) => compareTimesNewestFirst(a.time, b.time, a.meta, b.meta));
  return keyed.map((entry) => entry.meta);
}

// ---- Titles ----------------------------------------------------------------------------------

export type TitleContext = {
  mode: ConversationMode;
  extractedText?: string;
  deepReview?: boolean;
  /** The device's locale for the dated fallback title; the default locale when absent. */
  locale?: string;
};

export const TITLE_LIMIT = 72;
export const DOCUMENT_TITLE_LIMIT = 56;

/** White space collapsed; a longer text keeps its first limit − 1 characters and "…". */
export function shortenTitle(text: string, limit: number): string {
  const collapsed = collapse(text);
  if (collapsed.length <= limit) return collapsed;
  return `${cutAtCodePoint(collapsed, limit - 1).trimEnd()}…`;
}

const stockRequests = new Set([
  'summarize',
  'summarize this',
  'summarize this letter',
  'summarize this document',
  'summarize the attached document',
]);

function isStockRequest(text: string): boolean {
  const plain = collapse(text).toLowerCase().replace(/\.$/, '');
  return stockRequests.has(plain) || plain.startsWith('review this document thoroughly');
}

function usableText(content: string): string {
  const cut = content.search(/\n(?:Attached file:|Attached image:)/i);
  const body = cut >= 0 ? content.slice(0, cut) : content;
  return collapse(body.replace(/!\[[^\]]*\]\([^)]*\)/g, ' ').replace(/\[FILE:[^\]]*\]/g, ' '));
}

function usableTitle(message: ChatMessage | undefined): string | undefined {
  if (!message) return undefined;
  const text = usableText(message.content);
  return text.length >= 3 && !isStockRequest(text) ? text : undefined;
}

function shortDate(now: Date, locale: string | undefined): string {
  try {
    return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', year: 'numeric' }).format(now);
  } catch {
    return now.toISOString().slice(0, 10);
  }
}

/** The title of a chat from its display history. */
export function deriveTitle(displayHistory: readonly ChatMessage[], now: Date, context: TitleContext): string {
  const users = displayHistory.filter((m) => m.role === 'user');
  const first = usableTitle(users[0]);
  if (first) return shortenTitle(first, TITLE_LIMIT);
  const document = context.extractedText ? documentTitle(context.extractedText) : undefined;
  if (document) return shortenTitle(context.deepReview ? `Deep Review of ${document}` : document, TITLE_LIMIT);
  for (const later of users.slice(1)) {
    const text = usableTitle(later);
    if (text) return shortenTitle(text, TITLE_LIMIT);
  }
  const label = context.deepReview ? 'Deep Review' : context.mode === 'protected' ? 'Kloak' : 'Direct';
  return shortenTitle(`${label} · ${shortDate(now, context.locale)}`, TITLE_LIMIT);
}

// ---- Document titles -------------------------------------------------------------------------

const roleWord =
  /^(?:(?:cross-|counter-)?(?:plaintiffs?|defendants?|appellants?|appellees?|petitioners?|respondents?|intervenors?|claimants?|movants?|third-party|real parties in interest)[\s,/&.-]*(?:and\s+)?)+$/i;
const roleAfterComma =
  /,\s*(?:(?:cross-|counter-)?(?:plaintiffs?|defendants?|appellants?|appellees?|petitioners?|respondents?|intervenors?|claimants?|movants?|third-party)[\s,/&.-]*(?:and\s+)?)+$/i;
const versusLine = /^vs?\.$/i;
const versusWord = /(?:^|\s)vs?\.(?:\s|$)/i;

const boilerplate: RegExp[] = [
  /^page\s+\d+(?:\s+of\s+\d+)?$/i,
  /^confidential\b/i,
  /^draft\b/i,
  /^exhibit\b/i,
  /^table of contents$/i,
  /^toc$/i,
  /^filed\b/i,
  /\bcourt\b/i,
  /^no\.\s*[\w-]*\d/i,
  /^how can i help/i,
  /^not recommended for publication/i,
  /^file name:/i,
  /^before:/i,
  /_{3,}/,
];

const isBoilerplate = (line: string): boolean => boilerplate.some((pattern) => pattern.test(line));
const isPartyRole = (line: string): boolean => roleWord.test(line);
const streetAddress = /^\d{1,5}\s+\S+(?:\s+\S+)*?\s+(?:street|st\.|ave\.|avenue|road|rd\.|blvd\.?)(?=[\s,]|$)/i;
const bareNumber = /^[\d\s.,/#-]+$/;

function partyName(line: string): string {
  return line.replace(roleAfterComma, '').replace(/[\s,;]+$/, '');
}

function partyNear(lines: string[], from: number, step: 1 | -1): string | undefined {
  for (let i = from; i >= 0 && i < lines.length; i += step) {
    if (isPartyRole(lines[i])) continue;
    if (versusLine.test(lines[i])) return undefined;
    return partyName(lines[i]);
  }
  return undefined;
}

function caseCaption(lines: string[]): string | undefined {
  for (let i = 1; i < lines.length - 1; i += 1) {
    if (!versusLine.test(lines[i])) continue;
    const first = partyNear(lines, i - 1, -1);
    const second = partyNear(lines, i + 1, 1);
    if (!first || !second || first.length < 3 || second.length < 3) continue;
    if (first.length + second.length > 80) continue;
    return `${first} v. ${second}`;
  }
  return undefined;
}

function isPlainTitleLine(line: string): boolean {
  if (line.length < 8 || line.length > 80) return false;
  if (isBoilerplate(line) || isStockRequest(line) || isPartyRole(line)) return false;
  if (line.startsWith('[FILE:') || bareNumber.test(line) || streetAddress.test(line)) return false;
  return !(line.length > 48 && /[.!?]$/.test(line));
}

/** The title a document's extracted text gives, shortened to 56 characters. */
export function documentTitle(extractedText: string): string | undefined {
  const lines = extractedText
    .split(/\r?\n/)
    .map(collapse)
    .filter((line) => line !== '');
  const found =
    caseCaption(lines) ??
    lines
      .slice(0, 24)
      .find((line) => versusWord.test(line) && line.length >= 8 && line.length <= 90 && !isBoilerplate(line)) ??
    lines.slice(0, 12).find(isPlainTitleLine);
  return found ? shortenTitle(found, DOCUMENT_TITLE_LIMIT) : undefined;
}

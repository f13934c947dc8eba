// The stored form of one conversation, version 1: every kept, synced and imported chat carries it.
import {
  PlaceholderVault,
  type EntityType,
  type PlaceholderMapping,
  type ViewSettings,
  entityTypes,
  isEntityType,
  isFloorType,
  parseStoredMapping,
  serializeMapping,
  isValidTally,
  type MonthTally,
} from '../kloak/index';
import { cutAtCodePoint } from '../lib/code_points';
import { parseSourceList } from './events';
import {
  replyEndings,
  type ChatMessage,
  type MessageRecall,
  type RecallSource,
  type ReplyEnding,
  type ThreadState,
} from './thread';

export type ConversationMode = 'protected' | 'open_research';

export type ConversationRecord = {
  v: 1;
  conversationId: string;
  mappings: PlaceholderMapping[];
  wireHistory: { role: ChatMessage['role']; content: string }[];
  displayHistory: ChatMessage[];
  viewMode: 'protected' | 'restored';
  extraNonRehydratable: EntityType[];
  conversationMode: ConversationMode;
  bookmarkId?: string;
  report?: MonthTally;
};

const uuidShape = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;
export const isUuidShaped = (value: unknown): value is string => typeof value === 'string' && uuidShape.test(value);

// A stored original longer than this is not a value the engine ever masks; such a mapping,
// or one whose placeholder is not of the placeholder form, would corrupt every restored text.
export const maxStoredOriginalLength = 1000;
const placeholderForm = /^\[[A-Z_]+_\d+\]$/;

export function parseRecordMapping(value: unknown): PlaceholderMapping | undefined {
  const mapping = parseStoredMapping(value);
  if (!mapping) return undefined;
  if (!placeholderForm.test(mapping.placeholder)) return undefined;
  if (mapping.original.trim().length === 0 || mapping.original.length > maxStoredOriginalLength) return undefined;
  return mapping;
}

const roles = new Set(['user', 'assistant', 'system']);

// A line that holds a floor-type value, a document reference or a long digit run is not kept.
const unsafeRecallLine = /\d(?:[ .-]?\d){12,}|\b\d{3}-\d{2}-\d{4}\b|\b[A-Z]{2}\d{2}[A-Z0-9]{10,30}\b|\[document-/;

function parseRecall(value: unknown): MessageRecall | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const raw = (value as { sources?: unknown }).sources;
  if (!Array.isArray(raw)) return undefined;
  const sources: RecallSource[] = [];
  for (const entry of raw.slice(0, 8)) {
    if (typeof entry !== 'object' || entry === null) continue;
    const e = entry as Record<string, unknown>;
    const lines = (Array.isArray(e.lines) ? e.lines : [])
      .filter((l): l is string => typeof l === 'string' && !unsafeRecallLine.test(l))
      .slice(0, 8)
      .map((l) => cutAtCodePoint(l, 600));
    if (lines.length === 0) continue;
    const source: RecallSource = {
      chatId: typeof e.chatId === 'string' ? cutAtCodePoint(e.chatId, 80) : null,
      lines,
      itemIds: (Array.isArray(e.itemIds) ? e.itemIds : [])
        .filter((id): id is string => typeof id === 'string')
        .slice(0, 8),
    };
    if (typeof e.title === 'string') source.title = cutAtCodePoint(e.title, 120);
    if (typeof e.savedAt === 'number' && Number.isFinite(e.savedAt)) source.savedAt = e.savedAt;
    sources.push(source);
  }
  if (sources.length === 0) return undefined;
  const ids = new Set(sources.filter((s) => s.chatId !== null).map((s) => s.chatId));
  return { chats: ids.size + sources.filter((s) => s.chatId === null).length, sources };
}

function parseMessage(value: unknown): ChatMessage | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (!roles.has(v.role as string) || typeof v.content !== 'string') return undefined;
  const message: ChatMessage = { role: v.role as ChatMessage['role'], content: v.content };
  if (message.role === 'assistant') {
    if (v.forkOk === true) message.forkOk = true;
    if (replyEndings.includes(v.ending as ReplyEnding)) message.ending = v.ending as ReplyEnding;
    const recall = parseRecall(v.recall);
    if (recall) message.recall = recall;
    const sources = parseSourceList(v.sources);
    if (sources.length) message.sources = sources;
  }
  return message;
}

export function parseConversation(value: unknown): ConversationRecord | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (v.v !== 1 || typeof v.conversationId !== 'string' || v.conversationId === '') return undefined;
  if (!Array.isArray(v.mappings) || !Array.isArray(v.wireHistory) || !Array.isArray(v.displayHistory)) return undefined;
  const record: ConversationRecord = {
    v: 1,
    conversationId: v.conversationId,
    mappings: v.mappings.map(parseRecordMapping).filter((m): m is PlaceholderMapping => m !== undefined),
    wireHistory: v.wireHistory.map(parseMessage).filter((m): m is ChatMessage => m !== undefined),
    displayHistory: v.displayHistory.map(parseMessage).filter((m): m is ChatMessage => m !== undefined),
    viewMode: v.viewMode === 'restored' ? 'restored' : 'protected',
    extraNonRehydratable: (Array.isArray(v.extraNonRehydratable) ? v.extraNonRehydratable : [])
      .filter((t): t is EntityType => isEntityType(t) && !isFloorType(t))
      .filter((t, i, all) => all.indexOf(t) === i),
    conversationMode: v.conversationMode === 'open_research' ? 'open_research' : 'protected',
  };
  if (isUuidShaped(v.bookmarkId)) record.bookmarkId = v.bookmarkId;
  if (isValidTally(v.report)) record.report = v.report;
  return record;
}

function serializeMessage(m: ChatMessage): ChatMessage {
  const out: ChatMessage = { role: m.role, content: m.content };
  if (m.role === 'assistant') {
    if (m.forkOk === true) out.forkOk = true;
    if (m.ending && replyEndings.includes(m.ending)) out.ending = m.ending;
    const recall = parseRecall(m.recall);
    if (recall) out.recall = recall;
    const sources = parseSourceList(m.sources);
    if (sources.length) out.sources = sources;
  }
  return out;
}

export function serializeConversation(
  vault: PlaceholderVault,
  settings: ViewSettings,
  thread: ThreadState,
  conversationMode: ConversationMode = 'protected',
  bookmarkId?: string,
  report?: MonthTally,
): ConversationRecord {
  const record: ConversationRecord = {
    v: 1,
    conversationId: vault.conversationId,
    mappings: vault.all().map(serializeMapping),
    wireHistory: thread.wireHistory.map((m) => ({ role: m.role, content: m.content })),
    displayHistory: thread.displayHistory.map(serializeMessage),
    viewMode: settings.viewMode,
    extraNonRehydratable: entityTypes.filter((t) => settings.extraNonRehydratable.has(t) && !isFloorType(t)),
    conversationMode,
  };
  if (isUuidShaped(bookmarkId)) record.bookmarkId = bookmarkId;
  if (report) record.report = report;
  return record;
}

export function restoreConversation(record: ConversationRecord): {
  vault: PlaceholderVault;
  settings: ViewSettings;
  state: ThreadState;
} {
  const vault = new PlaceholderVault(record.conversationId);
  for (const mapping of record.mappings) {
    const checked = parseRecordMapping(mapping);
    if (checked) vault.put(checked);
  }
  return {
    vault,
    settings: { viewMode: record.viewMode, extraNonRehydratable: new Set(record.extraNonRehydratable) },
    state: {
      wireHistory: record.wireHistory.map((m) => ({ ...m })),
      displayHistory: record.displayHistory.map((m) => ({ ...m })),
    },
  };
}

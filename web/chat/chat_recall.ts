// The recall copy of a kept Direct chat: its messages as plain text for recalling earlier
// chats, without inline pictures and cut to a bounded length. Pure.
import { cutAtCodePoint } from '../lib/code_points';
import { withoutInlineImages } from './made_pictures';
import type { ChatMeta, ChatRecord } from './chat_records';

export const RECALL_MESSAGE_LIMIT = 12_000;
export const RECALL_DOCUMENT_LIMIT = 500;

export type RecallMessage = { role: 'user' | 'assistant'; content: string };

export type RecallDocument = { v: 1; id: string; title: string; savedAt?: number; messages: RecallMessage[] };

export type RecallItem = {
  id: string;
  kind: 'chat';
  conversationMode: 'open_research';
  title: string;
  savedAt?: number;
  imported?: true;
  messages: RecallMessage[];
};

/** Direct chats (not review results); imported ones only when marked for memory. */
export function isRecallEligible(meta: ChatMeta): boolean {
  return (
    meta.conversationMode === 'open_research' && meta.kind === 'chat' && (!meta.source || meta.useForMemory === true)
  );
}

/** The first parseable of the last message, update and creation times. */
export function recallTime(meta: ChatMeta): number | undefined {
  for (const text of [meta.lastMessageAt, meta.updatedAt, meta.createdAt]) {
    const time = text ? Date.parse(text) : NaN;
    if (!Number.isNaN(time)) return time;
  }
  return undefined;
}

export function recallMessages(history: readonly { role: string; content: string }[]): RecallMessage[] {
  return history
    .filter((m): m is RecallMessage => m.role === 'user' || m.role === 'assistant')
    .map((m) => ({ role: m.role, content: cutAtCodePoint(withoutInlineImages(m.content), RECALL_MESSAGE_LIMIT) }));
}

export function buildRecallDocument(record: ChatRecord): RecallDocument {
  const document: RecallDocument = {
    v: 1,
    id: record.meta.id,
    title: record.meta.title,
    messages: recallMessages(record.snapshot.displayHistory),
  };
  const savedAt = recallTime(record.meta);
  if (savedAt !== undefined) document.savedAt = savedAt;
  return document;
}

/** The copy when valid for this chat; invalid messages are dropped. */
export function parseRecallDocument(value: unknown, id: string): RecallDocument | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (v.v !== 1 || v.id !== id || typeof v.title !== 'string' || !Array.isArray(v.messages)) return undefined;
  const messages = v.messages.filter(
    (m): m is RecallMessage =>
      typeof m === 'object' &&
      m !== null &&
      ((m as RecallMessage).role === 'user' || (m as RecallMessage).role === 'assistant') &&
      typeof (m as RecallMessage).content === 'string',
  );
  const document: RecallDocument = {
    v: 1,
    id,
    title: v.title,
    messages: messages.map((m) => ({ role: m.role, content: m.content })),
  };
  if (typeof v.savedAt === 'number' && Number.isFinite(v.savedAt)) document.savedAt = v.savedAt;
  return document;
}

// Small chat records for the sync tests.
import type { ChatRecord } from '../../chat/chat_records';

let counter = 0;
export function chatId(n = ++counter): string {
  return `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
}

type Fields = {
  id?: string;
  title?: string;
  mode?: 'protected' | 'open_research';
  messages?: [string, string][];
  mappings?: { original: string; placeholder: string; type: string }[];
  updatedAt?: string;
  favorite?: boolean;
  lastMessageAt?: string;
};

export function chat(fields: Fields = {}): ChatRecord {
  const id = fields.id ?? chatId();
  const messages = (fields.messages ?? [['user', 'hello']]).map(([role, content]) => ({
    role: role as 'user' | 'assistant',
    content,
  }));
  const mode = fields.mode ?? 'open_research';
  const record: ChatRecord = {
    version: 1,
    meta: {
      id,
      title: fields.title ?? 'A chat',
      createdAt: '2026-01-01T10:00:00.000Z',
      updatedAt: fields.updatedAt ?? '2026-01-01T11:00:00.000Z',
      conversationMode: mode,
      kind: 'chat',
    },
    snapshot: {
      v: 1,
      conversationId: id,
      mappings: (fields.mappings ?? []).map((m) => ({
        ...m,
        type: m.type as never,
        rehydratable: true,
        confidence: 1,
      })),
      wireHistory: messages.map((m) => ({ ...m })),
      displayHistory: messages,
      viewMode: 'protected',
      extraNonRehydratable: [],
      conversationMode: mode,
      bookmarkId: id,
    },
  };
  if (fields.favorite) record.meta.favorite = true;
  if (fields.lastMessageAt) record.meta.lastMessageAt = fields.lastMessageAt;
  return record;
}

// Synthetic export files for the import's tests and bench, written by hand; never real exports.
//
// The nesting chosen here:
//   ChatGPT conversations.json: [ { id, title, create_time, update_time (seconds), current_node,
//     gizmo_id?, mapping: { <node id>: { id, parent, children: [ids], message: { id, author: { role,
//     name? }, create_time, recipient: "all", metadata: { attachments?: [{ name, mime_type }] },
//     content: { content_type: "text", parts: [string | { content_type: "image_asset_pointer",
//     asset_pointer }] } } } } } ]
//   Claude conversations.json: [ { uuid, name, created_at, updated_at (ISO), chat_messages: [ {
//     uuid, sender: "human" | "assistant", created_at, text, content?: [ { type: "text", text } |
//     { type: "tool_use", name: "artifacts", input: { id, command, content?, language?, type?,
//     old_str?, new_str? } } | { type: "image" } ], attachments?: [{ file_name,
//     extracted_content? }], files?: [{ file_name, file_kind? }] } ] } ]
//   A multi-part Claude export: conversations-1.zip … each holding conversations.json, and a
//   manifest.json naming every part.
import { zipSync, type Zippable } from 'fflate';
import type { InputFile } from '../import_reader';

type Json = Record<string, unknown>;

export type GptTurn = { role: 'user' | 'assistant' | 'system' | 'tool'; text: string; at?: number; extra?: Json };

/** A ChatGPT conversation whose turns form one line of nodes, the last one current. */
export function chatgptConversation(id: string, title: string, turns: GptTurn[], fields: Json = {}): Json {
  const mapping: Record<string, Json> = { root: { id: 'root', parent: null, children: [], message: null } };
  let parent = 'root';
  turns.forEach((turn, i) => {
    const node = `${id}-n${i}`;
    (mapping[parent].children as string[]).push(node);
    mapping[node] = {
      id: node,
      parent,
      children: [],
      message: {
        id: node,
        author: { role: turn.role },
        create_time: turn.at ?? 1_700_000_000 + i,
        recipient: 'all',
        metadata: {},
        content: { content_type: 'text', parts: [turn.text] },
        ...turn.extra,
      },
    };
    parent = node;
  });
  return {
    id,
    title,
    create_time: 1_700_000_000,
    update_time: 1_700_000_000 + turns.length,
    current_node: parent,
    mapping,
    ...fields,
  };
}

/** A node added under `parent` of a ChatGPT conversation (an edit makes a second branch). */
export function addChatgptNode(
  conversation: Json,
  parent: string,
  node: string,
  role: string,
  text: string,
  at: number,
) {
  const mapping = conversation.mapping as Record<string, Json>;
  (mapping[parent].children as string[]).push(node);
  mapping[node] = {
    id: node,
    parent,
    children: [],
    message: {
      id: node,
      author: { role },
      create_time: at,
      recipient: 'all',
      metadata: {},
      content: { content_type: 'text', parts: [text] },
    },
  };
}

export type ClaudeTurn = { sender: 'human' | 'assistant'; text?: string; content?: Json[]; extra?: Json };

export function claudeConversation(uuid: string, name: string, turns: ClaudeTurn[], fields: Json = {}): Json {
  return {
    uuid,
    name,
    created_at: '2024-03-01T10:00:00.000Z',
    updated_at: '2024-03-02T10:00:00.000Z',
    chat_messages: turns.map((turn, i) => ({
      uuid: `${uuid}-m${i}`,
      sender: turn.sender,
      created_at: new Date(Date.parse('2024-03-01T10:00:00.000Z') + i * 1000).toISOString(),
      text: turn.text ?? '',
      ...(turn.content ? { content: turn.content } : {}),
      ...turn.extra,
    })),
    ...fields,
  };
}

/** A file the reader reads, from bytes or text. */
export function memoryFile(name: string, data: Uint8Array | string): InputFile & { bytes: Uint8Array } {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  return {
    name,
    size: bytes.length,
    bytes,
    read: async (offset, length) => bytes.slice(offset, Math.min(bytes.length, offset + length)),
  };
}

export function zipOf(entries: Record<string, string | Uint8Array>, level: 0 | 6 | 9 = 6): Uint8Array {
  const zippable: Zippable = {};
  for (const [name, data] of Object.entries(entries))
    zippable[name] = [typeof data === 'string' ? new TextEncoder().encode(data) : data, { level }];
  return zipSync(zippable);
}

/** A generated export of about `bytes` bytes of conversations text, alternating both services. */
export function syntheticExport(bytes: number, seed = 'bench'): string {
  const parts: string[] = [];
  let length = 2;
  for (let i = 0; length < bytes; i += 1) {
    const words = `Question ${i} about the garden, the budget and “quoted” {braces} [brackets] — é ü 漢字 🌱.`;
    const answer = `Answer ${i}: ${'Plant the beans after the last frost; water them twice a week. '.repeat(8)}`;
    const element =
      i % 2 === 0
        ? chatgptConversation(`${seed}-g${i}`, `Garden ${i}`, [
            { role: 'user', text: words },
            { role: 'assistant', text: answer },
          ])
        : claudeConversation(`${seed}-c${i}`, `Budget ${i}`, [
            { sender: 'human', text: words },
            { sender: 'assistant', text: answer },
          ]);
    const text = JSON.stringify(element);
    parts.push(text);
    length += text.length + 1;
  }
  return `[${parts.join(',')}]`;
}

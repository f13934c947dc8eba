// Where an imported conversation goes against the chat list: its id (a SHA-256 shaped as a
// UUID), whether it is new, already there, a replacement of an untouched copy, or a newer copy
// of a chat the user continued; and its title. Pure apart from the digest of files.
import { TITLE_LIMIT, deriveTitle, shortenTitle, type ChatMeta } from '../chat/chat_records';
import { toWellFormedText } from '../lib/code_points';
import { sha256 } from '../lib/sha256';
import type { ImportedConversation, ImportProvider } from './import_conversations';

export type ExistingChat = Pick<ChatMeta, 'id' | 'localOnly' | 'source'>;
export type Placement =
  { kind: 'new' | 'replace' | 'newer'; id: string; title: string } | { kind: 'already'; id: string };

const hex = (bytes: ArrayBuffer | Uint8Array) =>
  [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, '0')).join('');

export async function sha256Hex(data: string | Uint8Array): Promise<string> {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  return hex(await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>));
}

/** A hexadecimal digest shaped as a version-4 UUID. */
export function uuidFromDigest(digest: string): string {
  const variant = ((parseInt(digest[16], 16) & 3) | 8).toString(16);
  return `${digest.slice(0, 8)}-${digest.slice(8, 12)}-4${digest.slice(13, 16)}-${variant}${digest.slice(17, 20)}-${digest.slice(20, 32)}`;
}

// Hashed in the script: an export's thousands of ids would otherwise wait on a digest each.
export async function importChatId(provider: ImportProvider, sourceId: string, updatedAt?: string): Promise<string> {
  const key = `orvane-import:${provider}:${sourceId}${updatedAt === undefined ? '' : `:${updatedAt}`}`;
  return uuidFromDigest(hex(sha256(new TextEncoder().encode(key))));
}

const stockTitles = new Set([
  'new chat',
  'new conversation',
  'untitled',
  'untitled conversation',
  'chat',
  'conversation',
]);
const providerName: Record<ImportProvider, string> = { chatgpt: 'ChatGPT', claude: 'Claude' };

export function importTitle(conversation: ImportedConversation): string {
  const collapsed = toWellFormedText(conversation.title).replace(/\s+/g, ' ').trim();
  if (collapsed && !stockTitles.has(collapsed.toLowerCase())) return shortenTitle(collapsed, TITLE_LIMIT);
  return deriveTitle(conversation.messages, new Date(conversation.createdAt), { mode: 'open_research' });
}

/** The place of a conversation; `existing` maps ids to list entries and grows as a run writes. */
export async function placeConversation(
  conversation: ImportedConversation,
  existing: ReadonlyMap<string, ExistingChat>,
): Promise<Placement> {
  const id = await importChatId(conversation.provider, conversation.sourceId);
  const title = importTitle(conversation);
  const found = existing.get(id);
  if (!found) return { kind: 'new', id, title };
  if (found.source?.updatedAt === conversation.updatedAt) return { kind: 'already', id };
  if (found.localOnly) return { kind: 'replace', id, title };
  const newerId = await importChatId(conversation.provider, conversation.sourceId, conversation.updatedAt);
  if (existing.get(newerId)?.source?.updatedAt === conversation.updatedAt) return { kind: 'already', id: newerId };
  const newerTitle = shortenTitle(`${title} (from ${providerName[conversation.provider]}, newer)`, TITLE_LIMIT);
  return { kind: 'newer', id: newerId, title: newerTitle };
}

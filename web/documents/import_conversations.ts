// One exported conversation element turned into an `ImportedConversation`: ChatGPT's node map
// (the branch of its current node) or Claude's message list with its artifacts. Unknown shapes
// are "malformed"; a conversation without a user message is "empty". Pure.
import { cutAtCodePoint } from '../lib/code_points';
import { ARTIFACT_LOST_LINE, PICTURE_LINE, cleanMessageText, fencedBlock } from './import_clean';

export type ImportProvider = 'chatgpt' | 'claude';
export type ImportedMessage = { role: 'user' | 'assistant'; content: string };
export type ImportCounts = {
  pictures: number;
  files: number;
  unknown: number;
  instructions: number;
  artifactsLost: number;
};
export type ImportedConversation = {
  provider: ImportProvider;
  sourceId: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  messages: ImportedMessage[];
  counts: ImportCounts;
  project?: { id: string; name: string };
};
export type SkipReason = 'malformed' | 'empty' | 'too_large';
export type ParsedElement = { conversation: ImportedConversation } | { skip: SkipReason } | { claudeCode: true };

export const ATTACHMENT_TEXT_MAX = 20_000;
const NAME_MAX = 120;

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

const zeroCounts = (): ImportCounts => ({ pictures: 0, files: 0, unknown: 0, instructions: 0, artifactsLost: 0 });

/** Seconds, or milliseconds above 10^12, or a parsed text; NaN when unreadable. */
export function sourceTime(value: unknown): number {
  if (typeof value === 'number' && Number.isFinite(value)) return value > 1e12 ? value : value * 1000;
  if (typeof value === 'string' && value.trim()) {
    const parsed = Date.parse(value);
    if (!Number.isNaN(parsed)) return parsed;
    const n = Number(value);
    if (Number.isFinite(n)) return n > 1e12 ? n : n * 1000;
  }
  return NaN;
}

const isoOf = (ms: number): string => {
  const date = new Date(Number.isFinite(ms) ? ms : 0);
  return Number.isNaN(date.getTime()) ? new Date(0).toISOString() : date.toISOString();
};

const attachedLine = (name: string) => `Attached: ${cutAtCodePoint(name, NAME_MAX)} (not imported)`;

// Neighbours of one role become one message; empty texts are dropped.
function pushMessage(list: ImportedMessage[], role: ImportedMessage['role'], raw: string) {
  const content = cleanMessageText(raw);
  if (!content) return;
  const last = list[list.length - 1];
  if (last && last.role === role) last.content = `${last.content}\n\n${content}`;
  else list.push({ role, content });
}

function timesOf(created: unknown, updated: unknown, messageTimes: number[]): { createdAt: string; updatedAt: string } {
  const known = messageTimes.filter(Number.isFinite);
  let c = sourceTime(created);
  let u = sourceTime(updated);
  if (!Number.isFinite(c)) c = known.length ? known[0] : 0;
  if (!Number.isFinite(u)) u = known.length ? known[known.length - 1] : c;
  return { createdAt: isoOf(c), updatedAt: isoOf(u) };
}

// ---- ChatGPT ---------------------------------------------------------------------------------

const silentTypes = new Set([
  'thoughts',
  'reasoning_recap',
  'tether_browsing_display',
  'sonic_webpage',
  'system_error',
  'user_editable_context',
  'model_editable_context',
  'computer_output',
  'super_widget',
]);

const isPicturePointer = (pointer: string) =>
  pointer.startsWith('file-service://') || pointer.startsWith('sediment://');

function partText(part: unknown, counts: ImportCounts): string | null {
  if (typeof part === 'string') return part;
  if (!isObject(part)) {
    counts.unknown += 1;
    return null;
  }
  const type = text(part.content_type);
  if (type === 'audio_transcription') return text(part.text);
  if (type === 'audio_asset_pointer' || type === 'video_container_asset_pointer' || type.startsWith('real_time_'))
    return null;
  if (type === 'image_asset_pointer' || isPicturePointer(text(part.asset_pointer))) {
    counts.pictures += 1;
    return PICTURE_LINE;
  }
  if (typeof part.text === 'string') return part.text;
  counts.unknown += 1;
  return null;
}

function partsText(parts: unknown, counts: ImportCounts): string {
  if (!Array.isArray(parts)) return '';
  return parts
    .map((p) => partText(p, counts))
    .filter((t): t is string => t !== null && t !== '')
    .join('\n\n');
}

function chatgptContent(content: Json, counts: ImportCounts): string {
  const type = text(content.content_type);
  if (silentTypes.has(type)) return '';
  if (type === 'text' || type === 'multimodal_text') return partsText(content.parts, counts);
  if (type === 'code') return fencedBlock(text(content.text), text(content.language));
  if (type === 'execution_output') return fencedBlock(text(content.text));
  if (type === 'tether_quote') {
    const quoted = text(content.text)
      .split('\n')
      .map((line) => `> ${line}`)
      .join('\n');
    return [text(content.title), quoted].filter(Boolean).join('\n\n');
  }
  if (Array.isArray(content.parts)) return partsText(content.parts, counts);
  if (typeof content.text === 'string') return content.text;
  counts.unknown += 1;
  return '';
}

type Node = { id: string; parent?: string; children: string[]; message?: Json };

function nodeOf(id: string, value: unknown): Node | null {
  if (!isObject(value)) return null;
  const children = Array.isArray(value.children)
    ? value.children.filter((c): c is string => typeof c === 'string')
    : [];
  const parent = typeof value.parent === 'string' ? value.parent : undefined;
  return { id, parent, children, message: isObject(value.message) ? value.message : undefined };
}

const messageTime = (node: Node | undefined) => (node?.message ? sourceTime(node.message.create_time) : NaN);

// Newest first; unknown times count as oldest.
function newest(ids: readonly string[], nodes: Map<string, Node>): string | undefined {
  let best: string | undefined;
  let bestTime = -Infinity;
  for (const id of ids) {
    if (!nodes.has(id)) continue;
    const t = messageTime(nodes.get(id));
    const value = Number.isFinite(t) ? t : -Infinity;
    if (best === undefined || value > bestTime) {
      best = id;
      bestTime = value;
    }
  }
  return best;
}

function newestTimeBelow(id: string, nodes: Map<string, Node>): number {
  let best = -Infinity;
  const stack = [id];
  const seen = new Set<string>();
  while (stack.length) {
    const next = stack.pop() as string;
    if (seen.has(next)) continue;
    seen.add(next);
    const node = nodes.get(next);
    if (!node) continue;
    const t = messageTime(node);
    if (Number.isFinite(t) && t > best) best = t;
    stack.push(...node.children);
  }
  return best;
}

function leafPath(nodes: Map<string, Node>): string | undefined {
  const roots = [...nodes.values()].filter((n) => !n.parent || !nodes.has(n.parent)).map((n) => n.id);
  let root: string | undefined;
  let rootTime = -Infinity;
  for (const id of roots) {
    const t = newestTimeBelow(id, nodes);
    if (root === undefined || t > rootTime) {
      root = id;
      rootTime = t;
    }
  }
  let at = root;
  const seen = new Set<string>();
  while (at && !seen.has(at)) {
    seen.add(at);
    const next = newest(nodes.get(at)?.children ?? [], nodes);
    if (!next) break;
    at = next;
  }
  return at;
}

function branchOf(mapping: Json, current: unknown): Node[] {
  const nodes = new Map<string, Node>();
  for (const [id, value] of Object.entries(mapping)) {
    const node = nodeOf(id, value);
    if (node) nodes.set(id, node);
  }
  const end = typeof current === 'string' && nodes.has(current) ? current : leafPath(nodes);
  const path: Node[] = [];
  const seen = new Set<string>();
  for (let at = end; at && nodes.has(at) && !seen.has(at); at = nodes.get(at)?.parent) {
    seen.add(at);
    path.push(nodes.get(at) as Node);
  }
  return path.reverse();
}

const isPythonTool = (name: string) => name === '' || name.startsWith('python');

function keptRole(message: Json, counts: ImportCounts): ImportedMessage['role'] | null {
  const author = isObject(message.author) ? message.author : {};
  const role = text(author.role);
  const metadata = isObject(message.metadata) ? message.metadata : {};
  const content = isObject(message.content) ? message.content : {};
  if (role === 'system') {
    if (metadata.is_user_system_message === true) counts.instructions += 1;
    return null;
  }
  if (metadata.is_visually_hidden_from_conversation === true) return null;
  const recipient = typeof message.recipient === 'string' ? message.recipient : 'all';
  if (role === 'tool') {
    return text(content.content_type) === 'execution_output' && isPythonTool(text(author.name)) ? 'assistant' : null;
  }
  if (role !== 'user' && role !== 'assistant') return null;
  if (recipient !== 'all') {
    const pythonCode = role === 'assistant' && text(content.content_type) === 'code' && recipient.startsWith('python');
    if (!pythonCode) return null;
  }
  return role;
}

function chatgptAttachments(message: Json, counts: ImportCounts): string[] {
  const metadata = isObject(message.metadata) ? message.metadata : {};
  if (!Array.isArray(metadata.attachments)) return [];
  const lines: string[] = [];
  for (const item of metadata.attachments) {
    if (!isObject(item) || text(item.mime_type).startsWith('image/')) continue;
    counts.files += 1;
    lines.push(attachedLine(text(item.name) || 'file'));
  }
  return lines;
}

function parseChatgpt(value: Json): ParsedElement {
  const sourceId = text(value.id) || text(value.conversation_id);
  if (!sourceId || !isObject(value.mapping)) return { skip: 'malformed' };
  const counts = zeroCounts();
  const messages: ImportedMessage[] = [];
  const times: number[] = [];
  for (const node of branchOf(value.mapping, value.current_node)) {
    const message = node.message;
    if (!message) continue;
    const role = keptRole(message, counts);
    if (!role) continue;
    const content = isObject(message.content) ? chatgptContent(message.content, counts) : '';
    const pieces = [content, ...(role === 'user' ? chatgptAttachments(message, counts) : [])].filter(Boolean);
    times.push(sourceTime(message.create_time));
    pushMessage(messages, role, pieces.join('\n\n'));
  }
  if (!messages.some((m) => m.role === 'user')) return { skip: 'empty' };
  const gizmo = text(value.gizmo_id);
  const conversation: ImportedConversation = {
    provider: 'chatgpt',
    sourceId,
    title: text(value.title),
    ...timesOf(value.create_time, value.update_time, times),
    messages,
    counts,
  };
  if (gizmo.startsWith('g-p-')) conversation.project = { id: gizmo, name: '' };
  return { conversation };
}

// ---- Claude ----------------------------------------------------------------------------------

type Artifact = { content: string; language: string; type: string; lost: boolean };

const artifactLanguage: Record<string, string> = {
  'application/vnd.ant.react': 'jsx',
  'text/html': 'html',
  'image/svg+xml': 'svg',
  'application/vnd.ant.mermaid': 'mermaid',
  'text/markdown': 'markdown',
};

function languageOfArtifact(artifact: Artifact): string {
  if (artifact.language) return artifact.language;
  for (const [type, language] of Object.entries(artifactLanguage)) if (artifact.type === type) return language;
  const short = artifact.type.split(/[./+]/).pop() ?? '';
  return ['react', 'html', 'svg', 'mermaid', 'markdown'].includes(short) ? (short === 'react' ? 'jsx' : short) : '';
}

function applyArtifact(input: Json, artifacts: Map<string, Artifact>): string | null {
  const id = text(input.id);
  if (!id) return null;
  const command = text(input.command);
  if (command === 'create' || command === 'rewrite') {
    const old = artifacts.get(id);
    artifacts.set(id, {
      content: text(input.content),
      language: text(input.language) || old?.language || '',
      type: text(input.type) || old?.type || '',
      lost: false,
    });
    return id;
  }
  if (command === 'update') {
    const artifact = artifacts.get(id);
    const oldText = typeof input.old_str === 'string' ? input.old_str : '';
    if (!artifact || !oldText || !artifact.content.includes(oldText)) {
      artifacts.set(id, { content: '', language: artifact?.language ?? '', type: artifact?.type ?? '', lost: true });
      return id;
    }
    artifact.content = artifact.content.replace(oldText, () => text(input.new_str));
    return id;
  }
  return null;
}

const pictureExtension = /\.(png|jpe?g|gif|webp|heic|heif|bmp|tiff?)$/i;

function claudeFiles(message: Json, counts: ImportCounts): string[] {
  const lines: string[] = [];
  if (Array.isArray(message.attachments)) {
    for (const item of message.attachments) {
      if (!isObject(item)) continue;
      const name = text(item.file_name) || 'file';
      const extracted = text(item.extracted_content);
      if (extracted) {
        const body =
          extracted.length > ATTACHMENT_TEXT_MAX ? `${cutAtCodePoint(extracted, ATTACHMENT_TEXT_MAX)}…` : extracted;
        lines.push(`Attached file: ${name}\n\n${body}`);
      } else {
        counts.files += 1;
        lines.push(attachedLine(name));
      }
    }
  }
  const files = Array.isArray(message.files) ? message.files : Array.isArray(message.files_v2) ? message.files_v2 : [];
  for (const item of files) {
    if (!isObject(item)) continue;
    const name = text(item.file_name);
    if (text(item.file_kind) === 'image' || pictureExtension.test(name)) {
      counts.pictures += 1;
      lines.push(PICTURE_LINE);
    } else if (name) {
      counts.files += 1;
      lines.push(attachedLine(name));
    }
  }
  return lines;
}

function claudeText(message: Json, artifacts: Map<string, Artifact>, counts: ImportCounts): string {
  if (!Array.isArray(message.content)) return text(message.text);
  const pieces: string[] = [];
  const touched: string[] = [];
  let sawText = false;
  for (const item of message.content) {
    if (!isObject(item)) {
      counts.unknown += 1;
      continue;
    }
    const type = text(item.type);
    if (type === 'text') {
      sawText = true;
      if (text(item.text)) pieces.push(text(item.text));
    } else if (type === 'thinking' || type === 'redacted_thinking' || type === 'tool_result') continue;
    else if (type === 'tool_use') {
      if (text(item.name) !== 'artifacts' || !isObject(item.input)) continue;
      const id = applyArtifact(item.input, artifacts);
      if (id && !touched.includes(id)) touched.push(id);
    } else if (type === 'image') {
      counts.pictures += 1;
      pieces.push(PICTURE_LINE);
    } else counts.unknown += 1;
  }
  for (const id of touched) {
    const artifact = artifacts.get(id) as Artifact;
    if (artifact.lost || !artifact.content) {
      counts.artifactsLost += 1;
      pieces.push(ARTIFACT_LOST_LINE);
    } else pieces.push(fencedBlock(artifact.content, languageOfArtifact(artifact)));
  }
  if (pieces.length === 0 && !sawText) return text(message.text);
  return pieces.join('\n\n');
}

function parseClaude(value: Json): ParsedElement {
  const sourceId = text(value.uuid);
  if (!sourceId || !Array.isArray(value.chat_messages)) return { skip: 'malformed' };
  const counts = zeroCounts();
  const artifacts = new Map<string, Artifact>();
  const messages: ImportedMessage[] = [];
  const times: number[] = [];
  for (const message of value.chat_messages) {
    if (!isObject(message)) continue;
    const sender = text(message.sender);
    if (sender !== 'human' && sender !== 'assistant') continue;
    const role = sender === 'human' ? 'user' : 'assistant';
    const body = claudeText(message, artifacts, counts);
    const extra = role === 'user' ? claudeFiles(message, counts) : [];
    times.push(sourceTime(message.created_at));
    pushMessage(messages, role, [body, ...extra].filter(Boolean).join('\n\n'));
  }
  if (!messages.some((m) => m.role === 'user')) return { skip: 'empty' };
  return {
    conversation: {
      provider: 'claude',
      sourceId,
      title: text(value.name),
      ...timesOf(value.created_at, value.updated_at, times),
      messages,
      counts,
    },
  };
}

/** One element's text, parsed and read as a conversation of either service. */
export function parseConversationElement(elementText: string): ParsedElement {
  let value: unknown;
  try {
    value = JSON.parse(elementText);
  } catch {
    return { skip: 'malformed' };
  }
  if (!isObject(value)) return { skip: 'malformed' };
  if (isObject(value.mapping)) return parseChatgpt(value);
  if (Array.isArray(value.chat_messages)) return parseClaude(value);
  if ('sessionId' in value) return { claudeCode: true };
  return { skip: 'malformed' };
}

// What of a chat or project may leave this device, and in which form. The real values behind
// Kloak placeholders never leave it: a Kloak chat goes only as a masked copy, and not at all
// while a real value would remain in it. Pure.
import type { ChatRecord } from '../chat/chat_records';
import { normalizeChatRecord } from '../chat/chat_records';
import { parseProjectRecord, type ProjectRecord } from '../chat/projects';
import { givenNameOf } from '../kloak/index';
import { toBase64url, utf8 } from './base64url';
import type { SyncPrims } from './prims';

export type Replacement = { value: string; placeholder: string };
export type MaskedChat = { record: ChatRecord; masked: boolean };

const PLACEHOLDER = /\[(?:TOKEN|Kloak)_\d+\]/gi;

export const placeholdersIn = (text: string): string[] => text.match(PLACEHOLDER) ?? [];

export function replacementList(
  mappings: readonly { original: string; placeholder: string; type: string }[],
): Replacement[] {
  const list: Replacement[] = [];
  const seen = new Set<string>();
  const add = (value: string, placeholder: string) => {
    const key = value.normalize('NFKC').toLowerCase();
    if (value.length < 2 || seen.has(key)) return;
    seen.add(key);
    list.push({ value, placeholder });
  };
  for (const m of mappings) add(m.original.trim(), m.placeholder);
  for (const m of mappings) {
    if (m.type !== 'PERSON_NAME') continue;
    const given = givenNameOf(m.original.trim());
    if (given) add(given, m.placeholder);
  }
  return list.sort((a, b) => b.value.length - a.value.length);
}

const escape = (c: string): string => c.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
const WORDISH = /[\p{L}\p{N}]/u;

function valuePattern(value: string): RegExp {
  const v = value.normalize('NFKC');
  const body = v
    .split(/(\s+)/u)
    .map((piece) => (/^\s+$/u.test(piece) ? '\\s+' : [...piece].map(escape).join('')))
    .join('');
  const first = [...v][0] ?? '';
  const last = [...v].at(-1) ?? '';
  const before = WORDISH.test(first) ? '(?<![\\p{L}\\p{N}])' : '';
  const after = WORDISH.test(last) ? '(?![\\p{L}\\p{N}])' : '';
  return new RegExp(`${before}${body}${after}`, 'giu');
}

export function maskText(text: string, list: readonly Replacement[]): string {
  let out = text.normalize('NFKC');
  for (const r of list) out = out.replace(valuePattern(r.value), () => r.placeholder);
  return out;
}

export function stillMatches(text: string, list: readonly Replacement[]): boolean {
  const t = text.normalize('NFKC');
  return list.some((r) => valuePattern(r.value).test(t));
}

type Snapshot = ChatRecord['snapshot'];

function maskedSnapshot(snapshot: Snapshot, list: readonly Replacement[]): Snapshot {
  return {
    ...snapshot,
    mappings: [],
    viewMode: 'protected',
    wireHistory: snapshot.wireHistory.map((m) => ({ role: m.role, content: maskText(m.content, list) })),
    displayHistory: snapshot.displayHistory.map((m) => {
      const out = { ...m, content: maskText(m.content, list) };
      if (m.sources?.length)
        out.sources = m.sources.map((s) => ({ ...s, title: maskText(s.title, list), url: maskText(s.url, list) }));
      return out;
    }),
  };
}

function textsOf(record: ChatRecord): string[] {
  const out = [record.meta.title];
  for (const m of record.snapshot.wireHistory) out.push(m.content);
  for (const m of record.snapshot.displayHistory) {
    out.push(m.content);
    for (const s of m.sources ?? []) out.push(s.title, s.url);
  }
  return out;
}

export function maskForSync(value: ChatRecord, forceMasked: boolean): MaskedChat | null {
  const record = normalizeChatRecord(structuredClone(value));
  if (!record) return null;
  const withoutMappings = (masked: boolean): MaskedChat => ({
    record: { ...record, snapshot: { ...record.snapshot, mappings: [] } },
    masked,
  });
  if (forceMasked) return withoutMappings(true);
  if (record.meta.conversationMode === 'open_research') return withoutMappings(false);
  if (record.snapshot.mappings.length === 0) return { record, masked: false };
  const list = replacementList(record.snapshot.mappings);
  const copy: ChatRecord = {
    version: 1,
    meta: { ...record.meta, title: maskText(record.meta.title, list), unread: false },
    snapshot: maskedSnapshot(record.snapshot, list),
  };
  if (textsOf(copy).some((t) => stillMatches(t, list))) return null;
  return { record: copy, masked: true };
}

export function maskProjectForSync(value: ProjectRecord): ProjectRecord | null {
  const project = parseProjectRecord(structuredClone(value));
  if (!project) return null;
  const vault = project.vault ?? [];
  const current = project.vaultAt === project.updatedAt;
  delete project.vault;
  delete project.vaultAt;
  if (project.mode === 'open_research') {
    delete project.maskedCopy;
    return project;
  }
  if (project.maskedCopy) return project;
  if (!current) return null;
  const renumber = new Map<string, string>();
  for (const entry of vault)
    if (!renumber.has(entry.placeholder)) renumber.set(entry.placeholder, `[PROJECT_${renumber.size + 1}]`);
  const list = replacementList(
    vault.map((e) => ({
      original: e.original,
      type: e.type,
      placeholder: renumber.get(e.placeholder) ?? '[PROJECT_0]',
    })),
  );
  const renamed = (text: string) => {
    let out = maskText(text, list);
    for (const [old, next] of renumber) out = out.split(old).join(next);
    return out;
  };
  project.name = renamed(project.name);
  project.instructions = renamed(project.instructions);
  project.maskedCopy = true;
  if (stillMatches(project.name, list) || stillMatches(project.instructions, list)) return null;
  return project;
}

/** JSON with object keys in a fixed order, so equal content gives equal text. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>)
      .filter(([, v]) => v !== undefined)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([k, v]) => `${JSON.stringify(k)}:${canonicalJson(v)}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

export async function contentMark(prims: SyncPrims, chat: MaskedChat): Promise<string> {
  const meta: Record<string, unknown> = { ...chat.record.meta };
  delete meta.updatedAt;
  delete meta.unread;
  const text = canonicalJson({ masked: chat.masked, meta, snapshot: chat.record.snapshot });
  return toBase64url((await prims.sha256(utf8(text))).subarray(0, 16));
}

// How an incoming chat relates to the local one. A device that holds the written copy of a chat
// never lets a masked copy overwrite it. Times are compared as instants, never as text: an
// offset-bearing time sorts wrongly as text, and a time that does not parse never wins. Pure.
import type { ChatRecord } from '../chat/chat_records';
import { maskText, placeholdersIn, replacementList } from './sync_masking';

export type MergeDecision = 'replace' | 'meta' | 'ignore';

const timeOf = (text: string | undefined): number => (text === undefined ? NaN : Date.parse(text));

/** Whether `incoming` is a later time than `local`; an unparseable incoming time never is. */
export function isLaterTime(incoming: string | undefined, local: string | undefined): boolean {
  const a = timeOf(incoming);
  if (Number.isNaN(a)) return false;
  const b = timeOf(local);
  return Number.isNaN(b) || a > b;
}

/** The later of two times, by instant; a time that does not parse loses. */
export function laterTime(a: string | undefined, b: string | undefined): string | undefined {
  if (a === undefined) return Number.isNaN(timeOf(b)) ? undefined : b;
  if (b === undefined) return Number.isNaN(timeOf(a)) ? undefined : a;
  return isLaterTime(b, a) ? b : Number.isNaN(timeOf(a)) ? undefined : a;
}

type Message = { role: string; content: string };
const fingerprint = (r: ChatRecord): Message[] =>
  r.snapshot.displayHistory.map((m) => ({ role: m.role, content: m.content }));

function beginsWith(a: Message[], b: Message[]): boolean {
  return b.every((m, i) => a[i] && a[i].role === m.role && a[i].content === m.content);
}
const extendsChat = (a: ChatRecord, b: ChatRecord) => {
  const fa = fingerprint(a);
  const fb = fingerprint(b);
  return fa.length > fb.length && beginsWith(fa, fb);
};
export const containsChat = (a: ChatRecord, b: ChatRecord): boolean => {
  const fa = fingerprint(a);
  const fb = fingerprint(b);
  return fa.length >= fb.length && beginsWith(fa, fb);
};

function bringsPlaceholders(a: string, b: string): boolean {
  if (a === b) return false;
  const had = new Set(placeholdersIn(a).map((p) => p.toLowerCase()));
  return placeholdersIn(b).some((p) => !had.has(p.toLowerCase()));
}

export function introducesPlaceholders(a: ChatRecord, b: ChatRecord): boolean {
  const pairs: [string, string][] = [[a.meta.title, b.meta.title]];
  const da = a.snapshot.displayHistory;
  const db = b.snapshot.displayHistory;
  for (let i = 0; i < Math.min(da.length, db.length); i++) {
    pairs.push([da[i].content, db[i].content]);
    const sa = da[i].sources ?? [];
    const sb = db[i].sources ?? [];
    for (let k = 0; k < Math.min(sa.length, sb.length); k++)
      pairs.push([sa[k].title, sb[k].title], [sa[k].url, sb[k].url]);
  }
  const wa = a.snapshot.wireHistory;
  const wb = b.snapshot.wireHistory;
  for (let i = 0; i < Math.min(wa.length, wb.length); i++) pairs.push([wa[i].content, wb[i].content]);
  return pairs.some(([x, y]) => bringsPlaceholders(x, y));
}

const SPLIT = /\[(?:TOKEN|Kloak)_\d+\]/i;

export function fitsPlaceholderTemplate(template: string, text: string): boolean {
  if (template === text) return true;
  const count = placeholdersIn(template).length;
  if (count === 0) return false;
  const pieces = template.split(new RegExp(SPLIT.source, 'gi'));
  if (pieces.every((p) => p === '')) {
    const spaces = (text.match(/\s/g) ?? []).length;
    return text.length >= count && text.length <= 64 * count && spaces <= 3 * count;
  }
  const first = pieces[0];
  const last = pieces[pieces.length - 1];
  if (!text.startsWith(first) || !text.endsWith(last)) return false;
  let at = first.length;
  for (const inner of pieces.slice(1, -1)) {
    const found = text.indexOf(inner, at + 1);
    if (found < 0) return false;
    at = found + inner.length;
  }
  return text.length - last.length - at >= 1;
}

export function historiesConflict(local: ChatRecord, incoming: ChatRecord): boolean {
  const lists: [Message[], Message[]][] = [
    [local.snapshot.displayHistory, incoming.snapshot.displayHistory],
    [local.snapshot.wireHistory, incoming.snapshot.wireHistory],
  ];
  for (const [l, n] of lists)
    for (let i = 0; i < Math.min(l.length, n.length); i++)
      if (l[i].role !== n[i].role || !fitsPlaceholderTemplate(l[i].content, n[i].content)) return true;
  return false;
}

export function mergeWrittenCopy(local: ChatRecord, incoming: ChatRecord): ChatRecord {
  const out = structuredClone(incoming);
  const localCount = placeholdersIn(local.meta.title).length;
  const incomingCount = placeholdersIn(incoming.meta.title).length;
  out.meta.title = localCount > incomingCount ? incoming.meta.title : local.meta.title;
  out.meta.updatedAt = laterTime(local.meta.updatedAt, incoming.meta.updatedAt) ?? incoming.meta.updatedAt;
  const last = laterTime(local.meta.lastMessageAt, incoming.meta.lastMessageAt);
  if (last) out.meta.lastMessageAt = last;
  const ld = local.snapshot.displayHistory;
  const lw = local.snapshot.wireHistory;
  const nd = incoming.snapshot.displayHistory;
  const nw = incoming.snapshot.wireHistory;
  if (nd.length < ld.length) {
    out.snapshot.displayHistory = [...structuredClone(nd), ...structuredClone(ld.slice(nd.length))];
    out.snapshot.wireHistory = [...structuredClone(nw), ...structuredClone(lw.slice(nw.length))];
  }
  return out;
}

export function mergeChatMeta(local: ChatRecord, incoming: ChatRecord): ChatRecord {
  const out = structuredClone(local);
  const mappings = local.snapshot.mappings;
  const localTitleThere = mappings.length ? maskText(local.meta.title, replacementList(mappings)) : local.meta.title;
  out.meta.title = incoming.meta.title === localTitleThere ? local.meta.title : incoming.meta.title;
  if (incoming.meta.favorite) out.meta.favorite = true;
  else delete out.meta.favorite;
  out.meta.updatedAt = incoming.meta.updatedAt;
  const last = laterTime(local.meta.lastMessageAt, incoming.meta.lastMessageAt);
  if (last) out.meta.lastMessageAt = last;
  return out;
}

export function laterLastMessage(record: ChatRecord, other: ChatRecord): ChatRecord {
  const last = laterTime(record.meta.lastMessageAt, other.meta.lastMessageAt);
  if (!last || last === record.meta.lastMessageAt) return record;
  return { ...record, meta: { ...record.meta, lastMessageAt: last } };
}

const sameFavourite = (a: ChatRecord, b: ChatRecord) => (a.meta.favorite === true) === (b.meta.favorite === true);

export function decideChatMerge(local: ChatRecord | null, incoming: ChatRecord, masked: boolean): MergeDecision {
  if (!local) return 'replace';
  const newer = isLaterTime(incoming.meta.updatedAt, local.meta.updatedAt);
  if (
    local.meta.conversationMode === 'protected' &&
    local.snapshot.mappings.length > 0 &&
    (masked || incoming.snapshot.mappings.length === 0)
  ) {
    const keepsTitle = mergeChatMeta(local, incoming).meta.title === local.meta.title;
    return (keepsTitle && sameFavourite(local, incoming)) || !newer ? 'ignore' : 'meta';
  }
  if (extendsChat(incoming, local)) return 'replace';
  const same = containsChat(local, incoming) && containsChat(incoming, local);
  if (extendsChat(local, incoming) || same) {
    return (local.meta.title === incoming.meta.title && sameFavourite(local, incoming)) || !newer ? 'ignore' : 'meta';
  }
  return newer ? 'replace' : 'ignore';
}

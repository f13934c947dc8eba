// Thumbnails of sent photos: made when a slot takes a photo, held as pending until the sent
// message that carries the file appears in the thread, then kept under that message's index.
// Nothing here is stored; a new conversation starts empty.

export type Thumbnail = { data: string; width: number; height: number; more?: Thumbnail[] };
type Entry = { thumb: Thumbnail; name: string; after: number; index?: number };
export type ThumbState = {
  conversationId: string;
  thumbs: Readonly<Record<number, Thumbnail>>;
  pending: Entry | null;
  second: Entry | null;
};
export type ThreadLine = { role: string; content: string };

const MAX_KEPT = 48;
const THUMB_SIDE = 256;

export const emptyThumbs = (conversationId: string): ThumbState => ({
  conversationId,
  thumbs: {},
  pending: null,
  second: null,
});

const isSide = (n: unknown) => Number.isInteger(n) && (n as number) >= 1 && (n as number) <= THUMB_SIDE;

/** A thumbnail the screen may draw: JPEG Base64 of 32 to 120,000 characters and sides of 1 to 256. */
export function isThumbnail(value: Thumbnail): boolean {
  return (
    typeof value.data === 'string' &&
    value.data.length >= 32 &&
    value.data.length <= 120_000 &&
    /^[A-Za-z0-9+/]+={0,2}$/.test(value.data) &&
    isSide(value.width) &&
    isSide(value.height)
  );
}

/** The size a photo is drawn at for its thumbnail: the longest side at most 256, each at least 1. */
export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, THUMB_SIDE / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** A slot's new thumbnail, pending until its message is sent; a new first one drops a second of its name. */
export function holdThumb(
  state: ThumbState,
  slot: 'first' | 'second',
  thumb: Thumbnail,
  name: string,
  after: number,
): ThumbState {
  const entry: Entry = { thumb, name, after };
  if (slot === 'second') return { ...state, second: entry };
  return { ...state, pending: entry, second: state.second?.name === name ? null : state.second };
}

/** Another conversation opened: no thumbnails, and only the entries not yet bound, from its start. */
export function switchConversation(state: ThumbState, conversationId: string): ThumbState {
  const unbound = (entry: Entry | null) => (entry && entry.index === undefined ? { ...entry, after: 0 } : null);
  return { conversationId, thumbs: {}, pending: unbound(state.pending), second: unbound(state.second) };
}

const isAttachmentMessage = (line: ThreadLine | undefined) =>
  line?.role === 'user' && /\[FILE:[^\]]*\]|^Attached (file|image):/im.test(line.content);

/** The state after the thread changed: stale thumbnails dropped, the pending one bound to its message. */
export function bindThumbs(state: ThumbState, history: readonly ThreadLine[]): ThumbState {
  const thumbs: Record<number, Thumbnail> = {};
  for (const [key, thumb] of Object.entries(state.thumbs))
    if (isAttachmentMessage(history[Number(key)])) thumbs[Number(key)] = thumb;
  const usePending = state.pending !== null;
  const entry = state.pending ?? state.second;
  if (!entry) return { ...state, thumbs };
  const lastUser = history.findLastIndex((line) => line.role === 'user');
  if (lastUser < entry.after) return { ...state, thumbs };
  const drop = (): ThumbState =>
    usePending ? { ...state, thumbs, pending: null } : { ...state, thumbs, second: null };
  const message = history[lastUser];
  if (entry.index !== undefined && lastUser > entry.index) return drop();
  if (!isAttachmentMessage(message) || !message.content.includes(`[FILE:${entry.name}]`)) return drop();
  const withSecond =
    usePending && state.second && message.content.includes(`[FILE:${state.second.name}]`)
      ? { ...entry.thumb, more: [state.second.thumb] }
      : entry.thumb;
  thumbs[lastUser] = withSecond;
  const kept = Object.keys(thumbs)
    .map(Number)
    .sort((a, b) => b - a)
    .slice(0, MAX_KEPT);
  const trimmed: Record<number, Thumbnail> = {};
  for (const key of kept) trimmed[key] = thumbs[key];
  const bound = { ...entry, index: lastUser };
  return usePending ? { ...state, thumbs: trimmed, pending: bound } : { ...state, thumbs: trimmed, second: bound };
}

/** The size a thumbnail is drawn at in the thread: its longer side 148, neither side below 64. */
export function shownThumbSize(thumb: Thumbnail): { width: number; height: number } {
  const scale = 148 / Math.max(thumb.width, thumb.height);
  return {
    width: Math.max(64, Math.round(thumb.width * scale)),
    height: Math.max(64, Math.round(thumb.height * scale)),
  };
}

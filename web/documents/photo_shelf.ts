// The conversation's last two sent photos, so a follow-up question can send one again. An entry
// matches only while its message still reads as it did when the photo went out. Lives as long
// as the main chat screen; nothing is stored.
import type { ChatImage } from '../chat/chat_types';
import type { PhotoShelf } from '../chat/picture_contribution';

export const SHELF_NAMES: Readonly<Record<string, string>> = Object.freeze({
  'image/jpeg': 'photo.jpg',
  'image/png': 'photo.png',
  'image/webp': 'photo.webp',
  'image/gif': 'photo.gif',
});
const MIN_DATA = 32;
const MAX_DATA = 4_666_668;
const KEPT = 2;

type Entry = { conversationId: string; index: number; display: string; image: ChatImage };

export type ClearablePhotoShelf = PhotoShelf & { clear(): void };

export function createPhotoShelf(): ClearablePhotoShelf {
  let entries: Entry[] = [];
  return {
    remember(conversationId, index, display, image) {
      if (!conversationId || !Number.isInteger(index) || index < 0) return;
      if (!(image.mime in SHELF_NAMES) || image.data.length < MIN_DATA || image.data.length > MAX_DATA) return;
      const kept = entries.filter((e) => e.conversationId === conversationId && e.index !== index);
      entries = [...kept, { conversationId, index, display, image: { mime: image.mime, data: image.data } }].slice(
        -KEPT,
      );
    },
    find(conversationId, displayHistory, index) {
      const entry = entries.find((e) => e.conversationId === conversationId && e.index === index);
      const message = displayHistory[index];
      if (!entry || !message || message.role !== 'user' || message.content !== entry.display) return null;
      return entry.image;
    },
    clear() {
      entries = [];
    },
  };
}

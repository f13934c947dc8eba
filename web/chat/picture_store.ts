// The pictures the assistant made, kept sealed in the IndexedDB database "orvane-pictures" so that
// chat records carry only a short reference ("orvane-made:<name>"). The name is the picture's
// own hash, so keeping one twice gives one record.
//
// Seals happen before a transaction opens: a transaction commits at the first await that is not
// one of its own requests.
import type { LocalSeal } from '../store/local_seal';
import { openObjectStoreDatabase } from '../store/indexeddb_open';
import { DATABASES } from '../store/storage_keys';
import { wellFormedJson } from '../store/well_formed_json';
import { isMadePictureName, lastMadePicture, madePictureLink, PICTURE_NOT_KEPT } from './made_pictures';
import { pngSizeOfBytes, type PixelSize } from './png_size';

const STORE = 'pictures';
const VERSION = 1;

export const PICTURE_STORE_LIMIT = 209_715_200;
export const THUMBNAIL_SIDE = 160;

export type PictureEntry = { name: string; chatId?: string; createdAt: string; bytes: number };

type PictureRecord = PictureEntry & { full: string; thumb?: string };

export const pictureLabel = (name: string): string => `picture:${name}`;
export const thumbnailLabel = (name: string): string => `picture-thumb:${name}`;

/** Makes a JPEG thumbnail data URL of the image, or nothing. */
export type MakeThumbnail = (dataUrl: string) => Promise<string | undefined>;

/** The thumbnail's size: the longer side at most 160 pixels, never enlarged. */
export function thumbnailSize(source: PixelSize): PixelSize {
  const scale = Math.min(1, THUMBNAIL_SIDE / Math.max(source.width, source.height));
  return {
    width: Math.max(1, Math.round(source.width * scale)),
    height: Math.max(1, Math.round(source.height * scale)),
  };
}

function loadImage(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('image did not load'));
    image.src = dataUrl;
  });
}

/** The page's thumbnail maker: the image drawn scaled on a canvas, as JPEG of quality 0.8. */
export const canvasThumbnail: MakeThumbnail = async (dataUrl) => {
  if (typeof document === 'undefined') return undefined;
  const image = await loadImage(dataUrl);
  const natural = { width: image.naturalWidth, height: image.naturalHeight };
  if (natural.width < 1 || natural.height < 1) return undefined;
  const size = thumbnailSize(natural);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return undefined;
  context.drawImage(image, 0, 0, size.width, size.height);
  const jpeg = canvas.toDataURL('image/jpeg', 0.8);
  return jpeg.startsWith('data:image/jpeg') ? jpeg : undefined;
};

type MadePicture = { mime: 'image/png' | 'image/jpeg'; bytes: Uint8Array<ArrayBuffer> };

function decodeMadePicture(dataUrl: string): MadePicture | undefined {
  const match = /^data:(image\/(?:png|jpeg));base64,([A-Za-z0-9+/]*={0,2})$/.exec(dataUrl);
  if (!match) return undefined;
  let binary: string;
  try {
    binary = atob(match[2]);
  } catch {
    return undefined;
  }
  if (binary.length === 0) return undefined;
  return { mime: match[1] as MadePicture['mime'], bytes: Uint8Array.from(binary, (c) => c.charCodeAt(0)) };
}

async function nameOf(picture: MadePicture): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', picture.bytes));
  const hex = [...digest.subarray(0, 16)].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `orvane-made-${hex}.${picture.mime === 'image/png' ? 'png' : 'jpg'}`;
}

// A PNG is decoded only when its header gives a size in range: decoding is where a huge claimed
// size would cost memory.
async function thumbnailOf(dataUrl: string, picture: MadePicture, make: MakeThumbnail): Promise<string | undefined> {
  if (picture.mime === 'image/png' && !pngSizeOfBytes(picture.bytes)) return undefined;
  try {
    return await make(dataUrl);
  } catch {
    return undefined;
  }
}

function requestError(request: IDBRequest | IDBTransaction): Error {
  const message = request.error?.message;
  return new Error(message ? message : 'IndexedDB write failed');
}

export interface PictureStoreOptions {
  factory: IDBFactory | null;
  seal: LocalSeal;
  makeThumbnail?: MakeThumbnail;
  now?: () => Date;
}

export class PictureStore {
  private connection: Promise<IDBDatabase> | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly options: PictureStoreOptions) {}

  private open(): Promise<IDBDatabase> {
    if (this.connection) return this.connection;
    const factory = this.options.factory;
    const opening = openObjectStoreDatabase(
      factory,
      DATABASES.pictures,
      VERSION,
      { name: STORE, options: { keyPath: 'name' } },
      () => {
        if (this.connection === opening) this.connection = null;
      },
    );
    this.connection = opening;
    opening.catch(() => {
      if (this.connection === opening) this.connection = null;
    });
    return opening;
  }

  private async run<T>(mode: IDBTransactionMode, act: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    const db = await this.open();
    return new Promise<T>((resolve, reject) => {
      let tx: IDBTransaction;
      let request: IDBRequest<T>;
      try {
        tx = db.transaction(STORE, mode);
        request = act(tx.objectStore(STORE));
      } catch (err) {
        reject(err instanceof Error ? err : new Error('IndexedDB write failed'));
        return;
      }
      request.onerror = (event) => {
        event.preventDefault();
        reject(requestError(request));
      };
      tx.oncomplete = () => resolve(request.result);
      tx.onabort = () => reject(requestError(tx));
    });
  }

  private async record(name: string): Promise<PictureRecord | undefined> {
    const value = await this.run<unknown>('readonly', (store) => store.get(name));
    return parsePictureRecord(value);
  }

  private async all(): Promise<PictureRecord[]> {
    const values = await this.run<unknown[]>('readonly', (store) => store.getAll());
    return values.map(parsePictureRecord).filter((r): r is PictureRecord => r !== undefined);
  }

  private changed(): void {
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  /** Keeps a made picture; resolves to its name. */
  async keep(dataUrl: string, chatId?: string): Promise<string> {
    const picture = decodeMadePicture(dataUrl);
    if (!picture) throw new Error('not a made picture');
    const name = await nameOf(picture);
    const existing = await this.record(name);
    if (existing) {
      if (chatId && !existing.chatId) {
        await this.run('readwrite', (store) => store.put({ ...existing, chatId }));
        this.changed();
      }
      return name;
    }
    const thumb = await thumbnailOf(dataUrl, picture, this.options.makeThumbnail ?? canvasThumbnail);
    const full = await this.options.seal.seal(dataUrl, pictureLabel(name));
    const sealedThumb = thumb ? await this.options.seal.seal(thumb, thumbnailLabel(name)) : undefined;
    const record: PictureRecord = {
      name,
      createdAt: (this.options.now ?? (() => new Date()))().toISOString(),
      bytes: picture.bytes.length,
      full,
    };
    if (chatId) record.chatId = chatId;
    if (sealedThumb) record.thumb = sealedThumb;
    await this.run('readwrite', (store) => store.put(record));
    await this.evict(name).catch(() => undefined);
    this.changed();
    return name;
  }

  // Newest first, every record past the limit goes, oldest first; never the one just kept.
  private async evict(kept: string): Promise<void> {
    const records = (await this.all()).sort(newestFirst);
    let total = 0;
    const over: string[] = [];
    for (const record of records) {
      total += record.bytes;
      if (total > PICTURE_STORE_LIMIT && record.name !== kept) over.push(record.name);
    }
    for (const name of over.reverse()) await this.run('readwrite', (store) => store.delete(name));
  }

  private async opened(name: string, field: 'full' | 'thumb', label: string): Promise<string | undefined> {
    if (!isMadePictureName(name)) return undefined;
    try {
      const blob = (await this.record(name))?.[field];
      return blob ? await this.options.seal.open(blob, label) : undefined;
    } catch {
      return undefined;
    }
  }

  picture(name: string): Promise<string | undefined> {
    return this.opened(name, 'full', pictureLabel(name));
  }

  thumb(name: string): Promise<string | undefined> {
    return this.opened(name, 'thumb', thumbnailLabel(name));
  }

  async list(): Promise<PictureEntry[]> {
    try {
      return (await this.all()).sort(newestFirst).map(({ name, chatId, createdAt, bytes }) => {
        const entry: PictureEntry = { name, createdAt, bytes };
        if (chatId) entry.chatId = chatId;
        return entry;
      });
    } catch {
      return [];
    }
  }

  async remove(name: string): Promise<void> {
    await this.run('readwrite', (store) => store.delete(name));
    this.changed();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Closes the connection (tests and page teardown). */
  async close(): Promise<void> {
    const open = this.connection;
    this.connection = null;
    if (open) (await open.catch(() => null))?.close();
  }
}

function newestFirst(a: PictureEntry, b: PictureEntry): number {
  return Date.parse(b.createdAt) - Date.parse(a.createdAt) || (a.name < b.name ? 1 : -1);
}

function parsePictureRecord(value: unknown): PictureRecord | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (!isMadePictureName(v.name) || typeof v.createdAt !== 'string' || typeof v.full !== 'string') return undefined;
  if (typeof v.bytes !== 'number' || !Number.isFinite(v.bytes) || v.bytes < 0) return undefined;
  const record: PictureRecord = { name: v.name, createdAt: v.createdAt, bytes: v.bytes, full: v.full };
  if (typeof v.chatId === 'string') record.chatId = v.chatId;
  if (typeof v.thumb === 'string') record.thumb = v.thumb;
  return record;
}

// ---- Pictures out of chat records --------------------------------------------------------------

export type KeepPicture = (dataUrl: string, chatId: string) => Promise<string>;

const anyInlineLink = /!\[[^\]]*\]\((data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/=]*)\)/g;

type RecordShape = {
  version: unknown;
  meta: { id?: unknown; conversationMode?: unknown; picture?: unknown };
  snapshot: { displayHistory?: unknown };
};

function asRecordShape(value: unknown): RecordShape | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (v.version !== 1 || typeof v.meta !== 'object' || v.meta === null) return undefined;
  if (typeof v.snapshot !== 'object' || v.snapshot === null) return undefined;
  return v as RecordShape;
}

function replaceInStrings(value: unknown, replace: (text: string) => string): unknown {
  if (typeof value === 'string') return value.includes('data:image/') ? replace(value) : value;
  if (Array.isArray(value)) return value.map((item) => replaceInStrings(item, replace));
  if (typeof value === 'object' && value !== null) {
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) out[key] = replaceInStrings(item, replace);
    return out;
  }
  return value;
}

const notKept = (text: string): string => text.replace(anyInlineLink, PICTURE_NOT_KEPT);

/**
 * A chat record's text as it may be sealed: inline PNG and JPEG pictures of a Direct chat move to
 * the pictures store and leave a made-picture link; every other inline picture (a Kloak chat's, or
 * one that could not be kept) leaves the not-kept sentence.
 */
export async function movePicturesOut(recordText: string, keep: KeepPicture): Promise<string> {
  if (!recordText.includes('data:image/')) return recordText;
  let parsed: unknown;
  try {
    parsed = JSON.parse(recordText);
  } catch {
    parsed = undefined;
  }
  const record = asRecordShape(parsed);
  if (!record) return notKept(recordText);
  const direct = record.meta.conversationMode === 'open_research';
  const chatId = typeof record.meta.id === 'string' ? record.meta.id : '';
  const kept = new Map<string, string | undefined>();
  if (direct) {
    const found = new Set<string>();
    replaceInStrings(record, (text) => {
      for (const match of text.matchAll(anyInlineLink))
        if (!match[1].startsWith('data:image/webp')) found.add(match[1]);
      return text;
    });
    for (const dataUrl of found) {
      try {
        kept.set(dataUrl, await keep(dataUrl, chatId));
      } catch {
        kept.set(dataUrl, undefined);
      }
    }
  }
  const moved = replaceInStrings(record, (text) =>
    text.replace(anyInlineLink, (_link, dataUrl: string) => {
      const name = kept.get(dataUrl);
      return name ? madePictureLink(name) : PICTURE_NOT_KEPT;
    }),
  ) as RecordShape;
  const history = Array.isArray(moved.snapshot.displayHistory) ? moved.snapshot.displayHistory : [];
  const picture = direct
    ? lastMadePicture(history.filter((m): m is { role: string; content: string } => typeof m?.content === 'string'))
    : undefined;
  if (picture) moved.meta.picture = picture;
  else delete moved.meta.picture;
  return wellFormedJson(moved);
}

// The older back end: every chat file in one sealed snapshot under "orvane.bookmarks.fs.v1".
// It runs inside a chat-store job, which already holds the storage chain, so it reads and writes
// the key directly rather than queueing behind itself.
//
// A snapshot that is there but does not open (or does not parse) is kept as it is: it reads as
// empty, and every write over it is refused, so a locked vault never costs the chats inside it.
import { PICTURE_NOT_KEPT, inlineImageLink } from './made_pictures';
import type { BrowserStores } from '../store/browser_stores';
import { DOCUMENT_DIRECTORY, isDirectoryPath, type ChatFileInfo, type ChatFiles } from './chat_files';
import { isSealedBlob } from '../store/local_seal';
import { SealUnavailableError } from '../store/seal_errors';
import { STORAGE_KEYS } from '../store/storage_keys';
import { wellFormedJson } from '../store/well_formed_json';

const KEY = STORAGE_KEYS.bookmarksFs;

export type LegacySnapshot = { files: Record<string, string>; dirs: string[] };

export type LegacySnapshotRead =
  { state: 'absent' | 'opened'; snapshot: LegacySnapshot } | { state: 'unreadable'; snapshot: LegacySnapshot };

const emptySnapshot = (): LegacySnapshot => ({ files: {}, dirs: ['web://'] });

function parseSnapshot(text: string): LegacySnapshot | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof value !== 'object' || value === null) return undefined;
  const raw = value as { files?: unknown; dirs?: unknown };
  if (typeof raw.files !== 'object' || raw.files === null) return undefined;
  const snapshot = emptySnapshot();
  for (const [path, text] of Object.entries(raw.files)) if (typeof text === 'string') snapshot.files[path] = text;
  if (Array.isArray(raw.dirs))
    for (const dir of raw.dirs) if (typeof dir === 'string' && !snapshot.dirs.includes(dir)) snapshot.dirs.push(dir);
  return snapshot;
}

function withoutInlinePictures(snapshot: LegacySnapshot): LegacySnapshot {
  const files: Record<string, string> = {};
  for (const [path, text] of Object.entries(snapshot.files))
    files[path] = text.includes('data:image/') ? text.replace(inlineImageLink, PICTURE_NOT_KEPT) : text;
  return { files, dirs: [...snapshot.dirs] };
}

async function sealSnapshot(stores: BrowserStores, snapshot: LegacySnapshot, stillOpen: () => boolean): Promise<void> {
  const blob = await stores.seal.seal(wellFormedJson(withoutInlinePictures(snapshot)), KEY);
  if (!stillOpen()) throw new SealUnavailableError();
  stores.local.setItem(KEY, blob);
}

/** Reads the snapshot; a refused open (SealUnavailableError) is passed on. */
export async function readLegacySnapshot(stores: BrowserStores, stillOpen: () => boolean): Promise<LegacySnapshotRead> {
  const stored = stores.local.getItem(KEY);
  if (stored === null) return { state: 'absent', snapshot: emptySnapshot() };
  if (!isSealedBlob(stored)) {
    const plain = parseSnapshot(stored);
    if (!plain) return { state: 'unreadable', snapshot: emptySnapshot() };
    // Older versions kept it in plain text; it is sealed on first sight.
    await sealSnapshot(stores, plain, stillOpen).catch(() => undefined);
    return { state: 'opened', snapshot: plain };
  }
  let text: string;
  try {
    text = await stores.seal.open(stored, KEY);
  } catch (err) {
    if (err instanceof SealUnavailableError) throw err;
    return { state: 'unreadable', snapshot: emptySnapshot() };
  }
  const snapshot = parseSnapshot(text);
  return snapshot ? { state: 'opened', snapshot } : { state: 'unreadable', snapshot: emptySnapshot() };
}

export class LegacyChatFiles implements ChatFiles {
  readonly documentDirectory = DOCUMENT_DIRECTORY;
  private readonly snapshot: LegacySnapshot;
  private readonly writable: boolean;

  constructor(
    private readonly stores: BrowserStores,
    read: LegacySnapshotRead,
    private readonly stillOpen: () => boolean,
  ) {
    this.snapshot = read.snapshot;
    this.writable = read.state !== 'unreadable';
  }

  // Each change is written back at once; a failed write puts the previous state back.
  private async change(apply: () => void, undo: () => void): Promise<void> {
    if (!this.writable) throw new Error('legacy chat store unreadable');
    apply();
    try {
      await sealSnapshot(this.stores, this.snapshot, this.stillOpen);
    } catch (err) {
      undo();
      throw err;
    }
  }

  private restoreFile(path: string, previous: string | undefined): void {
    if (previous === undefined) delete this.snapshot.files[path];
    else this.snapshot.files[path] = previous;
  }

  async getInfoAsync(path: string): Promise<ChatFileInfo> {
    if (Object.hasOwn(this.snapshot.files, path))
      return { exists: true, isDirectory: false, size: this.snapshot.files[path].length };
    if (isDirectoryPath(path)) return { exists: true, isDirectory: true };
    return { exists: false, isDirectory: false };
  }

  async makeDirectoryAsync(path: string): Promise<void> {
    if (this.snapshot.dirs.includes(path)) return;
    await this.change(
      () => this.snapshot.dirs.push(path),
      () => this.snapshot.dirs.splice(this.snapshot.dirs.indexOf(path), 1),
    );
  }

  async writeAsStringAsync(path: string, text: string): Promise<void> {
    const previous = this.snapshot.files[path];
    await this.change(
      () => (this.snapshot.files[path] = text),
      () => this.restoreFile(path, previous),
    );
  }

  async readAsStringAsync(path: string): Promise<string> {
    if (!Object.hasOwn(this.snapshot.files, path)) throw new Error('missing');
    return this.snapshot.files[path];
  }

  async deleteAsync(path: string): Promise<void> {
    if (!Object.hasOwn(this.snapshot.files, path)) return;
    const previous = this.snapshot.files[path];
    await this.change(
      () => delete this.snapshot.files[path],
      () => this.restoreFile(path, previous),
    );
  }

  async moveAsync({ from, to }: { from: string; to: string }): Promise<void> {
    if (!Object.hasOwn(this.snapshot.files, from)) throw new Error('missing');
    if (from === to) return;
    const moved = this.snapshot.files[from];
    const previous = this.snapshot.files[to];
    await this.change(
      () => {
        this.snapshot.files[to] = moved;
        delete this.snapshot.files[from];
      },
      () => {
        this.snapshot.files[from] = moved;
        this.restoreFile(to, previous);
      },
    );
  }

  async readDirectoryAsync(path: string): Promise<string[]> {
    const prefix = path.endsWith('/') ? path : `${path}/`;
    const names = new Set<string>();
    for (const file of Object.keys(this.snapshot.files)) {
      if (file.startsWith(prefix)) names.add(file.slice(prefix.length).split('/')[0]);
    }
    return [...names];
  }
}

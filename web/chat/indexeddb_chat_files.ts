// Chat files in the IndexedDB database "orvane-chats": one sealed entry per file, keyed by path.
// Directories are implicit. A temporary file is sealed and held in memory until it is moved onto
// its target, so a half-written file never reaches the database.
//
// Every seal happens before a transaction opens: a transaction commits at the first await that
// is not one of its own requests. Reading never creates the database; only a write does.
import { toWellFormedText } from '../lib/code_points';
import { timeSlices } from '../lib/next_task';
import type { LocalSeal } from '../store/local_seal';
import { SealUnavailableError } from '../store/seal_errors';
import {
  CHAT_FILE_LABEL_PREFIX,
  DOCUMENT_DIRECTORY,
  TEMPORARY_SUFFIX,
  chatFileLabel,
  chatRecordPrefix,
  isChatRecordPath,
  isDirectoryPath,
  recallDirectoryPath,
  type ChatFileInfo,
  type ChatFiles,
} from './chat_files';
import { DATABASES } from '../store/storage_keys';
import { databaseListed, openObjectStoreDatabase } from '../store/indexeddb_open';

const STORE = 'files';
const VERSION = 1;

const connectionCache = new WeakMap<IDBFactory, Promise<IDBDatabase>>();

/**
 * A file's parsed value, kept with the sealed text it was read from or written as, and a small
 * text sealed at the same time: while the stored text is that one and the probe still opens (the
 * key is the same), the value is what opening and parsing the file would give again.
 */
type KeptValue = { blob: string; probe: string; value: unknown };
const PROBE_LABEL = `${CHAT_FILE_LABEL_PREFIX}probe`;
const PROBE_TEXT = 'kept';
const keptValues = new WeakMap<IDBFactory, Map<string, KeptValue>>();

function keptOf(factory: IDBFactory): Map<string, KeptValue> {
  let kept = keptValues.get(factory);
  if (!kept) {
    kept = new Map();
    keptValues.set(factory, kept);
  }
  return kept;
}
const openConnections = new WeakSet<IDBFactory>();

// Chat records and recall copies are never kept parsed: a job that writes them by the thousand
// (an import batch) need not hold every blob it wrote until it ends.
const mayBeKept = (path: string): boolean =>
  !path.startsWith(chatRecordPrefix()) && !path.startsWith(`${recallDirectoryPath()}/`);

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const cached = connectionCache.get(factory);
  if (cached) return cached;
  // An erase deletes the database: what was kept of its files goes with the connection.
  const drop = () => {
    connectionCache.delete(factory);
    openConnections.delete(factory);
    keptValues.delete(factory);
  };
  const opening = openObjectStoreDatabase(factory, DATABASES.chats, VERSION, { name: STORE }, drop);
  opening.then(
    () => openConnections.add(factory),
    () => {},
  );
  connectionCache.set(factory, opening);
  opening.catch(() => connectionCache.delete(factory));
  return opening;
}

async function databaseExists(factory: IDBFactory): Promise<boolean> {
  return openConnections.has(factory) || databaseListed(factory, DATABASES.chats);
}

function inTransaction<T>(
  db: IDBDatabase,
  mode: IDBTransactionMode,
  act: (store: IDBObjectStore) => IDBRequest<T>,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let tx: IDBTransaction;
    let request: IDBRequest<T>;
    try {
      tx = db.transaction(STORE, mode);
      request = act(tx.objectStore(STORE));
    } catch {
      reject(new Error('IndexedDB transaction failed'));
      return;
    }
    request.onerror = (event) => {
      event.preventDefault();
      reject(new Error('IndexedDB request failed'));
    };
    tx.oncomplete = () => resolve(request.result);
    tx.onerror = () => reject(new Error('IndexedDB transaction failed'));
    tx.onabort = () => reject(new Error('IndexedDB transaction aborted'));
  });
}

function prefixRange(prefix: string): IDBKeyRange {
  return IDBKeyRange.bound(prefix, `${prefix}\uffff`);
}

/** The keys stored under a prefix; none, without creating the database, when it does not exist. */
export async function listChatFileKeys(factory: IDBFactory, prefix: string): Promise<string[]> {
  if (!(await databaseExists(factory))) return [];
  const db = await openDatabase(factory);
  const keys = await inTransaction(db, 'readonly', (store) => store.getAllKeys(prefixRange(prefix)));
  return keys.filter((key): key is string => typeof key === 'string');
}

export interface IndexedDbChatFilesOptions {
  factory: IDBFactory;
  seal: LocalSeal;
  /** False once an erase has begun since the job started; nothing is written then. */
  stillOpen?: () => boolean;
  /** Runs over a chat record's text before it is sealed (pictures move out of it). */
  prepareRecord?: (text: string) => Promise<string>;
}

export class IndexedDbChatFiles implements ChatFiles {
  readonly documentDirectory = DOCUMENT_DIRECTORY;
  private readonly temporary = new Map<string, string>();
  /** What this job put under each path (it holds the lock, so that is what is stored). */
  private readonly written = new Map<string, string>();

  constructor(private readonly options: IndexedDbChatFilesOptions) {}

  private get factory(): IDBFactory {
    return this.options.factory;
  }

  private async stored(path: string): Promise<string | undefined> {
    if (!(await databaseExists(this.factory))) return undefined;
    const db = await openDatabase(this.factory);
    const value = await inTransaction<unknown>(db, 'readonly', (store) => store.get(path));
    return typeof value === 'string' ? value : undefined;
  }

  private async put(path: string, blob: string): Promise<void> {
    if (this.options.stillOpen && !this.options.stillOpen()) throw new SealUnavailableError();
    const db = await openDatabase(this.factory);
    keptOf(this.factory).delete(path);
    await inTransaction(db, 'readwrite', (store) => store.put(blob, path));
    if (mayBeKept(path)) this.written.set(path, blob);
  }

  private async remove(keyOrRange: string | IDBKeyRange): Promise<void> {
    if (!(await databaseExists(this.factory))) return;
    const db = await openDatabase(this.factory);
    if (typeof keyOrRange === 'string') {
      keptOf(this.factory).delete(keyOrRange);
      this.written.delete(keyOrRange);
    } else {
      keptValues.delete(this.factory);
      this.written.clear();
    }
    await inTransaction(db, 'readwrite', (store) => store.delete(keyOrRange));
  }

  async getInfoAsync(path: string): Promise<ChatFileInfo> {
    if (isDirectoryPath(path)) return { exists: true, isDirectory: true };
    const blob = this.temporary.get(path) ?? (await this.stored(path));
    return blob === undefined
      ? { exists: false, isDirectory: false }
      : { exists: true, isDirectory: false, size: blob.length };
  }

  async makeDirectoryAsync(): Promise<void> {
    // Directories are implicit.
  }

  async writeAsStringAsync(path: string, text: string): Promise<void> {
    let plain = text;
    if (this.options.prepareRecord && isChatRecordPath(path)) plain = await this.options.prepareRecord(plain);
    const blob = await this.options.seal.seal(toWellFormedText(plain), chatFileLabel(path));
    if (path.endsWith(TEMPORARY_SUFFIX)) this.temporary.set(path, blob);
    else await this.put(path, blob);
  }

  async readAsStringAsync(path: string): Promise<string> {
    const blob = this.temporary.get(path) ?? (await this.stored(path));
    if (blob === undefined) throw new Error('missing');
    return this.options.seal.open(blob, chatFileLabel(path));
  }

  /**
   * The file parsed, or its value kept from the last read or write when the stored text is the
   * same. The value is shared: whoever edits it edits a copy. Nothing is kept for a file that
   * does not parse.
   */
  async readParsedAsync<T>(path: string, parse: (text: string) => Promise<T | undefined>): Promise<T | undefined> {
    const blob = this.temporary.get(path) ?? (await this.stored(path));
    if (blob === undefined) {
      keptValues.get(this.factory)?.delete(path);
      throw new Error('missing');
    }
    const kept = keptValues.get(this.factory)?.get(path);
    if (kept && kept.blob === blob && (await this.probeOpens(kept.probe))) return kept.value as T;
    const value = await parse(await this.options.seal.open(blob, chatFileLabel(path)));
    if (value !== undefined) await this.keep(path, blob, value);
    return value;
  }

  /** Keeps the parsed value of what this job last wrote to a path; nothing when it wrote none. */
  async keepParsed(path: string, value: unknown): Promise<void> {
    const blob = this.written.get(path);
    if (blob !== undefined) await this.keep(path, blob, value);
  }

  private async keep(path: string, blob: string, value: unknown): Promise<void> {
    const kept = keptOf(this.factory);
    kept.delete(path);
    try {
      kept.set(path, { blob, probe: await this.options.seal.seal(PROBE_TEXT, PROBE_LABEL), value });
    } catch {
      // Without a probe nothing is kept: the next read opens the file.
    }
  }

  private async probeOpens(probe: string): Promise<boolean> {
    if (this.options.stillOpen && !this.options.stillOpen()) throw new SealUnavailableError();
    try {
      return (await this.options.seal.open(probe, PROBE_LABEL)) === PROBE_TEXT;
    } catch {
      return false;
    }
  }

  async deleteAsync(path: string): Promise<void> {
    if (this.temporary.delete(path)) return;
    if (isDirectoryPath(path)) {
      await this.remove(prefixRange(path.endsWith('/') ? path : `${path}/`));
      return;
    }
    await this.remove(path);
  }

  async moveAsync({ from, to }: { from: string; to: string }): Promise<void> {
    if (chatFileLabel(from) !== chatFileLabel(to)) throw new Error('move across paths');
    const held = this.temporary.get(from);
    const blob = held ?? (await this.stored(from));
    if (blob === undefined) throw new Error('missing');
    if (from === to) return;
    await this.put(to, blob);
    if (held !== undefined) this.temporary.delete(from);
    else await this.remove(from);
  }

  async readDirectoryAsync(path: string): Promise<string[]> {
    const prefix = path.endsWith('/') ? path : `${path}/`;
    const names = new Set<string>();
    // Tens of thousands of chats: the page gets its turn between slices.
    const slices = timeSlices();
    for (const key of await listChatFileKeys(this.factory, prefix)) {
      if (slices.due()) await slices.next();
      const name = key.slice(prefix.length).split('/')[0];
      if (name && !name.endsWith(TEMPORARY_SUFFIX)) names.add(name);
    }
    return [...names];
  }
}

// The small file-system-like interface the chat store is written against, its paths, and the
// atomic write every file but the import state goes through.

export interface ChatFileInfo {
  exists: boolean;
  isDirectory: boolean;
  size?: number;
}

export interface ChatFiles {
  readonly documentDirectory: string;
  getInfoAsync(path: string): Promise<ChatFileInfo>;
  makeDirectoryAsync(path: string): Promise<void>;
  writeAsStringAsync(path: string, text: string): Promise<void>;
  readAsStringAsync(path: string): Promise<string>;
  deleteAsync(path: string): Promise<void>;
  moveAsync(move: { from: string; to: string }): Promise<void>;
  readDirectoryAsync(path: string): Promise<string[]>;
  /** The file parsed, or a value kept from before while the file is unchanged (the value is shared). */
  readParsedAsync?<T>(path: string, parse: (text: string) => Promise<T | undefined>): Promise<T | undefined>;
  /** Keeps the parsed value of what this job last wrote to the path. */
  keepParsed?(path: string, value: unknown): Promise<void>;
}

export const DOCUMENT_DIRECTORY = 'web:///';
export const CHAT_DIRECTORY = 'orvane-bookmarks-v1';
export const RECALL_DIRECTORY = 'orvane-recall-v1';
export const INDEX_ADDITIONS_DIRECTORY = 'orvane-bookmarks-added-v1';
const INDEX_FILE = 'orvane-bookmarks-index-v1.enc';
const IMPORT_FILE = 'orvane-import-v1.enc';
export const TEMPORARY_SUFFIX = '.tmp';

/** Every chat file is sealed under this prefix and its path (without a temporary suffix). */
export const CHAT_FILE_LABEL_PREFIX = 'orvane.chats.v2:';

export function joinPath(directory: string, ...parts: string[]): string {
  const tail = parts.join('/');
  return directory.endsWith('/') ? directory + tail : `${directory}/${tail}`;
}

export const chatDirectoryPath = (): string => joinPath(DOCUMENT_DIRECTORY, CHAT_DIRECTORY);
export const recallDirectoryPath = (): string => joinPath(DOCUMENT_DIRECTORY, RECALL_DIRECTORY);
export const chatRecordPath = (id: string): string => joinPath(DOCUMENT_DIRECTORY, CHAT_DIRECTORY, `${id}.enc`);
export const chatIndexPath = (): string => joinPath(DOCUMENT_DIRECTORY, INDEX_FILE);
export const recallCopyPath = (id: string): string => joinPath(DOCUMENT_DIRECTORY, RECALL_DIRECTORY, `${id}.enc`);
export const importStatePath = (): string => joinPath(DOCUMENT_DIRECTORY, IMPORT_FILE);
export const indexAdditionsPath = (): string => joinPath(DOCUMENT_DIRECTORY, INDEX_ADDITIONS_DIRECTORY);
export const indexAdditionPath = (name: string): string =>
  joinPath(DOCUMENT_DIRECTORY, INDEX_ADDITIONS_DIRECTORY, name.endsWith('.enc') ? name : `${name}.enc`);
export const temporaryPath = (path: string): string => path + TEMPORARY_SUFFIX;

/** The prefix under which every chat record lives. */
export const chatRecordPrefix = (): string => `${chatDirectoryPath()}/`;

export function withoutTemporarySuffix(path: string): string {
  return path.endsWith(TEMPORARY_SUFFIX) ? path.slice(0, -TEMPORARY_SUFFIX.length) : path;
}

export function chatFileLabel(path: string): string {
  return CHAT_FILE_LABEL_PREFIX + withoutTemporarySuffix(path);
}

export function isChatRecordPath(path: string): boolean {
  const target = withoutTemporarySuffix(path);
  return (
    target.startsWith(chatRecordPrefix()) &&
    target.endsWith('.enc') &&
    !target.slice(chatRecordPrefix().length).includes('/')
  );
}

/** A directory is the root or a path whose last segment holds no ".". */
export function isDirectoryPath(path: string): boolean {
  if (path === DOCUMENT_DIRECTORY || path === 'web://') return true;
  const last = path.replace(/\/+$/, '').split('/').pop() ?? '';
  return !last.includes('.');
}

async function ignoringFailure(step: () => Promise<void>): Promise<void> {
  try {
    await step();
  } catch {
    // A missing file is what we wanted.
  }
}

/** Writes beside the target, then moves onto it; a failed move is retried once over a deleted target. */
export async function writeAtomically(files: ChatFiles, path: string, text: string): Promise<void> {
  const temporary = temporaryPath(path);
  await files.writeAsStringAsync(temporary, text);
  try {
    await files.moveAsync({ from: temporary, to: path });
    return;
  } catch {
    await ignoringFailure(() => files.deleteAsync(path));
  }
  try {
    await files.moveAsync({ from: temporary, to: path });
  } catch (err) {
    await ignoringFailure(() => files.deleteAsync(temporary));
    throw err;
  }
}

export async function deleteIfPresent(files: ChatFiles, path: string): Promise<void> {
  await ignoringFailure(() => files.deleteAsync(path));
}

// Reading the chosen export files: 1 MiB slices through a streaming decoder into the element
// splitter, ZIP archives through fflate's streaming inflate fed a little at a time with every
// inflated byte counted, and the side files (projects, memories, manifests) collected whole.
// No archive or conversations file is ever held whole.
import { Unzip, UnzipInflate, type UnzipFile } from 'fflate';
import { cutAtCodePoint } from '../lib/code_points';
import { createElementSplitter } from './import_splitter';

export type InputFile = { name: string; size: number; read(offset: number, length: number): Promise<Uint8Array> };

export type ImportLimits = {
  sliceBytes: number;
  /** Compressed bytes handed to the inflater at once; one call returns its whole output. */
  feedBytes: number;
  elementChars: number;
  entryBytes: number;
  totalBytes: number;
  /** An entry past this many inflated bytes is refused when its ratio passes `ratio`. */
  ratioFloorBytes: number;
  ratio: number;
  sideBytes: number;
};

const MiB = 1024 * 1024;
export const IMPORT_LIMITS: ImportLimits = Object.freeze({
  sliceBytes: MiB,
  feedBytes: 64 * 1024,
  elementChars: 20_000_000,
  entryBytes: 2 * 1024 * MiB,
  totalBytes: 4 * 1024 * MiB,
  ratioFloorBytes: 64 * MiB,
  ratio: 200,
  sideBytes: 64 * MiB,
});

export type ImportedProject = {
  id: string;
  name: string;
  description: string;
  instructions: string;
  docs: { name: string; content: string }[];
};

export type ElementSink = {
  element(text: string): Promise<void>;
  tooLarge(): void;
  notObject(): void;
};

export type ReadSummary = {
  pictures: number;
  files: number;
  brokenZip: boolean;
  claudeCode: boolean;
  sawConversations: boolean;
  expectedParts: string[];
  projects: ImportedProject[];
  memories: string[];
  stopped: boolean;
};

export type FileRole = 'conversations' | 'projects' | 'project' | 'memories' | 'manifest';

export function fileRole(path: string): FileRole | null {
  const last = (path.split('/').pop() ?? '').toLowerCase();
  if (last === 'conversations.json' || /^conversations-\d+\.json$/.test(last)) return 'conversations';
  if (/^projects\.json$/.test(last)) return 'projects';
  if (/(?:^|\/)projects\/[^/]+\.json$/i.test(path)) return 'project';
  if (last === 'memories.json') return 'memories';
  if (/^manifest.*\.json$/.test(last)) return 'manifest';
  return null;
}

const pictureName = /\.(png|jpe?g|gif|webp|heic|heif|bmp|tiff?)$/i;

function countSkipped(path: string, summary: ReadSummary) {
  const last = path.split('/').pop() ?? '';
  if (pictureName.test(path)) summary.pictures += 1;
  else if (/^file[-_]/i.test(last) || /^file[-_]/i.test(path) || path.toLowerCase().includes('/file'))
    summary.files += 1;
}

export function isZipStart(head: Uint8Array): boolean {
  return head[0] === 0x50 && head[1] === 0x4b && (head[2] === 3 || head[2] === 5) && (head[3] === 4 || head[3] === 6);
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function projectOf(value: unknown): ImportedProject | null {
  if (!isObject(value) || !text(value.uuid)) return null;
  const docs = Array.isArray(value.docs) ? value.docs.filter(isObject) : [];
  return {
    id: text(value.uuid),
    name: cutAtCodePoint(text(value.name), 120),
    description: text(value.description),
    instructions: text(value.prompt_template),
    docs: docs.map((d) => ({ name: cutAtCodePoint(text(d.filename), 200), content: text(d.content) })),
  };
}

export function memoryLines(value: string): string[] {
  return value
    .split(/\r?\n/)
    .map((line) =>
      line
        .replace(/^[\s*•-]+/, '')
        .replace(/\s+/g, ' ')
        .trim(),
    )
    .filter((line) => line.length >= 3 && !line.startsWith('#'));
}

function readSide(role: FileRole, body: string, summary: ReadSummary) {
  if (role === 'manifest') {
    for (const match of body.matchAll(/conversations-\d+\.zip/gi)) {
      const name = match[0].toLowerCase();
      if (!summary.expectedParts.includes(name)) summary.expectedParts.push(name);
    }
    return;
  }
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return;
  }
  if (role === 'projects' || role === 'project') {
    for (const item of Array.isArray(value) ? value : [value]) {
      const project = projectOf(item);
      if (project && !summary.projects.some((p) => p.id === project.id)) summary.projects.push(project);
    }
    return;
  }
  const seen = new Set(summary.memories);
  for (const item of Array.isArray(value) ? value : [value]) {
    if (!isObject(item)) continue;
    const sources = [text(item.conversations_memory)];
    if (isObject(item.project_memories)) sources.push(...Object.values(item.project_memories).map(text));
    for (const line of sources.flatMap(memoryLines)) {
      if (seen.has(line)) continue;
      seen.add(line);
      summary.memories.push(line);
    }
  }
}

// Collects a side file up to its limit; beyond it the file is skipped.
function sideCollector(limit: number) {
  const parts: string[] = [];
  let length = 0;
  let over = false;
  return {
    push(piece: string) {
      if (over) return;
      length += piece.length;
      if (length > limit) {
        over = true;
        parts.length = 0;
      } else parts.push(piece);
    },
    text: () => (over ? null : parts.join('')),
  };
}

// The elements the splitter found since the last drain, handed on in order.
function elementQueue(sink: ElementSink, shouldStop: () => boolean) {
  const waiting: string[] = [];
  const splitter = (limit: number) =>
    createElementSplitter(
      { element: (t) => void waiting.push(t), tooLarge: sink.tooLarge, notObject: sink.notObject },
      limit,
    );
  return {
    splitter,
    async drain() {
      while (waiting.length) {
        // A stop ends reading at the next element; what follows is read again on resume.
        if (shouldStop()) waiting.length = 0;
        else await sink.element(waiting.shift() as string);
      }
    },
  };
}

type Reading = { summary: ReadSummary; limits: ImportLimits; sink: ElementSink; shouldStop: () => boolean };

async function readJsonFile(file: InputFile, role: FileRole, reading: Reading) {
  const { summary, limits } = reading;
  const decoder = new TextDecoder();
  if (role !== 'conversations') {
    if (file.size > limits.sideBytes) return;
    const side = sideCollector(limits.sideBytes);
    for (let at = 0; at < file.size; at += limits.sliceBytes) {
      if (reading.shouldStop()) return;
      side.push(decoder.decode(await file.read(at, limits.sliceBytes), { stream: true }));
    }
    side.push(decoder.decode());
    readSide(role, side.text() ?? '', summary);
    return;
  }
  summary.sawConversations = true;
  const queue = elementQueue(reading.sink, reading.shouldStop);
  const splitter = queue.splitter(limits.elementChars);
  for (let at = 0; at < file.size && !splitter.closed; at += limits.sliceBytes) {
    if (reading.shouldStop()) return;
    const bytes = await file.read(at, limits.sliceBytes);
    splitter.push(decoder.decode(bytes, { stream: at + bytes.length < file.size }));
    await queue.drain();
  }
}

// The end of central directory record lies in the last 65,557 bytes; without it the archive is
// cut short.
async function hasZipEnd(file: InputFile): Promise<boolean> {
  const length = Math.min(file.size, 65_557);
  const tail = await file.read(file.size - length, length);
  for (let i = tail.length - 22; i >= 0; i -= 1)
    if (tail[i] === 0x50 && tail[i + 1] === 0x4b && tail[i + 2] === 5 && tail[i + 3] === 6) return true;
  return false;
}

// The inflater grows its output buffer as it goes, so a call that inflates a thousandfold costs
// far more than its size: while the archive inflates that steeply (or before it is known), it is
// fed in small pieces, else up to the whole feed.
const STEEP_RATIO = 32;
const SMALL_FEED = 4096;
function feedSize(fed: number, inflated: number, most: number): number {
  return fed < SMALL_FEED || inflated > fed * STEEP_RATIO ? Math.min(most, SMALL_FEED) : most;
}

async function readZipFile(file: InputFile, reading: Reading): Promise<void> {
  const { summary, limits } = reading;
  if (!(await hasZipEnd(file))) {
    summary.brokenZip = true;
    return;
  }
  const queue = elementQueue(reading.sink, reading.shouldStop);
  const sides: Array<{ role: FileRole; text: string | null }> = [];
  const unfinished = new Set<UnzipFile>();
  let broken = false;
  let total = 0;
  let fed = 0;
  const unzip = new Unzip((entry) => {
    if (broken) return;
    const path = entry.name;
    if (path.toLowerCase().endsWith('.jsonl')) {
      summary.claudeCode = true;
      return;
    }
    const role = path.endsWith('/') ? null : fileRole(path);
    if (!role) {
      countSkipped(path, summary);
      return;
    }
    if (role === 'conversations') summary.sawConversations = true;
    const decoder = new TextDecoder();
    const splitter = role === 'conversations' ? queue.splitter(limits.elementChars) : null;
    const side = role === 'conversations' ? null : sideCollector(limits.sideBytes);
    const fedAtStart = fed;
    let inflated = 0;
    unfinished.add(entry);
    entry.ondata = (error, data, final) => {
      if (broken) return;
      if (error) {
        broken = true;
        return;
      }
      inflated += data.length;
      total += data.length;
      const compressed = entry.size ?? Math.max(1, fed - fedAtStart);
      const bomb = inflated > limits.ratioFloorBytes && inflated / Math.max(1, compressed) > limits.ratio;
      if (inflated > limits.entryBytes || total > limits.totalBytes || bomb) {
        broken = true;
        entry.terminate();
        return;
      }
      const piece = decoder.decode(data, { stream: !final });
      if (splitter && !splitter.closed) splitter.push(piece);
      side?.push(piece);
      if (final) {
        unfinished.delete(entry);
        if (side) sides.push({ role, text: side.text() });
      }
    };
    entry.start();
  });
  unzip.register(UnzipInflate);
  try {
    for (let at = 0; at < file.size; at += limits.sliceBytes) {
      if (reading.shouldStop()) return;
      const slice = await file.read(at, limits.sliceBytes);
      for (let i = 0; i < slice.length && !broken;) {
        const piece = slice.subarray(i, Math.min(slice.length, i + feedSize(fed, total, limits.feedBytes)));
        i += piece.length;
        fed += piece.length;
        unzip.push(piece, at + i >= file.size);
        await queue.drain();
      }
      if (broken) break;
    }
  } catch {
    broken = true;
  }
  if (broken || unfinished.size > 0) {
    summary.brokenZip = true;
    return;
  }
  for (const side of sides) if (side.text !== null) readSide(side.role, side.text, summary);
}

/** Reads the files in order; stop requests are checked between slices. */
export async function readImportFiles(
  files: readonly InputFile[],
  sink: ElementSink,
  limits: ImportLimits = IMPORT_LIMITS,
  shouldStop: () => boolean = () => false,
): Promise<ReadSummary> {
  const summary: ReadSummary = {
    pictures: 0,
    files: 0,
    brokenZip: false,
    claudeCode: false,
    sawConversations: false,
    expectedParts: [],
    projects: [],
    memories: [],
    stopped: false,
  };
  const reading: Reading = { summary, limits, sink, shouldStop };
  for (const file of files) {
    if (shouldStop()) break;
    if (file.name.toLowerCase().endsWith('.jsonl')) {
      summary.claudeCode = true;
      continue;
    }
    const head = file.size >= 4 ? await file.read(0, 4) : new Uint8Array();
    if (isZipStart(head)) await readZipFile(file, reading);
    else await readJsonFile(file, fileRole(file.name) ?? 'conversations', reading);
  }
  summary.stopped = shouldStop();
  return summary;
}

/** The parts a manifest named that are not among the chosen files. */
export function missingParts(summary: ReadSummary, files: readonly InputFile[]): string[] {
  const chosen = new Set(files.map((f) => (f.name.split('/').pop() ?? '').toLowerCase()));
  return summary.expectedParts.filter((name) => !chosen.has(name));
}

/** A browser File as the reader's input. */
export function inputFromBlob(file: File): InputFile {
  return {
    name: file.name,
    size: file.size,
    read: async (offset, length) => new Uint8Array(await file.slice(offset, offset + length).arrayBuffer()),
  };
}

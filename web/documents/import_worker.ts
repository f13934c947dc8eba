// The import worker's message handler: previews and runs over the chosen files. All reading,
// parsing and masking happens here; the page only writes the batches it is sent and keeps the
// checkpoints. Runs in a module worker, or on the page when there is no Worker.
import type { ChatMeta, ChatRecord } from '../chat/chat_records';
import {
  heuristicNameDetector,
  webChatContextualDetector,
  webNameFinderReady,
  type NameDetector,
} from '../kloak/index';
import {
  parseConversationElement,
  type ImportedConversation,
  type ImportProvider,
  type SkipReason,
} from './import_conversations';
import { countHardIds } from './import_hard_ids';
import { nextTask } from '../lib/next_task';
import { importChatId, placeConversation, sha256Hex, type ExistingChat } from './import_place';
import {
  IMPORT_LIMITS,
  missingParts,
  readImportFiles,
  type ImportLimits,
  type InputFile,
  inputFromBlob,
  type ImportedProject,
  type ReadSummary,
} from './import_reader';
import { buildImportRecord, makeMasker, type KloakImportConfig, type Masker } from './import_records';

export const CHAT_CEILING = 25_000;
export const BATCH_SIZE = 50;
const SAMPLE_CHATS = 20;
const SAMPLE_CHARS = 20_000;
const MiB = 1024 * 1024;
// Reading pauses once a slice of work has run this many milliseconds, so stop requests, other
// messages and (without a worker) the page get their turns.
export const SLICE_MS = 10;

export type ImportError = 'broken_zip' | 'claude_code' | 'missing_parts' | 'too_large' | 'not_export';

export type ImportPreview = {
  providers: ImportProvider[];
  chats: number;
  alreadyImported: number;
  newerCopies: number;
  overCeiling: number;
  hardIds: number;
  pictures: number;
  files: number;
  unknown: number;
  instructions: number;
  artifactsLost: number;
  skipped: { empty: number; malformed: number; tooLarge: number };
  projects: number;
  memories: number;
  missingParts: string[];
  expectedParts: number;
  chars: number;
  firstAt?: string;
  lastAt?: string;
  cutoffMs?: number;
  error?: ImportError;
  kloakSample?: { chars: number; ms: number };
};

export type ImportCheckpoint = {
  v: 1;
  fingerprint: string;
  batchId: string;
  hardIds: 'remove' | 'keep';
  mode?: 'kloak';
  useForMemory?: true;
  cutoffMs?: number;
  total: number;
  done: string[];
  imported: number;
  already: number;
  removedHardIds: number;
  startedAt: string;
};

export type RunOptions = {
  mode: 'direct' | 'kloak';
  hardIds: 'remove' | 'keep';
  useForMemory?: boolean;
  batchId: string;
  total: number;
  cutoffMs?: number;
  fingerprint: string;
};

export type RunResult = {
  /** The export's own projects (from its project files), created by the page after the run. */
  projects?: ImportedProject[];
  imported: number;
  already: number;
  newerCopies: number;
  failed: number;
  leftOut: number;
  removedHardIds: number;
  stopped: boolean;
  error?: ImportError;
  checkpoint: ImportCheckpoint;
};

export type ToWorker =
  | { t: 'preview'; id: number; files: ImportFileInput[]; existing: ChatMeta[]; kloak?: KloakImportConfig }
  | {
      t: 'run';
      id: number;
      files: ImportFileInput[];
      existing: ChatMeta[];
      kloak?: KloakImportConfig;
      options: RunOptions;
      resume: ImportCheckpoint | null;
    }
  | { t: 'stop' }
  | { t: 'written'; seq: number; written: string[]; failed: number };

export type FromWorker =
  | { t: 'preview'; id: number; preview: ImportPreview; fingerprint: string; kloakLimited?: boolean }
  | { t: 'write'; id: number; seq: number; records: ChatRecord[] }
  | { t: 'checkpoint'; id: number; checkpoint: ImportCheckpoint }
  | { t: 'progress'; id: number; done: number; total: number }
  | { t: 'done'; id: number; result: RunResult; kloakLimited?: boolean }
  | { t: 'failed'; id: number };

export type WorkerEnv = {
  limits?: ImportLimits;
  now?: () => Date;
  nameFinder?: () => Promise<NameDetector | undefined>;
  /** Milliseconds, for the slices between pauses. */
  clock?: () => number;
};

// Files come from the page as Files; tests hand readers in directly.
export type ImportFileInput = InputFile | File;
const inputsOf = (files: readonly ImportFileInput[]): InputFile[] =>
  files.map((f) => ('read' in f && typeof f.read === 'function' ? (f as InputFile) : inputFromBlob(f as File)));

const existingMap = (list: readonly ChatMeta[]) => new Map<string, ExistingChat>(list.map((m) => [m.id, m]));

/** "<size>:<digest of the first MiB>:<digest of the last MiB, or of nothing>" for each file by name. */
export async function filesFingerprint(files: readonly InputFile[]): Promise<string> {
  const sorted = [...files].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const parts: string[] = [];
  for (const file of sorted) {
    const first = await sha256Hex(await file.read(0, Math.min(MiB, file.size)));
    const last = await sha256Hex(file.size > MiB ? await file.read(file.size - MiB, MiB) : new Uint8Array());
    parts.push(`${file.size}:${first}:${last}`);
  }
  return sha256Hex(parts.join('|'));
}

// `tooLarge`: chats skipped for passing the size of one chat; an export of only such chats is
// still an export, and the user is told which limit it passed.
function errorOf(
  summary: ReadSummary,
  providers: number,
  missing: string[],
  tooLarge: number,
): ImportError | undefined {
  if (providers > 0 || summary.stopped) return undefined;
  if (summary.brokenZip) return 'broken_zip';
  if (summary.claudeCode) return 'claude_code';
  if (missing.length > 0 && !summary.sawConversations) return 'missing_parts';
  if (tooLarge > 0) return 'too_large';
  return 'not_export';
}

type Walk = {
  providers: Set<ImportProvider>;
  skipped: { empty: number; malformed: number; tooLarge: number };
  claudeCode: boolean;
};

type Slices = {
  clock: () => number;
  /** Finishes what `each` left for later: before every pause and at the end. */
  settle?: () => Promise<void>;
};

// Reads every conversation of the files, handing each parsed one on in order, and pauses after
// each slice of work.
async function walkConversations(
  files: readonly InputFile[],
  limits: ImportLimits,
  shouldStop: () => boolean,
  each: (conversation: ImportedConversation) => void | Promise<void>,
  slices: Slices,
): Promise<{ walk: Walk; summary: ReadSummary }> {
  const walk: Walk = { providers: new Set(), skipped: { empty: 0, malformed: 0, tooLarge: 0 }, claudeCode: false };
  const skip = (reason: SkipReason) => {
    if (reason === 'too_large') walk.skipped.tooLarge += 1;
    else walk.skipped[reason] += 1;
  };
  let sliceStart = slices.clock();
  const summary = await readImportFiles(
    files,
    {
      async element(text) {
        const parsed = parseConversationElement(text);
        if ('claudeCode' in parsed) walk.claudeCode = true;
        else if ('skip' in parsed) {
          skip(parsed.skip);
        } else {
          walk.providers.add(parsed.conversation.provider);
          await each(parsed.conversation);
        }
        if (slices.clock() - sliceStart >= SLICE_MS) {
          await slices.settle?.();
          await nextTask();
          sliceStart = slices.clock();
        }
      },
      tooLarge: () => skip('too_large'),
      notObject: () => skip('malformed'),
    },
    limits,
    shouldStop,
  );
  await slices.settle?.();
  if (walk.claudeCode) summary.claudeCode = true;
  return { walk, summary };
}

const clockOf = (env: WorkerEnv) => env.clock ?? (() => performance.now());

async function loadDetector(env: WorkerEnv): Promise<{ detector: NameDetector | undefined; limited: boolean }> {
  if (env.nameFinder) {
    const detector = await env.nameFinder().catch(() => undefined);
    return { detector: detector ?? heuristicNameDetector, limited: !detector };
  }
  const ready = await webNameFinderReady().catch(() => false);
  return ready
    ? { detector: webChatContextualDetector, limited: false }
    : { detector: heuristicNameDetector, limited: true };
}

const charsOf = (c: ImportedConversation) => c.messages.reduce((n, m) => n + m.content.length, 0);

async function previewFiles(
  message: Extract<ToWorker, { t: 'preview' }>,
  env: WorkerEnv,
  shouldStop: () => boolean,
): Promise<Extract<FromWorker, { t: 'preview' }>> {
  const files = inputsOf(message.files);
  const existing = existingMap(message.existing);
  const preview: ImportPreview = {
    providers: [],
    chats: 0,
    alreadyImported: 0,
    newerCopies: 0,
    overCeiling: 0,
    hardIds: 0,
    pictures: 0,
    files: 0,
    unknown: 0,
    instructions: 0,
    artifactsLost: 0,
    skipped: { empty: 0, malformed: 0, tooLarge: 0 },
    projects: 0,
    memories: 0,
    missingParts: [],
    expectedParts: 0,
    chars: 0,
  };
  const times: number[] = [];
  const alreadyTimes: number[] = [];
  let first = Infinity;
  let last = -Infinity;
  const sample: ImportedConversation[] = [];
  let sampleChars = 0;
  // The preview never adds to the chat list, so a slice's conversations are placed together and
  // their digests awaited once, not one by one.
  let unplaced: ImportedConversation[] = [];
  const settle = async () => {
    const slice = unplaced;
    unplaced = [];
    const placed = await Promise.all(slice.map((c) => placeConversation(c, existing)));
    placed.forEach((p, i) => {
      if (p.kind === 'already') {
        preview.alreadyImported += 1;
        alreadyTimes.push(Date.parse(slice[i].updatedAt));
      } else if (p.kind === 'newer') preview.newerCopies += 1;
    });
  };
  const count = (c: ImportedConversation) => {
    preview.chats += 1;
    for (const key of ['pictures', 'files', 'unknown', 'instructions', 'artifactsLost'] as const)
      preview[key] += c.counts[key];
    for (const m of c.messages) {
      preview.chars += m.content.length;
      if (/\d/.test(m.content)) preview.hardIds += countHardIds(m.content);
    }
    const updated = Date.parse(c.updatedAt);
    times.push(updated);
    first = Math.min(first, Date.parse(c.createdAt));
    last = Math.max(last, updated);
    unplaced.push(c);
    if (message.kloak && sample.length < SAMPLE_CHATS && sampleChars < SAMPLE_CHARS) {
      sample.push(c);
      sampleChars += charsOf(c);
    }
  };
  const limits = env.limits ?? IMPORT_LIMITS;
  const slices = { clock: clockOf(env), settle };
  const { walk, summary } = await walkConversations(files, limits, shouldStop, count, slices);
  preview.providers = [...walk.providers];
  preview.skipped = walk.skipped;
  preview.pictures += summary.pictures;
  preview.files += summary.files;
  preview.projects = summary.projects.length;
  preview.memories = summary.memories.length;
  preview.missingParts = missingParts(summary, files);
  preview.expectedParts = summary.expectedParts.length;
  if (Number.isFinite(first)) preview.firstAt = new Date(first).toISOString();
  if (Number.isFinite(last)) preview.lastAt = new Date(last).toISOString();
  if (times.length > CHAT_CEILING) {
    const sorted = [...times].sort((a, b) => b - a);
    preview.cutoffMs = sorted[CHAT_CEILING - 1];
    preview.overCeiling = times.filter((t) => t < (preview.cutoffMs as number)).length;
  }
  const error = errorOf(summary, preview.providers.length, preview.missingParts, preview.skipped.tooLarge);
  if (error) preview.error = error;
  let kloakLimited: boolean | undefined;
  if (message.kloak && sample.length > 0) {
    const { detector, limited } = await loadDetector(env);
    kloakLimited = limited;
    const masker = makeMasker(message.kloak, detector);
    preview.kloakSample = await timeSample(sample, masker);
  }
  const fingerprint = await filesFingerprint(files);
  return { t: 'preview', id: message.id, preview, fingerprint, ...(kloakLimited ? { kloakLimited } : {}) };
}

async function timeSample(sample: ImportedConversation[], masker: Masker): Promise<{ chars: number; ms: number }> {
  const started = performance.now();
  let chars = 0;
  for (const c of sample) {
    const placement = { kind: 'new' as const, id: await importChatId(c.provider, c.sourceId), title: c.title };
    await buildImportRecord(c, placement, {
      mode: 'kloak',
      hardIds: 'keep',
      batchId: 'imp_sample_only',
      now: new Date().toISOString(),
      masker,
    });
    chars += charsOf(c);
  }
  return { chars, ms: Math.max(1, Math.round(performance.now() - started)) };
}

const finite = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.floor(value) : 0;

/** A checkpoint as stored, normalised; nothing unless its shape holds. */
export function parseCheckpoint(value: unknown): ImportCheckpoint | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (v.v !== 1 || typeof v.fingerprint !== 'string' || typeof v.batchId !== 'string') return null;
  const checkpoint: ImportCheckpoint = {
    v: 1,
    fingerprint: v.fingerprint,
    batchId: v.batchId,
    hardIds: v.hardIds === 'keep' ? 'keep' : 'remove',
    total: finite(v.total),
    done: Array.isArray(v.done) ? v.done.filter((d): d is string => typeof d === 'string') : [],
    imported: finite(v.imported),
    already: finite(v.already),
    removedHardIds: finite(v.removedHardIds),
    startedAt: typeof v.startedAt === 'string' ? v.startedAt : new Date(0).toISOString(),
  };
  if (v.mode === 'kloak') checkpoint.mode = 'kloak';
  if (v.useForMemory === true) checkpoint.useForMemory = true;
  if (typeof v.cutoffMs === 'number' && Number.isFinite(v.cutoffMs)) checkpoint.cutoffMs = v.cutoffMs;
  return checkpoint;
}

type Channel = {
  post(message: FromWorker): void;
  written(seq: number): Promise<{ written: string[]; failed: number }>;
  stopped(): boolean;
};

async function runFiles(message: Extract<ToWorker, { t: 'run' }>, env: WorkerEnv, channel: Channel) {
  const now = env.now ?? (() => new Date());
  const files = inputsOf(message.files);
  const fingerprint = await filesFingerprint(files);
  const resume = message.resume && message.resume.fingerprint === fingerprint ? message.resume : null;
  const options = message.options;
  const checkpoint: ImportCheckpoint = resume
    ? { ...resume, done: [...resume.done] }
    : {
        v: 1,
        fingerprint,
        batchId: options.batchId,
        hardIds: options.hardIds,
        ...(options.mode === 'kloak' ? { mode: 'kloak' as const } : {}),
        ...(options.cutoffMs !== undefined ? { cutoffMs: options.cutoffMs } : {}),
        total: options.total,
        done: [],
        imported: 0,
        already: 0,
        removedHardIds: 0,
        startedAt: now().toISOString(),
      };
  const mode = checkpoint.mode === 'kloak' ? 'kloak' : 'direct';
  let masker: Masker | undefined;
  let kloakLimited = false;
  if (mode === 'kloak') {
    const { detector, limited } = await loadDetector(env);
    kloakLimited = limited;
    masker = makeMasker(message.kloak ?? {}, detector);
  }
  const existing = existingMap(message.existing);
  const done = new Set(checkpoint.done);
  const result = { imported: 0, already: 0, newerCopies: 0, failed: 0, leftOut: 0, removedHardIds: 0 };
  let batch: ChatRecord[] = [];
  let batchRemoved = 0;
  let seq = 0;
  let halted = false;
  const id = message.id;

  const flush = async () => {
    if (batch.length === 0) return;
    seq += 1;
    const records = batch;
    const removed = batchRemoved;
    batch = [];
    batchRemoved = 0;
    channel.post({ t: 'write', id, seq, records });
    const reply = await channel.written(seq);
    const written = new Set(reply.written);
    for (const record of records) {
      if (!written.has(record.meta.id)) continue;
      done.add(record.meta.id);
      checkpoint.done.push(record.meta.id);
      existing.set(record.meta.id, record.meta);
    }
    result.imported += written.size;
    checkpoint.imported += written.size;
    result.failed += records.length - written.size;
    if (written.size > 0) {
      result.removedHardIds += removed;
      checkpoint.removedHardIds += removed;
    } else halted = true;
    channel.post({ t: 'checkpoint', id, checkpoint: structuredClone(checkpoint) });
    channel.post({ t: 'progress', id, done: checkpoint.imported, total: checkpoint.total });
  };

  const { walk, summary } = await walkConversations(
    files,
    env.limits ?? IMPORT_LIMITS,
    () => halted || channel.stopped(),
    async (c) => {
      if (halted) return;
      if (checkpoint.cutoffMs !== undefined && Date.parse(c.updatedAt) < checkpoint.cutoffMs) {
        result.leftOut += 1;
        return;
      }
      const baseId = await importChatId(c.provider, c.sourceId);
      const newerId = await importChatId(c.provider, c.sourceId, c.updatedAt);
      if (done.has(baseId) || done.has(newerId)) return;
      const placement = await placeConversation(c, existing);
      if (placement.kind === 'already') {
        result.already += 1;
        return;
      }
      if (batch.some((r) => r.meta.id === placement.id)) return;
      const built = await buildImportRecord(c, placement, {
        mode,
        hardIds: checkpoint.hardIds,
        batchId: checkpoint.batchId,
        now: now().toISOString(),
        masker,
      });
      if ('failed' in built) {
        result.failed += 1;
        return;
      }
      if (placement.kind === 'newer') result.newerCopies += 1;
      batch.push(built.record);
      batchRemoved += built.removedHardIds;
      if (batch.length >= BATCH_SIZE) await flush();
    },
    { clock: clockOf(env) },
  );
  if (!halted) await flush();
  checkpoint.already += result.already;
  const error = errorOf(summary, walk.providers.size, missingParts(summary, files), walk.skipped.tooLarge);
  const runResult: RunResult = {
    ...result,
    ...(summary.projects.length > 0 ? { projects: summary.projects } : {}),
    stopped: channel.stopped() || halted,
    ...(error ? { error } : {}),
    checkpoint: structuredClone(checkpoint),
  };
  channel.post({ t: 'done', id, result: runResult, ...(kloakLimited ? { kloakLimited } : {}) });
}

/** The handler of one worker: messages in, replies through `post`. */
export function importMessageHandler(post: (message: FromWorker) => void, env: WorkerEnv = {}) {
  let stopRequested = false;
  const waiting = new Map<number, (reply: { written: string[]; failed: number }) => void>();
  const early = new Map<number, { written: string[]; failed: number }>();
  const channel: Channel = {
    post,
    stopped: () => stopRequested,
    written: (seq) =>
      new Promise((resolve) => {
        const reply = early.get(seq);
        if (reply) {
          early.delete(seq);
          resolve(reply);
        } else waiting.set(seq, resolve);
      }),
  };
  return (message: ToWorker): void => {
    switch (message.t) {
      case 'stop':
        stopRequested = true;
        return;
      case 'written': {
        const reply = { written: [...message.written], failed: message.failed };
        const resolve = waiting.get(message.seq);
        if (resolve) {
          waiting.delete(message.seq);
          resolve(reply);
        } else early.set(message.seq, reply);
        return;
      }
      case 'preview':
        stopRequested = false;
        previewFiles(message, env, () => stopRequested).then(post, () => post({ t: 'failed', id: message.id }));
        return;
      case 'run':
        stopRequested = false;
        runFiles(message, env, channel).catch(() => post({ t: 'failed', id: message.id }));
        return;
    }
  };
}

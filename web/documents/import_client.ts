// The page's side of the chat-history import: starts the worker (or its handler on the page),
// writes each batch it sends through the chat store in arrival order, keeps the checkpoint and
// the runs in the import state file, and removes an imported batch again.
import type { ChatMeta } from '../chat/chat_records';
import {
  deleteChats,
  listChats,
  readImportState,
  saveChats,
  writeImportState,
  type ChatStores,
} from '../chat/chat_store';
import { nextTask } from '../lib/next_task';
import { createImportProjects, planImportProjects, type ImportProjectsPort } from './import_projects';
import type { KloakImportConfig } from './import_records';
import {
  importMessageHandler,
  parseCheckpoint,
  type FromWorker,
  type ImportCheckpoint,
  type ImportFileInput,
  type ImportPreview,
  type RunResult,
  type ToWorker,
  type WorkerEnv,
} from './import_worker';
import type { ImportProvider } from './import_conversations';

export type ImportRun = {
  v: 1;
  batchId: string;
  providers: ImportProvider[];
  at: string;
  imported: number;
  projects: number;
};
export type ImportState = {
  v: 1;
  pending: (ImportCheckpoint & { providers: ImportProvider[] }) | null;
  runs: ImportRun[];
};

export type ImportDeps = {
  listChats(): Promise<ChatMeta[]>;
  saveChats(records: readonly unknown[]): Promise<{ written: string[]; failed: number }>;
  deleteChats(ids: readonly string[]): Promise<void>;
  readImportState(): Promise<unknown>;
  writeImportState(state: ImportState): Promise<boolean>;
  /** A module worker; absent, the handler runs on the page. */
  makeWorker?: () => Worker;
  workerEnv?: WorkerEnv;
  randomBytes?: (n: number) => Uint8Array;
  /** Where the export's projects are made; without it they are only counted. */
  projects?: ImportProjectsPort;
};

export function storeImportDeps(stores: ChatStores, projects?: ImportProjectsPort): ImportDeps {
  return {
    listChats: () => listChats(stores),
    saveChats: (records) => saveChats(records, stores),
    deleteChats: (ids) => deleteChats(ids, stores),
    readImportState: () => readImportState(stores),
    writeImportState: (state) => writeImportState(state, stores),
    // The page's project store; without one the export's projects are only counted.
    projects,
    makeWorker:
      typeof Worker === 'undefined'
        ? undefined
        : () =>
            new Worker(new URL('./import_worker_entry.ts', import.meta.url), { type: 'module', name: 'orvane-import' }),
  };
}

const providersOf = (value: unknown): ImportProvider[] =>
  Array.isArray(value) ? value.filter((p): p is ImportProvider => p === 'chatgpt' || p === 'claude') : [];

const finite = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0);

/** The state file as read, normalised; an unreadable one is empty. */
export function parseImportState(value: unknown): ImportState {
  const state: ImportState = { v: 1, pending: null, runs: [] };
  if (typeof value !== 'object' || value === null) return state;
  const v = value as Record<string, unknown>;
  const pending = parseCheckpoint(v.pending);
  if (pending) state.pending = { ...pending, providers: providersOf((v.pending as Record<string, unknown>).providers) };
  if (Array.isArray(v.runs))
    for (const run of v.runs) {
      if (typeof run !== 'object' || run === null) continue;
      const r = run as Record<string, unknown>;
      if (r.v !== 1 || typeof r.batchId !== 'string' || state.runs.some((x) => x.batchId === r.batchId)) continue;
      state.runs.push({
        v: 1,
        batchId: r.batchId,
        providers: providersOf(r.providers),
        at: typeof r.at === 'string' ? r.at : new Date(0).toISOString(),
        imported: finite(r.imported),
        projects: finite(r.projects),
      });
    }
  return state;
}

export async function loadImportState(deps: ImportDeps): Promise<ImportState> {
  return parseImportState(await deps.readImportState().catch(() => null));
}

type WorkerLink = { send(message: ToWorker): void; close(): void };

/** The worker, or without Worker support its handler on the page with replies in a microtask. */
export function startImportWorker(
  onMessage: (message: FromWorker) => void,
  deps: Pick<ImportDeps, 'makeWorker' | 'workerEnv'>,
): WorkerLink {
  if (deps.makeWorker) {
    const worker = deps.makeWorker();
    worker.onmessage = (event: MessageEvent<FromWorker>) => onMessage(event.data);
    worker.onerror = () => onMessage({ t: 'failed', id: 0 });
    return { send: (message) => worker.postMessage(message), close: () => worker.terminate() };
  }
  let open = true;
  const handler = importMessageHandler((message) => {
    queueMicrotask(() => {
      if (open) onMessage(message);
    });
  }, deps.workerEnv);
  return {
    send: (message) => handler(message),
    close: () => {
      open = false;
    },
  };
}

let messageIds = 0;

export type PreviewOutcome = { preview: ImportPreview; fingerprint: string; kloakLimited: boolean };

export async function previewImport(
  files: readonly ImportFileInput[],
  kloak: KloakImportConfig | undefined,
  deps: ImportDeps,
): Promise<PreviewOutcome | null> {
  const existing = await deps.listChats().catch(() => [] as ChatMeta[]);
  const id = ++messageIds;
  return new Promise((resolve) => {
    const link = startImportWorker((message) => {
      if (message.t !== 'preview' && message.t !== 'failed') return;
      link.close();
      resolve(
        message.t === 'preview'
          ? { preview: message.preview, fingerprint: message.fingerprint, kloakLimited: message.kloakLimited === true }
          : null,
      );
    }, deps);
    link.send({ t: 'preview', id, files: [...files], existing, ...(kloak ? { kloak } : {}) });
  });
}

export function newBatchId(
  randomBytes: (n: number) => Uint8Array = (n) => crypto.getRandomValues(new Uint8Array(n)),
): string {
  return `imp_${[...randomBytes(12)].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
}

export type RunInput = {
  mode: 'direct' | 'kloak';
  kloak?: KloakImportConfig;
  hardIds: 'remove' | 'keep';
  preview: ImportPreview;
  fingerprint: string;
  resume: ImportCheckpoint | null;
  onProgress?: (done: number, total: number) => void;
};

export type RunHandle = { done: Promise<RunResult | null>; kloakLimited(): boolean; stop(): void };

function withRun(state: ImportState, run: ImportRun): ImportRun[] {
  return [run, ...state.runs.filter((r) => r.batchId !== run.batchId)];
}

export function runImport(files: readonly ImportFileInput[], input: RunInput, deps: ImportDeps): RunHandle {
  const id = ++messageIds;
  let limited = false;
  let link: WorkerLink | null = null;
  let writes = Promise.resolve();
  let lastCheckpoint: ImportCheckpoint | null = input.resume;
  const providers = input.preview.providers;
  const done = (async (): Promise<RunResult | null> => {
    const existing = await deps.listChats().catch(() => [] as ChatMeta[]);
    const state = await loadImportState(deps);
    const total = Math.max(0, input.preview.chats - input.preview.alreadyImported - input.preview.overCeiling);
    const result = await new Promise<RunResult | null>((resolve) => {
      link = startImportWorker((message) => {
        // Writes and checkpoints are chained one after another in arrival order.
        if (message.t === 'write') {
          writes = writes.then(async () => {
            // A task of its own per batch, so input and frames come between batches.
            await nextTask();
            const reply = await deps
              .saveChats(message.records)
              .catch(() => ({ written: [], failed: message.records.length }));
            link?.send({ t: 'written', seq: message.seq, written: reply.written, failed: reply.failed });
          });
        } else if (message.t === 'checkpoint') {
          writes = writes.then(async () => {
            lastCheckpoint = message.checkpoint;
            state.pending = { ...message.checkpoint, providers };
            await deps.writeImportState(state).catch(() => false);
          });
        } else if (message.t === 'progress') input.onProgress?.(message.done, message.total);
        else if (message.t === 'done') {
          limited = message.kloakLimited === true;
          void writes.then(() => resolve(message.result));
        } else if (message.t === 'failed') void writes.then(() => resolve(null));
      }, deps);
      link.send({
        t: 'run',
        id,
        files: [...files],
        existing,
        ...(input.kloak ? { kloak: input.kloak } : {}),
        options: {
          mode: input.mode,
          hardIds: input.hardIds,
          batchId: newBatchId(deps.randomBytes),
          total,
          ...(input.preview.cutoffMs !== undefined ? { cutoffMs: input.preview.cutoffMs } : {}),
          fingerprint: input.fingerprint,
        },
        resume: input.resume,
      });
    });
    (link as WorkerLink | null)?.close();
    const checkpoint = result?.checkpoint ?? lastCheckpoint;
    if (!checkpoint) return result;
    const projects = await placeProjects(result, checkpoint, input.mode, deps);
    const run: ImportRun = {
      v: 1,
      batchId: checkpoint.batchId,
      providers,
      at: new Date().toISOString(),
      imported: checkpoint.imported,
      projects,
    };
    if (result && !result.stopped && !result.error) {
      state.pending = null;
      state.runs = withRun(state, run);
    } else if (checkpoint.imported > 0) {
      state.pending = { ...checkpoint, providers };
      state.runs = withRun(state, run);
    }
    await deps.writeImportState(state).catch(() => false);
    return result;
  })();
  return {
    done,
    kloakLimited: () => limited,
    stop: () => (link as WorkerLink | null)?.send({ t: 'stop' }),
  };
}

// The export's projects are made once its chats are written, from the chat list as it now
// stands, so a resumed run also moves the chats an earlier attempt wrote.
async function placeProjects(
  result: RunResult | null,
  checkpoint: ImportCheckpoint,
  mode: 'direct' | 'kloak',
  deps: ImportDeps,
): Promise<number> {
  if (!deps.projects || !result || checkpoint.imported === 0) return 0;
  const chats = await deps.listChats().catch(() => [] as ChatMeta[]);
  const planned = planImportProjects(result.projects ?? [], chats, checkpoint.batchId);
  if (planned.length === 0) return 0;
  return createImportProjects(planned, mode === 'kloak' ? 'protected' : 'open_research', deps.projects).catch(() => 0);
}

/** The chats of a batch that may still be removed: those the user has not continued. */
export function removableChats(chats: readonly ChatMeta[], batchId: string): { removable: string[]; kept: number } {
  const ofBatch = chats.filter((c) => c.importBatch === batchId);
  const removable = ofBatch.filter((c) => c.localOnly).map((c) => c.id);
  return { removable, kept: ofBatch.length - removable.length };
}

export async function countRemovable(batchId: string, deps: ImportDeps): Promise<number> {
  return removableChats(await deps.listChats().catch(() => []), batchId).removable.length;
}

export async function removeImportBatch(batchId: string, deps: ImportDeps): Promise<{ removed: number; kept: number }> {
  const { removable, kept } = removableChats(await deps.listChats(), batchId);
  if (removable.length) await deps.deleteChats(removable);
  const state = await loadImportState(deps);
  state.runs = state.runs.filter((r) => r.batchId !== batchId);
  if (state.pending?.batchId === batchId) state.pending = null;
  await deps.writeImportState(state);
  return { removed: removable.length, kept };
}

/** Space a run needs: twice the text, with room for sealing and the index, and 10 MiB. */
export function spaceNeeded(chars: number): number {
  return Math.ceil(chars * 2 * 1.4 * 2) + 10 * 1024 * 1024;
}

/** "<n.n> GB" from 1 GiB, else "<n> MB" (at least 1). */
export function formatSpace(bytes: number): string {
  const GiB = 1024 ** 3;
  if (bytes >= GiB) return `${(bytes / GiB).toFixed(1)} GB`;
  return `${Math.max(1, Math.round(bytes / 1024 ** 2))} MB`;
}

/** The Kloak time estimate's count and unit from a sample. */
export function kloakEstimate(chars: number, sample: { chars: number; ms: number }): { key: string; count: number } {
  const seconds = Math.ceil(((chars / Math.max(1, sample.chars)) * sample.ms) / 1000);
  if (seconds < 60) return { key: 'import.estimate.underMinute', count: 0 };
  const minutes = Math.round(seconds / 60);
  if (minutes < 90) return { key: 'import.estimate.minutes', count: minutes };
  return { key: 'import.estimate.hours', count: Math.round(seconds / 3600) };
}

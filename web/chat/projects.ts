// Projects: chats grouped under a mode and instructions that go with every message. The project
// store is one sealed document in localStorage ("orvane.projects.v1") that device sync merges with
// its own copy. Operations run one at a time; each loads the document first, and reads and writes
// go through the storage chain like every other sealed key.
import { cutAtCodePoint } from '../lib/code_points';
import { PlaceholderVault, defaultViewSettings, type NameDetector } from '../kloak/index';
import type { BrowserStores } from '../store/browser_stores';
import { readSealedKey, writeSealedKey } from '../store/sealed_value';
import { STORAGE_KEYS } from '../store/storage_keys';
import { wellFormedJson } from '../store/well_formed_json';
import type { ImportSource } from './chat_records';
import { isUuidShaped, type ConversationMode } from './record';
import type { TurnScrubber } from './thread';

const KEY = STORAGE_KEYS.projects;

export const PROJECT_NAME_LIMIT = 80;
export const PROJECT_INSTRUCTIONS_LIMIT = 8_000;
export const PROJECT_VAULT_LIMIT = 2_000;
export const TOMBSTONE_LIFETIME_MS = 31 * 86_400_000;

export type ProjectVaultEntry = {
  placeholder: string;
  original: string;
  type: string;
  rehydratable: boolean;
  confidence: number;
};

export type ProjectRecord = {
  version: 1;
  id: string;
  name: string;
  mode: ConversationMode;
  instructions: string;
  createdAt: string;
  updatedAt: string;
  memory: 'project' | 'shared';
  origin?: 'import';
  importedFrom?: ImportSource;
  maskedCopy?: true;
  vault?: ProjectVaultEntry[];
  vaultAt?: string;
};

export type Membership = { project: string | null; at: number };

export type ProjectDocument = {
  v: 1;
  projects: Record<string, ProjectRecord>;
  tomb: Record<string, number>;
  members: Record<string, Membership>;
};

export type ProjectChange = { id: string; rec: ProjectRecord | null; at: number };
export type MembershipMove = { c: string; p: string | null; at: number };

export const emptyProjectDocument = (): ProjectDocument => ({ v: 1, projects: {}, tomb: {}, members: {} });

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const projectIdForm = /^[A-Za-z0-9_-]{8,64}$/;
export const isProjectId = (value: unknown): value is string => typeof value === 'string' && projectIdForm.test(value);
const isDateText = (value: unknown): value is string => typeof value === 'string' && !Number.isNaN(Date.parse(value));
const isTime = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;
const timeOf = (text: string): number => Date.parse(text);

const placeholderForm = /^\[[A-Z][A-Z_]*_\d+\]$/;
const typeForm = /^[A-Z][A-Z0-9_]{1,40}$/;

function parseVaultEntry(value: unknown): ProjectVaultEntry | undefined {
  if (!isObject(value)) return undefined;
  const { placeholder, original, type } = value;
  if (typeof placeholder !== 'string' || !placeholderForm.test(placeholder)) return undefined;
  if (typeof original !== 'string' || original === '' || typeof type !== 'string' || !typeForm.test(type))
    return undefined;
  return {
    placeholder,
    original,
    type,
    rehydratable: value.rehydratable === true,
    confidence: typeof value.confidence === 'number' && Number.isFinite(value.confidence) ? value.confidence : 0,
  };
}

export const cleanProjectName = (name: string): string => cutAtCodePoint(name.trim(), PROJECT_NAME_LIMIT).trim();

/** A project record when valid, else nothing. */
export function parseProjectRecord(value: unknown): ProjectRecord | undefined {
  if (!isObject(value) || value.version !== 1 || !isProjectId(value.id)) return undefined;
  if (value.mode !== 'open_research' && value.mode !== 'protected') return undefined;
  const name = typeof value.name === 'string' ? cleanProjectName(value.name) : '';
  if (!name || !isDateText(value.createdAt)) return undefined;
  const record: ProjectRecord = {
    version: 1,
    id: value.id,
    name,
    mode: value.mode,
    instructions:
      typeof value.instructions === 'string' ? cutAtCodePoint(value.instructions, PROJECT_INSTRUCTIONS_LIMIT) : '',
    createdAt: value.createdAt,
    updatedAt: isDateText(value.updatedAt) ? value.updatedAt : value.createdAt,
    memory: value.memory === 'shared' ? 'shared' : 'project',
  };
  if (value.origin === 'import') record.origin = 'import';
  if (value.importedFrom === 'chatgpt' || value.importedFrom === 'claude') record.importedFrom = value.importedFrom;
  if (value.maskedCopy === true) record.maskedCopy = true;
  if (record.mode === 'protected' && !record.maskedCopy && Array.isArray(value.vault)) {
    record.vault = value.vault
      .slice(0, PROJECT_VAULT_LIMIT)
      .map(parseVaultEntry)
      .filter((e): e is ProjectVaultEntry => e !== undefined);
  }
  if (value.vaultAt === record.updatedAt) record.vaultAt = record.updatedAt;
  return record;
}

/** The store document; anything invalid in it is dropped, a document of another version is empty. */
export function parseProjectDocument(value: unknown): ProjectDocument {
  const doc = emptyProjectDocument();
  if (!isObject(value) || value.v !== 1) return doc;
  if (isObject(value.tomb))
    for (const [id, at] of Object.entries(value.tomb)) if (isProjectId(id) && isTime(at)) doc.tomb[id] = at;
  if (isObject(value.projects)) {
    for (const [id, raw] of Object.entries(value.projects)) {
      const record = parseProjectRecord(raw);
      if (!record || record.id !== id) continue;
      if (doc.tomb[id] !== undefined && timeOf(record.updatedAt) <= doc.tomb[id]) continue;
      doc.projects[id] = record;
    }
  }
  if (isObject(value.members)) {
    for (const [chatId, raw] of Object.entries(value.members)) {
      if (!isUuidShaped(chatId) || !isObject(raw) || !isTime(raw.at)) continue;
      if (raw.project !== null && !isProjectId(raw.project)) continue;
      doc.members[chatId] = { project: raw.project, at: raw.at };
    }
  }
  return doc;
}

const cloneDocument = (doc: ProjectDocument): ProjectDocument => structuredClone(doc);

// A record from elsewhere replaces ours only when it is newer, of the same mode, and not a masked
// copy standing in for real values; an existing vault stays when the newcomer has none.
function takeRecord(doc: ProjectDocument, incoming: ProjectRecord): boolean {
  const tomb = doc.tomb[incoming.id];
  if (tomb !== undefined && timeOf(incoming.updatedAt) <= tomb) return false;
  const existing = doc.projects[incoming.id];
  if (existing) {
    if (existing.mode !== incoming.mode || timeOf(incoming.updatedAt) <= timeOf(existing.updatedAt)) return false;
    if (incoming.maskedCopy && !existing.maskedCopy) return false;
  }
  const taken = { ...incoming };
  if (existing?.vault && !taken.vault) taken.vault = existing.vault;
  doc.projects[incoming.id] = taken;
  delete doc.tomb[incoming.id];
  return true;
}

function takeDeletion(doc: ProjectDocument, id: string, at: number): boolean {
  const existing = doc.projects[id];
  if (existing && timeOf(existing.updatedAt) > at) return false;
  delete doc.projects[id];
  doc.tomb[id] = Math.max(doc.tomb[id] ?? 0, at);
  return true;
}

function takeMembership(doc: ProjectDocument, chatId: string, membership: Membership): boolean {
  const existing = doc.members[chatId];
  if (existing && existing.at >= membership.at) return false;
  doc.members[chatId] = { ...membership };
  return true;
}

/** The local document with the synchronised one merged in. */
export function mergeProjectDocuments(local: ProjectDocument, synced: ProjectDocument | null): ProjectDocument {
  const merged = cloneDocument(local);
  if (!synced) return merged;
  for (const record of Object.values(synced.projects)) takeRecord(merged, record);
  for (const [id, at] of Object.entries(synced.tomb)) takeDeletion(merged, id, at);
  for (const [chatId, membership] of Object.entries(synced.members)) takeMembership(merged, chatId, membership);
  return merged;
}

function dropOldTombstones(doc: ProjectDocument, now: number): void {
  for (const [id, at] of Object.entries(doc.tomb)) if (now - at > TOMBSTONE_LIFETIME_MS) delete doc.tomb[id];
}

// ---- Kloak projects --------------------------------------------------------------------------

/** Masks a Kloak project's name and instructions; its mappings become the project's vault. */
export type MaskProject = (fields: { id: string; name: string; instructions: string }) => Promise<ProjectVaultEntry[]>;

/** The masker of the page: the name finder into a fresh placeholder store, fail closed. */
export function projectMasker(scrubber: TurnScrubber, nameFinder: NameDetector | undefined): MaskProject {
  return async ({ id, name, instructions }) => {
    const vault = new PlaceholderVault(`project-${id}`);
    const options = { acceptProposals: 'all', failClosed: true };
    for (const text of [name, instructions])
      if (text.trim()) await scrubber.scrubWithDetector(text, vault, defaultViewSettings, nameFinder, options);
    return vault
      .all()
      .map(parseVaultEntry)
      .filter((e): e is ProjectVaultEntry => e !== undefined)
      .slice(0, PROJECT_VAULT_LIMIT);
  };
}

// ---- The store -------------------------------------------------------------------------------

export interface ProjectObserver {
  changed(changes: ProjectChange[], moves: MembershipMove[]): void;
}

export type NewProject = {
  name: string;
  mode: ConversationMode;
  instructions?: string;
  memory?: 'project' | 'shared';
};

export type ImportedProject = NewProject & { importedFrom: ImportSource; createdAt?: string };

export type ProjectPatch = { name?: string; instructions?: string; memory?: 'project' | 'shared' };

export interface ProjectStoreDeps {
  stores: BrowserStores;
  now?: () => number;
  randomId?: () => string;
  mask?: MaskProject;
}

function randomProjectId(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
}

const later = (now: number, after: number): number => Math.max(now, after + 1);

export class ProjectStore {
  private local: ProjectDocument = emptyProjectDocument();
  private overlay: ProjectDocument | null = null;
  private merged: ProjectDocument = emptyProjectDocument();
  private queue: Promise<unknown> = Promise.resolve();
  private readonly listeners = new Set<() => void>();
  private observer: ProjectObserver | null = null;

  constructor(private readonly deps: ProjectStoreDeps) {}

  private now(): number {
    return (this.deps.now ?? Date.now)();
  }

  private run<T>(job: () => Promise<T>): Promise<T> {
    const next = this.queue.then(job);
    this.queue = next.catch(() => undefined);
    return next;
  }

  private refresh(): void {
    this.merged = mergeProjectDocuments(this.local, this.overlay);
  }

  private notify(changes: ProjectChange[] = [], moves: MembershipMove[] = []): void {
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch {
        // A listener that throws is ignored.
      }
    }
    if (this.observer && (changes.length || moves.length)) {
      try {
        this.observer.changed(changes, moves);
      } catch {
        // Sync's failures are its own.
      }
    }
  }

  private async read(): Promise<ProjectDocument> {
    try {
      const read = await readSealedKey(this.deps.stores, KEY);
      const doc = read.value === null ? emptyProjectDocument() : parseProjectDocument(safeJson(read.value));
      this.local = doc;
      this.refresh();
      return cloneDocument(doc);
    } catch {
      return cloneDocument(this.local);
    }
  }

  private async write(doc: ProjectDocument): Promise<boolean> {
    dropOldTombstones(doc, this.now());
    try {
      await writeSealedKey(this.deps.stores, KEY, wellFormedJson(doc));
    } catch {
      return false;
    }
    this.local = doc;
    this.refresh();
    return true;
  }

  load(): Promise<ProjectDocument> {
    return this.run(async () => {
      await this.read();
      this.notify();
      return this.view();
    });
  }

  view(): ProjectDocument {
    return cloneDocument(this.merged);
  }

  get(id: string): ProjectRecord | undefined {
    const record = this.merged.projects[id];
    return record ? { ...record } : undefined;
  }

  all(): ProjectRecord[] {
    return Object.values(this.merged.projects).map((r) => ({ ...r }));
  }

  /** The project a chat belongs to, when that project exists. */
  projectOf(chatId: string): string | null {
    const project = this.merged.members[chatId]?.project ?? null;
    return project && this.merged.projects[project] ? project : null;
  }

  change(id: string): ProjectChange | undefined {
    const record = this.merged.projects[id];
    if (record) return { id, rec: { ...record }, at: timeOf(record.updatedAt) };
    const tomb = this.merged.tomb[id];
    return tomb === undefined ? undefined : { id, rec: null, at: tomb };
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Installs the Kloak masker once the name finder is at hand. */
  setMasker(mask: MaskProject | undefined): void {
    this.deps.mask = mask;
  }

  setObserver(observer: ProjectObserver | null): void {
    this.observer = observer;
  }

  setOverlay(layer: ProjectDocument | null): void {
    this.overlay = layer ? parseProjectDocument(layer) : null;
    this.refresh();
    this.notify();
  }

  /** Drops what is held in memory (erase, log off). */
  forget(): void {
    this.local = emptyProjectDocument();
    this.overlay = null;
    this.refresh();
  }

  private async vaultFor(record: ProjectRecord): Promise<ProjectVaultEntry[] | undefined> {
    if (record.mode !== 'protected' || record.maskedCopy || !this.deps.mask) return undefined;
    try {
      return await this.deps.mask({ id: record.id, name: record.name, instructions: record.instructions });
    } catch {
      return undefined;
    }
  }

  private async add(fields: NewProject, extra: Partial<ProjectRecord>): Promise<ProjectRecord | 'failed'> {
    const doc = await this.read();
    const at = new Date(this.now()).toISOString();
    const record = parseProjectRecord({
      version: 1,
      id: (this.deps.randomId ?? randomProjectId)(),
      name: fields.name,
      mode: fields.mode,
      instructions: fields.instructions ?? '',
      createdAt: at,
      updatedAt: at,
      memory: fields.memory ?? 'project',
      ...extra,
    });
    if (!record) return 'failed';
    const vault = await this.vaultFor(record);
    if (vault) {
      record.vault = vault;
      record.vaultAt = record.updatedAt;
    }
    doc.projects[record.id] = record;
    if (!(await this.write(doc))) return 'failed';
    this.notify([{ id: record.id, rec: { ...record }, at: timeOf(record.updatedAt) }]);
    return { ...record };
  }

  create(fields: NewProject): Promise<ProjectRecord | 'failed'> {
    return this.run(() => this.add(fields, {}));
  }

  createImported(fields: ImportedProject): Promise<ProjectRecord | 'failed'> {
    const { importedFrom, createdAt } = fields;
    return this.run(() =>
      this.add(fields, {
        origin: 'import',
        importedFrom,
        ...(isDateText(createdAt) ? { createdAt, updatedAt: createdAt } : {}),
      }),
    );
  }

  update(id: string, patch: ProjectPatch): Promise<ProjectRecord | null> {
    return this.run(async () => {
      const doc = await this.read();
      const inLocal = Boolean(doc.projects[id]);
      const holder = inLocal ? doc : this.overlay;
      const old = holder?.projects[id];
      if (!holder || !old || old.maskedCopy) return null;
      const updatedAt = new Date(later(this.now(), timeOf(old.updatedAt))).toISOString();
      const next: ProjectRecord = { ...old, updatedAt };
      if (patch.name !== undefined) {
        const name = cleanProjectName(patch.name);
        if (!name) return null;
        next.name = name;
      }
      if (patch.instructions !== undefined)
        next.instructions = cutAtCodePoint(patch.instructions, PROJECT_INSTRUCTIONS_LIMIT);
      if (patch.memory !== undefined) next.memory = patch.memory === 'shared' ? 'shared' : 'project';
      const textChanged = next.name !== old.name || next.instructions !== old.instructions;
      delete next.vaultAt;
      if (textChanged) {
        const vault = await this.vaultFor(next);
        if (vault) {
          next.vault = vault;
          next.vaultAt = updatedAt;
        }
      } else if (old.vaultAt === old.updatedAt) {
        next.vaultAt = updatedAt;
      }
      if (inLocal) {
        doc.projects[id] = next;
        if (!(await this.write(doc))) return null;
      } else {
        holder.projects[id] = next;
        this.refresh();
      }
      this.notify([{ id, rec: { ...next }, at: timeOf(updatedAt) }]);
      return { ...next };
    });
  }

  remove(id: string): Promise<boolean> {
    return this.run(async () => {
      const doc = await this.read();
      const old = doc.projects[id] ?? this.overlay?.projects[id];
      if (!old) return false;
      const at = later(this.now(), timeOf(old.updatedAt));
      delete doc.projects[id];
      doc.tomb[id] = at;
      const moves: MembershipMove[] = [];
      const view = mergeProjectDocuments(doc, this.overlay);
      for (const [chatId, membership] of Object.entries(view.members)) {
        if (membership.project !== id) continue;
        doc.members[chatId] = { project: null, at: Math.max(at, membership.at + 1) };
        moves.push({ c: chatId, p: null, at: doc.members[chatId].at });
      }
      if (!(await this.write(doc))) return false;
      if (this.overlay?.projects[id]) {
        delete this.overlay.projects[id];
        this.overlay.tomb[id] = at;
        this.refresh();
      }
      this.notify([{ id, rec: null, at }], moves);
      return true;
    });
  }

  /** Moves chats of the project's mode into it (or, with null, out of their project). */
  move(
    chatIds: readonly string[],
    projectId: string | null,
    modes: Readonly<Record<string, ConversationMode>>,
  ): Promise<boolean> {
    return this.run(async () => {
      const doc = await this.read();
      const view = mergeProjectDocuments(doc, this.overlay);
      const project = projectId === null ? null : view.projects[projectId];
      if (projectId !== null && !project) return false;
      const moves: MembershipMove[] = [];
      for (const chatId of new Set(chatIds)) {
        if (!isUuidShaped(chatId)) continue;
        if (project && modes[chatId] !== project.mode) continue;
        const current = view.members[chatId];
        if ((current?.project ?? null) === projectId) continue;
        const at = later(this.now(), current?.at ?? -1);
        doc.members[chatId] = { project: projectId, at };
        moves.push({ c: chatId, p: projectId, at });
      }
      if (moves.length === 0) return true;
      if (!(await this.write(doc))) return false;
      this.notify([], moves);
      return true;
    });
  }

  forgetChat(chatId: string): Promise<boolean> {
    return this.move([chatId], null, {});
  }

  /** Changes from another device (sync). A write failure raises "projects_write_failed". */
  applyRemote(changes: readonly ProjectChange[], moves: readonly MembershipMove[]): Promise<void> {
    return this.run(async () => {
      const doc = await this.read();
      let touched = false;
      for (const change of changes) {
        if (!isProjectId(change.id)) continue;
        if (change.rec === null) {
          if (isTime(change.at)) touched = takeDeletion(doc, change.id, change.at) || touched;
          continue;
        }
        if (isObject(change.rec) && Array.isArray((change.rec as { vault?: unknown }).vault)) continue;
        const record = parseProjectRecord(change.rec);
        if (!record || record.id !== change.id) continue;
        if (record.mode === 'protected') record.maskedCopy = true;
        touched = takeRecord(doc, record) || touched;
      }
      for (const move of moves) {
        if (!isUuidShaped(move.c) || !isTime(move.at) || (move.p !== null && !isProjectId(move.p))) continue;
        touched = takeMembership(doc, move.c, { project: move.p, at: move.at }) || touched;
      }
      if (!touched) return;
      if (!(await this.write(doc))) throw new Error('projects_write_failed');
      this.notify();
    });
  }
}

function safeJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// `SyncController`: the page's one instance of device sync. It keeps the device secret, keys,
// identity and engine state in the sync database, links this computer to the user's phone,
// unlocks sync on start, pulls on a long poll, pushes saved and deleted chats, projects,
// settings and protected terms, remembers changes made while unlinked, and offers unlink and
// reset. Screens read its status record; nothing here draws.
import type { ChatRecord } from '../chat/chat_records';
import type { ChatSaveObserver, SyncedChatOverlay } from '../chat/chat_store';
import type { MembershipMove, ProjectChange, ProjectDocument, ProjectObserver } from '../chat/projects';
import { isSealLost } from '../store/seal_errors';
import type { SettingChanges } from '../store/setting_changes';
import { STORAGE_KEYS } from '../store/storage_keys';
import { fromBase64url, isDeviceId, toBase64url } from './base64url';
import { isLinked, newSyncState, parseSyncState, type SyncState } from './engine_state';
import {
  createIdentity,
  decryptStoreText,
  deriveSyncKeys,
  encryptStoreText,
  openIdentity,
  parseStoredIdentity,
  type SyncIdentity,
  type SyncKeys,
} from './identity';
import type { SyncPrims } from './prims';
import { pairingText } from './roster';
import { SettingsLedger, termId } from './settings_ledger';
import { SyncEngine, SyncHttpError, type DeviceStatus, type SyncChatSource } from './sync_engine';
import type { SyncFetch } from './sync_request';
import { SYNC_KEYS, type SyncStore } from './sync_store';
import {
  announceSettingsSynced,
  applySyncedSettings,
  mergeProtectedTerms,
  takeSyncSuggestion,
  type PreferenceStorage,
} from './synced_preferences';

export type SyncPhase = 'off' | 'unlinked' | 'locked' | 'linking' | 'on';
export type SyncErrorState = 'removed' | 'offline' | 'lost' | null;
export type OfferError = 'keychain' | 'full' | 'failed';
export type UnlockResult = 'ok' | 'failed' | 'keychain_lost' | 'keychain';

export interface SyncStatus {
  phase: SyncPhase;
  devices: DeviceStatus[];
  lastSyncAt: number | null;
  error: SyncErrorState;
  joining: boolean;
  catchUp: { got: number; expected: number | null; done: boolean } | null;
}

export interface SyncChatStorePort {
  /** Metas of the kept chats, overlay chats included. */
  list(): Promise<{ id: string; localOnly?: true }[]>;
  /** The chat store's own record, never the overlay's. */
  load(id: string): Promise<ChatRecord | null>;
  importChat(record: ChatRecord): Promise<boolean>;
  deleteChat(id: string, options: { quiet: boolean }): Promise<void>;
  setOverlay(overlay: SyncedChatOverlay | null): void;
  setObserver(observer: ChatSaveObserver | null): void;
}

export interface SyncProjectsPort {
  setOverlay(layer: ProjectDocument | null): void;
  setObserver(observer: ProjectObserver | null): void;
  view(): ProjectDocument;
  change(id: string): ProjectChange | undefined;
  applyRemote(changes: readonly ProjectChange[], moves: readonly MembershipMove[]): Promise<void>;
}

export interface SyncTermsPort {
  /** The stored terms, or null when they could not be read (the cached list is not a reading). */
  read(): Promise<string[] | null>;
  save(terms: string[]): Promise<boolean>;
}

export interface SyncVisibility {
  visible(): boolean;
  subscribe(listener: () => void): () => void;
}

export interface SyncTimers {
  set(job: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface SyncControllerDeps {
  request: SyncFetch;
  store: SyncStore;
  seal: { seal(plain: string, label: string): Promise<string>; open(blob: string, label: string): Promise<string> };
  prims: SyncPrims;
  storage: PreferenceStorage & { removeItem(key: string): void };
  chatStore: SyncChatStorePort;
  projects: SyncProjectsPort;
  terms: SyncTermsPort;
  visibility: SyncVisibility;
  timers?: SyncTimers;
  newChatId(): string;
  /** The application's setting-change channel; without it nothing is heard or held back. */
  settingChanges?: Pick<SettingChanges, 'listen' | 'applyingSynced'>;
}

export const DEVICE_SECRET_LABEL = 'sync-device';
// The name the phone shows for this computer; the device kind on the wire stays "mac".
export const MAC_DEVICE_NAME = 'Orvane for Linux';
const PUSH_DELAY_MS = 1500;
const LINK_TRIES = 30;
const CATCH_UP_POLL_MS = 3000;
const CATCH_UP_LIMIT_MS = 30 * 60_000;
const CATCH_UP_LINGER_MS = 8000;

type Target = { key: string };
type Pending = { keys: SyncKeys; engine: SyncEngine; target: Target };

const defaultTimers: SyncTimers = {
  set: (job, ms) => setTimeout(job, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class SyncController {
  private enabled = false;
  private phase: SyncPhase = 'off';
  private engine: SyncEngine | null = null;
  private keys: SyncKeys | null = null;
  private error: SyncErrorState = null;
  private pending: Pending | null = null;
  private target: Target = { key: SYNC_KEYS.state };
  private ledger: SettingsLedger | null = null;
  private syncedIds = new Set<string>();
  private readonly statusListeners = new Set<(status: SyncStatus) => void>();
  private readonly chatListeners = new Set<(ids: string[]) => void>();
  private readonly pushTimers = new Map<string, unknown>();
  private pollGeneration = 0;
  private linking: Promise<void> | null = null;
  private unlocking: Promise<UnlockResult> | null = null;
  private watching = false;
  private readonly timers: SyncTimers;

  constructor(private readonly deps: SyncControllerDeps) {
    this.timers = deps.timers ?? defaultTimers;
  }

  // ---- status --------------------------------------------------------------------------

  status(): SyncStatus {
    const engine = this.engine;
    const c = engine?.catchUp() ?? null;
    return {
      phase: this.phase,
      devices: engine?.devices ?? [],
      lastSyncAt: engine?.lastSyncAt ?? null,
      error: this.error,
      joining: !!engine && !engine.linked && this.phase === 'linking' && this.target.key !== SYNC_KEYS.stateNext,
      catchUp: c
        ? { got: c.expected === null ? c.got : Math.min(c.got, c.expected), expected: c.expected, done: c.done }
        : null,
    };
  }

  onSyncStatus(listener: (status: SyncStatus) => void): () => void {
    this.statusListeners.add(listener);
    return () => this.statusListeners.delete(listener);
  }

  onSyncedChatsChanged(listener: (ids: string[]) => void): () => void {
    this.chatListeners.add(listener);
    return () => this.chatListeners.delete(listener);
  }

  private tell(): void {
    const status = this.status();
    for (const l of [...this.statusListeners]) {
      try {
        l(status);
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  private tellChats(ids: string[]): void {
    for (const l of [...this.chatListeners]) {
      try {
        l(ids);
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  isReadOnlySyncedChat(id: string): boolean {
    return this.engine?.isReadOnly(id) === true;
  }

  isLockedSyncedChat(id: string): boolean {
    return this.phase === 'locked' && this.syncedIds.has(id);
  }

  /** The count of synced chats in the locked store, or null when it cannot be told. */
  async lockedSyncedChatCount(): Promise<number | null> {
    try {
      const keys = await this.deps.store.keys();
      return keys.filter((k) => k.startsWith(SYNC_KEYS.chatPrefix)).length;
    } catch {
      return null;
    }
  }

  private get running(): boolean {
    return !!this.engine && this.engine.linked;
  }

  // ---- device secret -------------------------------------------------------------------

  private async deviceSecret(
    credentialId?: string,
  ): Promise<
    { ok: true; credentialId: string; secret: Uint8Array } | { ok: false; code: 'keychain' | 'keychain_lost' }
  > {
    try {
      if (credentialId !== undefined) {
        const text = await this.deps.seal.open(credentialId, DEVICE_SECRET_LABEL);
        const secret = fromBase64url(text);
        if (!secret || secret.length !== 32) return { ok: false, code: 'keychain_lost' };
        return { ok: true, credentialId, secret };
      }
      const secret = this.deps.prims.randomBytes(32);
      const sealed = await this.deps.seal.seal(toBase64url(secret), DEVICE_SECRET_LABEL);
      return { ok: true, credentialId: sealed, secret };
    } catch (err) {
      return { ok: false, code: credentialId !== undefined && isSealLost(err) ? 'keychain_lost' : 'keychain' };
    }
  }

  // ---- store helpers -------------------------------------------------------------------

  private async saveState(keys: SyncKeys, target: Target, state: SyncState): Promise<void> {
    const text = await encryptStoreText(this.deps.prims, keys.history, JSON.stringify(state), 'state');
    await this.deps.store.put(target.key, text);
  }

  private async readSealed(keys: SyncKeys, key: string): Promise<string | null> {
    const stored = await this.deps.store.get(key);
    if (stored === undefined || stored === null) return null;
    const text = await decryptStoreText(this.deps.prims, keys.history, stored, key);
    return text.ok ? text.value : null;
  }

  private chatSource(keys: SyncKeys): SyncChatSource {
    const store = this.deps.store;
    const chats = this.deps.chatStore;
    const key = (id: string) => `${SYNC_KEYS.chatPrefix}${id}`;
    return {
      ids: async () => {
        const metas = await chats.list().catch(() => []);
        const ids = new Set(metas.filter((m) => !m.localOnly).map((m) => m.id));
        for (const id of this.syncedIds) ids.add(id);
        return [...ids];
      },
      load: async (id) => {
        if (this.syncedIds.has(id)) {
          const text = await this.readSealed(keys, key(id));
          if (text !== null) {
            try {
              return JSON.parse(text) as ChatRecord;
            } catch {
              return null;
            }
          }
        }
        const record = await chats.load(id);
        return record && !record.meta.localOnly ? record : null;
      },
      save: async (record) => {
        const id = record.meta.id;
        if (!this.syncedIds.has(id) && (await chats.load(id))) {
          if (!(await chats.importChat(record))) throw new Error('write_failed');
          return;
        }
        const text = await encryptStoreText(this.deps.prims, keys.history, JSON.stringify(record), key(id));
        await store.put(key(id), text);
        this.syncedIds.add(id);
      },
      remove: async (id) => {
        await store.remove(key(id));
        this.syncedIds.delete(id);
        await chats.deleteChat(id, { quiet: true });
      },
    };
  }

  private makeLedger(keys: SyncKeys, deviceId: string): SettingsLedger {
    return new SettingsLedger({
      read: () => this.readSealed(keys, SYNC_KEYS.settings),
      write: async (text) => {
        if (this.keys !== keys && this.pending?.keys !== keys) throw new Error('locked');
        await this.deps.store.put(
          SYNC_KEYS.settings,
          await encryptStoreText(this.deps.prims, keys.history, text, SYNC_KEYS.settings),
        );
      },
      deviceId,
      apply: (changes) =>
        this.applyingSynced(() => {
          const keysApplied = applySyncedSettings(this.deps.storage, changes);
          announceSettingsSynced(keysApplied);
        }),
      applyTerms: async (terms, ids) => {
        const local = (await this.deps.terms.read()) ?? [];
        await this.applyingSynced(() => this.deps.terms.save(mergeProtectedTerms(terms, ids, local, termId)));
        announceSettingsSynced(['terms']);
      },
      now: () => this.deps.prims.now(),
    });
  }

  private makeEngine(keys: SyncKeys, identity: SyncIdentity, state: SyncState, target: Target): SyncEngine {
    const ledger = this.makeLedger(keys, state.deviceId);
    this.ledger = ledger;
    const projects = this.deps.projects;
    return new SyncEngine({
      prims: this.deps.prims,
      identity,
      state,
      saveState: (s) => this.saveState(keys, target, s),
      fetch: this.deps.request,
      chats: this.chatSource(keys),
      projects: {
        change: (id) => projects.change(id),
        move: (chatId) => {
          const m = projects.view().members[chatId];
          return m ? { c: chatId, p: m.project, at: m.at } : undefined;
        },
        all: () => {
          const view = projects.view();
          const all = Object.keys(view.projects)
            .map((id) => projects.change(id))
            .filter((c): c is ProjectChange => !!c);
          const moves = Object.entries(view.members).map(([c, m]) => ({ c, p: m.project, at: m.at }));
          return { projects: all, moves };
        },
        applyRemote: async (changes, moves) => {
          const before = JSON.stringify(projects.view());
          await projects.applyRemote(changes, moves);
          return JSON.stringify(projects.view()) !== before;
        },
      },
      settings: ledger,
      now: () => this.deps.prims.now(),
      newChatId: this.deps.newChatId,
    });
  }

  // ---- config --------------------------------------------------------------------------

  async loadSyncConfig(): Promise<SyncStatus> {
    try {
      const answer = await this.deps.request({ method: 'GET', path: '/v1/sync/config', headers: {} });
      this.enabled = answer.status === 200 && (answer.json as { enabled?: unknown }).enabled === true;
    } catch {
      this.enabled = false;
    }
    if (!this.enabled) this.phase = 'off';
    else if (this.engine) this.phase = this.engine.linked ? 'on' : 'linking';
    else
      this.phase = parseStoredIdentity(await this.deps.store.get(SYNC_KEYS.device).catch(() => null))
        ? 'locked'
        : 'unlinked';
    this.tell();
    return this.status();
  }

  // ---- linking -------------------------------------------------------------------------

  async offerLink(): Promise<{ qrText: string; deviceId: string; expiresIn: number } | OfferError> {
    const secret = await this.deviceSecret();
    if (!secret.ok) return 'keychain';
    try {
      const keys = await deriveSyncKeys(this.deps.prims, secret.secret);
      secret.secret.fill(0);
      if (!keys.ok) return 'failed';
      const { stored, identity } = await createIdentity(this.deps.prims, keys.value, secret.credentialId);
      const answer = await this.deps.request({
        method: 'POST',
        path: '/v1/sync/link/offer',
        body: JSON.stringify({ kind: 'mac', name: MAC_DEVICE_NAME, ecdh: stored.ecdhPublic, sig: stored.sigPublic }),
        headers: {},
      });
      if (answer.status === 409) return 'full';
      const json = answer.json as { device_id?: unknown; code?: unknown; expires_in?: unknown };
      // An id in another spelling or a code that would split the pairing text gives nothing to show.
      if (answer.status !== 200 || !isDeviceId(json.device_id)) return 'failed';
      if (typeof json.code !== 'string' || json.code === '' || json.code.includes(':')) return 'failed';
      const expiresIn =
        typeof json.expires_in === 'number' && Number.isFinite(json.expires_in) && json.expires_in > 0
          ? json.expires_in
          : 180;
      const linkSecret = toBase64url(this.deps.prims.randomBytes(16));
      const state = newSyncState({ deviceId: json.device_id, kind: 'mac', name: MAC_DEVICE_NAME, linkSecret });
      await this.deps.store.put(SYNC_KEYS.deviceNext, stored);
      const target: Target = { key: SYNC_KEYS.stateNext };
      const engine = this.makeEngine(keys.value, identity, state, target);
      await this.saveState(keys.value, target, state);
      this.pending = { keys: keys.value, engine, target };
      if (this.error === 'lost') this.error = null;
      if (this.phase !== 'on') this.phase = 'linking';
      this.tell();
      return {
        qrText: pairingText({
          code: json.code,
          deviceId: json.device_id,
          secret: linkSecret,
          ecdh: stored.ecdhPublic,
          sig: stored.sigPublic,
          kind: 'mac',
        }),
        deviceId: json.device_id,
        expiresIn,
      };
    } catch {
      this.pending = null;
      return 'failed';
    }
  }

  async checkLinkState(deviceId: string): Promise<'waiting' | 'linked' | 'expired'> {
    let state: unknown;
    try {
      const answer = await this.deps.request({
        method: 'GET',
        path: `/v1/sync/link/state?device=${encodeURIComponent(deviceId)}`,
        headers: {},
      });
      state = (answer.json as { state?: unknown }).state;
    } catch {
      return 'waiting';
    }
    const pending = this.pending;
    if (state !== 'linked' || !pending) return state === 'waiting' ? 'waiting' : 'expired';
    if (pending.target.key === SYNC_KEYS.stateNext) {
      const identity = await this.deps.store.get(SYNC_KEYS.deviceNext);
      await this.deps.store.clear();
      this.syncedIds.clear();
      await this.deps.store.put(SYNC_KEYS.device, identity);
      this.keys = pending.keys;
      this.engine = pending.engine;
      pending.target.key = SYNC_KEYS.state;
      this.target = pending.target;
      await this.saveState(pending.keys, pending.target, pending.engine.stateCopy());
    }
    if (this.engine) {
      this.phase = 'linking';
      this.tell();
      void this.finishLink();
    }
    return 'linked';
  }

  private finishLink(): Promise<void> {
    this.linking ??= this.finishLinkNow().finally(() => {
      this.linking = null;
    });
    return this.linking;
  }

  private async finishLinkNow(): Promise<void> {
    const engine = this.engine;
    if (!engine) return;
    const changed = new Set<string>();
    for (let i = 0; i < LINK_TRIES && !engine.linked; i++) {
      try {
        for (const id of (await engine.pull()).changed) changed.add(id);
      } catch {
        // The phone's welcome may not be there yet.
      }
      if (engine.linked || this.engine !== engine) break;
      await this.sleep(1000);
    }
    if (!engine.linked || this.engine !== engine || this.phase === 'on') return;
    this.pending = null;
    await this.installOverlays();
    this.phase = 'on';
    this.tell();
    await this.replayQueue();
    try {
      await engine.refresh();
    } catch {
      // The device list comes with the next pull.
    }
    this.tellChats([...changed]);
    this.tell();
    void this.watchCatchUp();
    this.startLongPoll();
  }

  private sleep(ms: number): Promise<void> {
    return new Promise((resolve) => this.timers.set(resolve, ms));
  }

  // ---- unlock --------------------------------------------------------------------------

  unlockSync(): Promise<UnlockResult> {
    this.unlocking ??= this.unlockNow().finally(() => {
      this.unlocking = null;
    });
    return this.unlocking;
  }

  private async unlockNow(): Promise<UnlockResult> {
    if (this.engine) return 'ok';
    const stored = parseStoredIdentity(await this.deps.store.get(SYNC_KEYS.device).catch(() => null));
    if (!stored) return 'failed';
    const secret = await this.deviceSecret(stored.credentialId);
    if (!secret.ok) {
      if (secret.code === 'keychain') return 'keychain';
      await this.resetState({ keepQueue: true });
      this.error = 'lost';
      this.tell();
      return 'keychain_lost';
    }
    try {
      const keys = await deriveSyncKeys(this.deps.prims, secret.secret);
      secret.secret.fill(0);
      if (!keys.ok) return 'failed';
      const identity = await openIdentity(this.deps.prims, keys.value, stored);
      if (!identity.ok) return 'failed';
      const text = await this.readSealed(keys.value, SYNC_KEYS.state);
      let state: SyncState | null = null;
      try {
        state = text === null ? null : parseSyncState(JSON.parse(text));
      } catch {
        state = null;
      }
      if (!state) return 'failed';
      this.keys = keys.value;
      this.target = { key: SYNC_KEYS.state };
      this.engine = this.makeEngine(keys.value, identity.value, state, this.target);
      if (isLinked(state)) {
        this.phase = 'on';
        await this.installOverlays();
        await this.replayQueue();
        if (state.catchUp && !state.catchUp.done) void this.watchCatchUp();
        this.startLongPoll();
      } else {
        this.phase = 'linking';
        void this.finishLink();
      }
      this.tell();
      return 'ok';
    } catch {
      this.keys = null;
      this.engine = null;
      this.ledger = null;
      return 'failed';
    }
  }

  // ---- overlays and the offline queue --------------------------------------------------

  private async installOverlays(): Promise<void> {
    const keys = this.keys;
    if (!keys || !this.engine) return;
    const all = await this.deps.store.keys().catch(() => [] as string[]);
    this.syncedIds = new Set(
      all.filter((k) => k.startsWith(SYNC_KEYS.chatPrefix)).map((k) => k.slice(SYNC_KEYS.chatPrefix.length)),
    );
    // Terms are seeded only from a completed read: an empty list from a failed one would mark
    // every synced term removed on every device.
    const terms = await this.deps.terms.read().catch(() => null);
    if (terms !== null && this.ledger) {
      try {
        const changed = await this.ledger.localTerms(terms);
        if (changed.length) await this.engine.noteSettings({ terms: changed });
      } catch {
        // The next change of the terms seeds them.
      }
    }
    const projects = await this.readSealed(keys, SYNC_KEYS.projects).catch(() => null);
    try {
      this.deps.projects.setOverlay(projects === null ? null : (JSON.parse(projects) as ProjectDocument));
    } catch {
      this.deps.projects.setOverlay(null);
    }
    const source = this.chatSource(keys);
    this.deps.chatStore.setOverlay({
      has: (id) => this.syncedIds.has(id),
      ids: () => [...this.syncedIds],
      load: (id) => (this.syncedIds.has(id) ? source.load(id) : null),
      save: async (record) => {
        try {
          await source.save(record);
          return true;
        } catch {
          return false;
        }
      },
      remove: async (id) => {
        await this.deps.store.remove(`${SYNC_KEYS.chatPrefix}${id}`);
        this.syncedIds.delete(id);
      },
    });
  }

  private readQueue(): Record<string, number> {
    try {
      const value: unknown = JSON.parse(this.deps.storage.getItem(STORAGE_KEYS.syncQueued) ?? '{}');
      const out: Record<string, number> = {};
      if (typeof value === 'object' && value !== null)
        for (const [k, v] of Object.entries(value)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
      return out;
    } catch {
      return {};
    }
  }

  private async queue(entries: Record<string, number>): Promise<void> {
    if (!parseStoredIdentity(await this.deps.store.get(SYNC_KEYS.device).catch(() => null))) return;
    const queue = this.readQueue();
    for (const [k, v] of Object.entries(entries)) if (!(queue[k] > 0)) queue[k] = v;
    try {
      this.deps.storage.setItem(STORAGE_KEYS.syncQueued, JSON.stringify(queue));
    } catch {
      // A full storage loses the queue entry; the next save of the chat queues it again.
    }
  }

  private async replayQueue(): Promise<void> {
    const engine = this.engine;
    if (!engine || !engine.linked) return;
    const queue = this.readQueue();
    const projects: string[] = [];
    const moves: MembershipMove[] = [];
    for (const [k, v] of Object.entries(queue)) {
      if (k.startsWith('proj:')) projects.push(k.slice(5));
      else if (k.startsWith('member:')) moves.push({ c: k.slice(7), p: null, at: 0 });
      else await engine.markDirty(k, v).catch(() => undefined);
    }
    if (projects.length || moves.length) await engine.noteProjects({ projects, moves }).catch(() => undefined);
    this.deps.storage.removeItem(STORAGE_KEYS.syncQueued);
  }

  // ---- local changes -------------------------------------------------------------------

  /** The chat store's save observer. */
  readonly chatObserver: ChatSaveObserver = {
    saved: (id) => this.noteChatSaved(id),
    deleted: (id) => this.noteChatDeleted(id),
  };

  /** The project store's observer. */
  readonly projectObserver: ProjectObserver = {
    changed: (changes, moves) => {
      if (!this.running) {
        const entries: Record<string, number> = {};
        for (const c of changes) entries[`proj:${c.id}`] = 1;
        for (const m of moves) entries[`member:${m.c}`] = 1;
        void this.queue(entries);
        return;
      }
      void this.engine!.noteProjects({ projects: changes.map((c) => c.id), moves }).catch((e) => this.failed(e));
    },
  };

  noteChatSaved(id: string): void {
    if (!this.running) {
      void this.queue({ [id]: 0 });
      return;
    }
    const old = this.pushTimers.get(id);
    if (old !== undefined) this.timers.clear(old);
    this.pushTimers.set(
      id,
      this.timers.set(() => {
        this.pushTimers.delete(id);
        void this.engine?.pushChat(id).then(
          () => this.tell(),
          (e) => this.failed(e),
        );
      }, PUSH_DELAY_MS),
    );
  }

  noteChatDeleted(id: string): void {
    const old = this.pushTimers.get(id);
    if (old !== undefined) this.timers.clear(old);
    this.pushTimers.delete(id);
    if (!this.running) {
      void this.queue({ [id]: this.deps.prims.now() });
      return;
    }
    void this.engine!.pushDelete(id).catch((e) => this.failed(e));
  }

  /** The settings-change hook: while linked, a synced preference or the terms go out. */
  readonly settingChangeHook = (change: { key: string; value: unknown }): void => {
    const ledger = this.ledger;
    const engine = this.engine;
    if (!ledger || !engine || !engine.linked) return;
    const job =
      change.key === 'terms'
        ? ledger
            .localTerms(Array.isArray(change.value) ? (change.value as string[]) : [])
            .then((ids) => (ids.length ? engine.noteSettings({ terms: ids }) : undefined))
        : ledger
            .local(change.key, change.value)
            .then((key) => (key ? engine.noteSettings({ keys: [key] }) : undefined));
    void job.catch((e) => this.failed(e));
  };

  /** The user takes a suggested weaker setting (Direct start mode or Kloak web search). */
  acceptSyncSuggestion(kind: 'suggestDirect' | 'suggestWebSearch'): void {
    const taken = takeSyncSuggestion(this.deps.storage, kind);
    this.settingChangeHook({ key: taken.key, value: kind === 'suggestDirect' ? 'direct' : true });
    announceSettingsSynced([taken.key]);
  }

  private failed(err: unknown): void {
    if (err instanceof SyncHttpError && err.status === 403) {
      this.error = 'removed';
      void this.resetState({ keepQueue: false }).then(() => this.tell());
      return;
    }
    this.error = 'offline';
    this.tell();
  }

  // ---- pull and the long poll ----------------------------------------------------------

  async pullSync(): Promise<string[]> {
    const engine = this.engine;
    try {
      if (engine && !engine.linked && this.phase === 'linking' && !this.target.key.endsWith('next')) {
        await this.finishLink();
        return [];
      }
      if (!engine || !engine.linked) return [];
      const result = await engine.pull();
      if (result.changed.length) this.tellChats(result.changed);
      await engine.refresh();
      // A removal seen meanwhile by the long poll stands.
      if (this.engine === engine) this.error = null;
      return result.changed;
    } catch (err) {
      this.failed(err);
      return [];
    } finally {
      this.tell();
    }
  }

  startLongPoll(): void {
    const generation = ++this.pollGeneration;
    void this.longPoll(generation);
  }

  stopLongPoll(): void {
    this.pollGeneration += 1;
  }

  private async longPoll(generation: number): Promise<void> {
    let failures = 0;
    while (generation === this.pollGeneration && this.running && this.deps.visibility.visible()) {
      try {
        const changed = await this.engine!.waitForChanges(25);
        if (generation !== this.pollGeneration) return;
        if (changed === null) return;
        failures = 0;
        if (changed) await this.pullSync();
      } catch (err) {
        if (err instanceof SyncHttpError && err.status === 403) {
          this.failed(err);
          return;
        }
        failures += 1;
        if (failures > 5) return;
        await this.sleep(Math.min(30_000, 2000 * failures));
      }
    }
  }

  private async watchCatchUp(): Promise<void> {
    if (this.watching) return;
    this.watching = true;
    try {
      const started = this.deps.prims.now();
      while (this.running && this.engine!.catchUp() && !this.engine!.catchUp()!.done) {
        if (this.deps.prims.now() - started > CATCH_UP_LIMIT_MS) break;
        await this.sleep(CATCH_UP_POLL_MS);
        if (this.deps.visibility.visible()) await this.pullSync();
      }
      if (this.engine?.catchUp()?.done) {
        this.tell();
        await this.sleep(CATCH_UP_LINGER_MS);
        this.engine?.clearCatchUp();
        this.tell();
      }
    } finally {
      this.watching = false;
    }
  }

  // ---- leaving -------------------------------------------------------------------------

  private async resetState(options: { keepQueue: boolean }): Promise<void> {
    this.stopLongPoll();
    for (const handle of this.pushTimers.values()) this.timers.clear(handle);
    this.pushTimers.clear();
    this.engine = null;
    this.keys = null;
    this.pending = null;
    this.target = { key: SYNC_KEYS.state };
    this.deps.chatStore.setOverlay(null);
    this.deps.projects.setOverlay(null);
    this.ledger?.forget();
    this.ledger = null;
    this.syncedIds.clear();
    if (!options.keepQueue) this.deps.storage.removeItem(STORAGE_KEYS.syncQueued);
    await this.deps.store.clear().catch(() => undefined);
    this.phase = this.enabled ? 'unlinked' : 'off';
  }

  async unlinkSync(): Promise<boolean> {
    if (this.engine) {
      try {
        await this.engine.leave();
      } catch (err) {
        if (!(err instanceof SyncHttpError && err.status === 403)) return false;
      }
    }
    await this.resetState({ keepQueue: false });
    this.tell();
    return true;
  }

  async resetSync(): Promise<boolean> {
    try {
      const answer = await this.deps.request({ method: 'POST', path: '/v1/sync/reset', headers: {} });
      if (answer.status !== 200) return false;
    } catch {
      return false;
    }
    await this.resetState({ keepQueue: false });
    this.tell();
    return true;
  }

  /** Called first by the end of a session: leave the group when linked, then forget it all. */
  async leaveSyncForLogOff(): Promise<void> {
    if (this.running) await this.engine!.leave().catch(() => undefined);
    await this.resetState({ keepQueue: false });
    this.tell();
  }

  // What sync writes from another device is not reported back as a change made here.
  private applyingSynced<T>(job: () => T | Promise<T>): Promise<T> {
    const changes = this.deps.settingChanges;
    return changes ? changes.applyingSynced(job) : (async () => job())();
  }

  /** Before an erase: drop what is held in memory without touching the store the erase deletes. */
  forget(): void {
    this.stopLongPoll();
    for (const handle of this.pushTimers.values()) this.timers.clear(handle);
    this.pushTimers.clear();
    this.engine = null;
    this.keys = null;
    this.pending = null;
    this.ledger?.forget();
    this.ledger = null;
    this.syncedIds.clear();
    this.deps.chatStore.setOverlay(null);
    this.deps.projects.setOverlay(null);
    this.phase = this.enabled ? 'unlinked' : 'off';
    this.tell();
  }

  /** Wires the controller's hooks into the chat store, the project store and the setters. */
  install(): () => void {
    this.deps.chatStore.setObserver(this.chatObserver);
    this.deps.projects.setObserver(this.projectObserver);
    const stopListening = this.deps.settingChanges?.listen(this.settingChangeHook);
    return () => {
      this.deps.chatStore.setObserver(null);
      this.deps.projects.setObserver(null);
      stopListening?.();
    };
  }
}

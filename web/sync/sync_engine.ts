// `SyncEngine`: this device's side of sync. It turns local changes into envelopes for every
// other device of the roster, fetches and applies its inbox, merges incoming chats with local
// ones and answers the others' requests. Every public operation runs on the engine's own chain,
// one at a time; the state is saved after the steps that change it, so a page closed in the
// middle resumes from the saved dirty marks.
import { normalizeChatRecord, type ChatRecord } from '../chat/chat_records';
import type { MembershipMove, ProjectChange } from '../chat/projects';
import { fromBase64url, fromUtf8, isDeviceId, toBase64url } from './base64url';
import { isLinked, STATE_FORMAT, type SyncState } from './engine_state';
import { envelopeSender, openEnvelope, sealEnvelope, type OpenedEnvelope } from './envelope';
import type { SyncIdentity } from './identity';
import {
  containsChat,
  decideChatMerge,
  historiesConflict,
  introducesPlaceholders,
  isLaterTime,
  laterLastMessage,
  mergeChatMeta,
  mergeWrittenCopy,
} from './merge_rules';
import { framePayloads, joinParts, parsePart, type PartChange } from './payload_parts';
import type { SyncPrims } from './prims';
import { checkWelcomeValue, verifyRoster, type RosterDevice } from './roster';
import { syncHeader } from './signed_header';
import { contentMark, maskForSync, maskProjectForSync } from './sync_masking';

export class SyncHttpError extends Error {
  constructor(
    readonly status: number,
    readonly detail: string,
    readonly code: string,
  ) {
    super(detail || `sync ${status}`);
  }
}

export type SyncRequest = { method: 'GET' | 'POST'; path: string; body?: string; headers: Record<string, string> };
export type SyncAnswer = { status: number; json: unknown };

export interface SyncChatSource {
  ids(): Promise<string[]> | string[];
  load(id: string): Promise<ChatRecord | null | undefined>;
  save(record: ChatRecord): Promise<unknown>;
  remove(id: string): Promise<unknown>;
}

export interface SyncProjects {
  change(id: string): ProjectChange | undefined;
  move(chatId: string): MembershipMove | undefined;
  all(): { projects: ProjectChange[]; moves: MembershipMove[] };
  /** True when the store changed. */
  applyRemote(changes: ProjectChange[], moves: MembershipMove[]): Promise<boolean>;
}

export interface SyncSettings {
  all(): Promise<{ set: unknown[]; term: unknown[] }>;
  applyRemote(settings: unknown[], terms: unknown[]): Promise<number>;
}

export interface SyncEngineDeps {
  prims: SyncPrims;
  identity: SyncIdentity;
  state: SyncState;
  saveState(state: SyncState): Promise<void>;
  fetch(request: SyncRequest): Promise<SyncAnswer>;
  chats: SyncChatSource;
  projects: SyncProjects;
  settings: SyncSettings;
  now(): number;
  newChatId(): string;
}

export interface DeviceStatus {
  id: string;
  kind: string;
  name: string;
  linkedAt: number;
  lastSynced: number;
  behind: boolean;
  pending: number;
  me: boolean;
}

export type PushResult = 'alone' | 'missing' | 'kept' | 'unchanged' | 'sent';
export interface PullResult {
  applied: number;
  rejected: number;
  behind: boolean;
  changed: string[];
}

const DAY = 86_400_000;
const MINUTE = 60_000;
const SEND_ITEMS = 16;
const SEND_BYTES = 2 * 1024 * 1024;
const PENDING_LIMIT = 600;
const BATCH = 150;
const INBOX_PAGES = 200;
const ACK_BATCH = 256;
const WANT_LIMIT = 200;
const MOVES_PER_CHANGE = 64;
const ENTRIES_PER_CHANGE = 32;
const WRITTEN_COPY_INTERVAL = 6 * 60 * MINUTE;
// A welcome announcing more chats than this reads as an unknown count.
const CATCH_UP_MOST_CHATS = 25_000;
// A catch-up that has had chats ends once none has come for this long and the inbox is empty.
const CATCH_UP_IDLE = 2 * MINUTE;
// Pieces of an unfinished set are held this long from when this device first saw them, and at
// most this many in all; past either they are dropped.
const PART_HOLD = 10 * MINUTE;
const PARTS_HELD_MOST = 512;
/** Failures that will not get better: the item is acknowledged and dropped. */
const LASTING = new Set([
  'replay',
  'time',
  'not_mine',
  'sender',
  'size',
  'format',
  'device_id',
  'welcome',
  'welcome_mac',
  'welcome_roster',
]);

type Change = Record<string, unknown> & { t: string };
type Item = { id: string; blob: string };
type Opened = { env: OpenedEnvelope; change: Change };
type HeldPart = { item: Item; part: PartChange; opened: Opened; since: number };

class Refused extends Error {
  constructor(readonly code: string) {
    super(code);
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const chunk = <T>(list: readonly T[], size: number): T[][] => {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
};

export class SyncEngine {
  private chain: Promise<unknown> = Promise.resolve();
  private state: SyncState;
  private lastDevices: DeviceStatus[] = [];
  private collectedAt = 0;
  private pulls = 0;
  private readonly tries = new Map<string, number>();
  private heldCount = 0;
  // Pieces of unfinished sets by inbox item id, opened once and held across pulls.
  private readonly heldParts = new Map<string, HeldPart>();
  private unsaved = false;

  constructor(private readonly deps: SyncEngineDeps) {
    this.state = deps.state;
  }

  // ---- queries -------------------------------------------------------------------------

  get linked(): boolean {
    return isLinked(this.state);
  }
  get devices(): DeviceStatus[] {
    return this.lastDevices.map((d) => ({ ...d }));
  }
  get held(): number {
    return this.heldCount;
  }
  get deviceId(): string {
    return this.state.deviceId;
  }
  get lastSyncAt(): number | undefined {
    return this.state.lastSyncAt;
  }
  catchUp() {
    return this.state.catchUp ? { ...this.state.catchUp } : null;
  }
  isReadOnly(id: string): boolean {
    return this.state.readOnly[id] === true;
  }
  /** A snapshot of the state for tests and the controller's own checks. */
  stateCopy(): SyncState {
    return structuredClone(this.state);
  }

  // ---- the chain -----------------------------------------------------------------------

  private run<T>(job: () => Promise<T>): Promise<T> {
    const next = this.chain.then(job);
    this.chain = next.catch(() => undefined);
    return next;
  }

  private async save(): Promise<void> {
    this.unsaved = false;
    await this.deps.saveState(this.state);
  }
  private async saveIfChanged(): Promise<void> {
    if (this.unsaved) await this.save();
  }

  // ---- requests ------------------------------------------------------------------------

  private async signed(method: 'GET' | 'POST', path: string, body?: unknown): Promise<SyncAnswer> {
    const text = body === undefined ? '' : JSON.stringify(body);
    const header = await syncHeader(this.deps.prims, this.deps.identity, this.state.deviceId, method, path, text);
    const answer = await this.deps.fetch({
      method,
      path,
      body: body === undefined ? undefined : text,
      headers: { 'X-Orvane-Sync': header },
    });
    if (answer.status < 200 || answer.status > 299) {
      const json = isObject(answer.json) ? answer.json : {};
      throw new SyncHttpError(
        answer.status,
        typeof json.detail === 'string' ? json.detail : '',
        typeof json.code === 'string' ? json.code : '',
      );
    }
    return answer;
  }

  private recipients(): (RosterDevice & { ecdhBytes: Uint8Array })[] {
    const out: (RosterDevice & { ecdhBytes: Uint8Array })[] = [];
    for (const d of this.state.roster) {
      if (d.id === this.state.deviceId) continue;
      const ecdhBytes = fromBase64url(d.ecdh);
      if (ecdhBytes) out.push({ ...d, ecdhBytes });
    }
    return out;
  }

  /** Seals a change for each target and sends the envelopes in bounded batches; the statuses. */
  private async send(
    change: Change,
    targets: readonly (RosterDevice & { ecdhBytes: Uint8Array })[],
  ): Promise<string[]> {
    if (targets.length === 0) return [];
    const payloads = framePayloads(change, (n) => this.deps.prims.randomBytes(n));
    const statuses: string[] = [];
    let batch: { to: string; blob: string }[] = [];
    let bytes = 0;
    const flush = async () => {
      if (!batch.length) return;
      const answer = await this.signed('POST', '/v1/sync/send', { items: batch });
      const got = isObject(answer.json) && Array.isArray(answer.json.statuses) ? answer.json.statuses : [];
      for (const s of got) if (typeof s === 'string') statuses.push(s);
      batch = [];
      bytes = 0;
    };
    for (const target of targets) {
      for (const payload of payloads) {
        const sealed = await sealEnvelope(
          this.deps.prims,
          this.deps.identity,
          this.state.deviceId,
          { id: target.id, ecdhPublic: target.ecdhBytes },
          payload,
          this.deps.now(),
        );
        if (!sealed.ok) continue;
        if (batch.length >= SEND_ITEMS || bytes + sealed.value.length > SEND_BYTES) await flush();
        batch.push({ to: target.id, blob: toBase64url(sealed.value) });
        bytes += sealed.value.length;
      }
    }
    await flush();
    return statuses;
  }

  // ---- throttling ----------------------------------------------------------------------

  private mustWait(deviceId: string): boolean {
    const device = this.lastDevices.find((d) => d.id === deviceId);
    if (!device || device.pending <= PENDING_LIMIT) {
      if (this.state.waits[deviceId]) {
        delete this.state.waits[deviceId];
        this.unsaved = true;
      }
      return false;
    }
    const at = this.collectedAt;
    const record = this.state.waits[deviceId];
    if (record && record.released === at) return false;
    const latest = record ? Math.max(record.since, record.released) : -Infinity;
    if (!record || at < latest || at - latest >= 30 * MINUTE) {
      this.state.waits[deviceId] = { since: record?.since ?? at, released: at };
      this.unsaved = true;
      return false;
    }
    return true;
  }

  private waitingDevices(): Set<string> {
    return new Set(
      this.recipients()
        .filter((d) => this.mustWait(d.id))
        .map((d) => d.id),
    );
  }

  // ---- pushing chats -------------------------------------------------------------------

  pushChat(id: string): Promise<PushResult> {
    return this.run(async () => {
      const result = await this.pushChatNow(id, this.waitingDevices());
      await this.saveIfChanged();
      return result;
    });
  }

  private async masked(id: string) {
    const record = await this.deps.chats.load(id);
    if (!record) return 'missing' as const;
    return maskForSync(record, this.isReadOnly(id)) ?? ('kept' as const);
  }

  private async pushChatNow(id: string, waiting: ReadonlySet<string>): Promise<PushResult> {
    const all = this.recipients();
    if (!this.linked || all.length === 0) return 'alone';
    for (const d of waiting) {
      const list = (this.state.snapshots[d] ??= []);
      if (!list.includes(id)) list.push(id);
      this.unsaved = true;
    }
    const targets = all.filter((d) => !waiting.has(d.id));
    const copy = await this.masked(id);
    if (copy === 'missing' || copy === 'kept') {
      if (id in this.state.dirty) {
        delete this.state.dirty[id];
        this.unsaved = true;
      }
      return copy;
    }
    const mark = await contentMark(this.deps.prims, copy);
    if (this.state.sent[id] === mark) {
      if (id in this.state.dirty) {
        delete this.state.dirty[id];
        this.unsaved = true;
      }
      return 'unchanged';
    }
    if (this.state.dirty[id] !== 0) {
      // The mark is saved before sending, so a page closed mid-send sends it again.
      this.state.dirty[id] = 0;
      await this.save();
    }
    await this.send({ t: 'chat', rec: copy.record, masked: copy.masked }, targets);
    this.state.sent[id] = mark;
    delete this.state.tomb[id];
    delete this.state.dirty[id];
    this.unsaved = true;
    return 'sent';
  }

  pushDelete(id: string): Promise<void> {
    return this.run(async () => {
      const at = this.deps.now();
      this.state.tomb[id] = at;
      delete this.state.sent[id];
      delete this.state.readOnly[id];
      this.state.dirty[id] = at;
      await this.save();
      const targets = this.recipients();
      if (this.linked && targets.length) {
        await this.send({ t: 'del', id, at }, targets);
        delete this.state.dirty[id];
        await this.save();
      }
    });
  }

  markDirty(id: string, at: number): Promise<void> {
    return this.run(async () => {
      if (at > 0) {
        this.state.tomb[id] = at;
        delete this.state.sent[id];
        delete this.state.readOnly[id];
      }
      this.state.dirty[id] = at;
      await this.save();
    });
  }

  private async drainDirty(): Promise<void> {
    const all = this.recipients();
    if (all.length === 0) return;
    const waiting = this.waitingDevices();
    if (waiting.size === all.length) return;
    const entries = Object.entries(this.state.dirty).slice(0, BATCH);
    for (const [id, at] of entries) {
      if (at > 0) {
        await this.send({ t: 'del', id, at }, all);
        delete this.state.dirty[id];
        this.unsaved = true;
      } else {
        await this.pushChatNow(id, waiting);
      }
    }
    // Sent marks of the whole batch are saved once.
    await this.saveIfChanged();
  }

  // ---- projects and settings -----------------------------------------------------------

  noteProjects(note: { projects: string[]; moves: { c: string }[] }): Promise<void> {
    return this.run(async () => {
      for (const id of note.projects) this.state.projDirty[id] = 1;
      for (const m of note.moves) this.state.memberDirty[m.c] = 1;
      await this.save();
      if (this.linked) await this.drainProjects();
    });
  }

  noteSettings(note: { keys?: string[]; terms?: string[] }): Promise<void> {
    return this.run(async () => {
      for (const k of note.keys ?? []) this.state.setDirty[k] = 1;
      for (const t of note.terms ?? []) this.state.termDirty[t] = 1;
      await this.save();
      if (this.linked) await this.drainSettings();
    });
  }

  private projectChanges(changes: readonly ProjectChange[], moves: readonly MembershipMove[]): Change[] {
    const out: Change[] = [];
    for (const c of changes) {
      if (c.rec === null) {
        out.push({ t: 'proj', id: c.id, rec: null, at: c.at });
        continue;
      }
      const rec = maskProjectForSync(c.rec);
      if (rec) out.push({ t: 'proj', id: c.id, rec, at: c.at });
    }
    for (const part of chunk(moves, MOVES_PER_CHANGE)) out.push({ t: 'member', moves: part });
    return out;
  }

  private async drainProjects(): Promise<void> {
    const ids = Object.keys(this.state.projDirty);
    const chats = Object.keys(this.state.memberDirty);
    if (!ids.length && !chats.length) return;
    const changes = ids.map((id) => this.deps.projects.change(id)).filter((c): c is ProjectChange => !!c);
    const moves = chats.map((c) => this.deps.projects.move(c)).filter((m): m is MembershipMove => !!m);
    const targets = this.recipients();
    for (const change of this.projectChanges(changes, moves)) await this.send(change, targets);
    this.state.projDirty = {};
    this.state.memberDirty = {};
    await this.save();
  }

  private settingChanges(entries: { set: unknown[]; term: unknown[] }): Change[] {
    return [
      ...chunk(entries.set, ENTRIES_PER_CHANGE).map((s) => ({ t: 'set', s })),
      ...chunk(entries.term, ENTRIES_PER_CHANGE).map((s) => ({ t: 'term', s })),
    ];
  }

  private async drainSettings(): Promise<void> {
    const keys = new Set(Object.keys(this.state.setDirty));
    const terms = new Set(Object.keys(this.state.termDirty));
    if (!keys.size && !terms.size) return;
    const all = await this.deps.settings.all();
    const set = all.set.filter((e) => isObject(e) && keys.has(e.k as string));
    const term = all.term.filter((e) => isObject(e) && terms.has(e.id as string));
    const targets = this.recipients();
    for (const change of this.settingChanges({ set, term })) await this.send(change, targets);
    this.state.setDirty = {};
    this.state.termDirty = {};
    await this.save();
  }

  private async sendEverythingElse(targets: readonly (RosterDevice & { ecdhBytes: Uint8Array })[]): Promise<void> {
    const all = this.deps.projects.all();
    for (const change of this.projectChanges(all.projects, all.moves)) await this.send(change, targets);
    for (const change of this.settingChanges(await this.deps.settings.all())) await this.send(change, targets);
  }

  // ---- snapshots -----------------------------------------------------------------------

  private async sendSnapshot(deviceId: string): Promise<void> {
    const ids = [...(await this.deps.chats.ids())];
    this.state.snapshots[deviceId] = ids;
    this.state.snapshotTotals[deviceId] = ids.length;
    this.unsaved = true;
    await this.moveSnapshots();
  }

  private async moveSnapshots(): Promise<void> {
    for (const deviceId of Object.keys(this.state.snapshots)) {
      const target = this.recipients().find((d) => d.id === deviceId);
      if (!target) {
        delete this.state.snapshots[deviceId];
        delete this.state.snapshotTotals[deviceId];
        this.unsaved = true;
        continue;
      }
      if (this.mustWait(deviceId)) continue;
      const list = this.state.snapshots[deviceId];
      const now = list.splice(0, BATCH);
      this.unsaved = true;
      let stop = false;
      for (const id of now) {
        const copy = await this.masked(id);
        if (copy === 'missing' || copy === 'kept') continue;
        const statuses = await this.send({ t: 'chat', rec: copy.record, masked: copy.masked }, [target]);
        if (statuses.some((s) => s === 'behind' || s === 'gone')) {
          stop = true;
          break;
        }
      }
      if (stop) {
        delete this.state.snapshots[deviceId];
        delete this.state.snapshotTotals[deviceId];
        continue;
      }
      if (list.length === 0) {
        delete this.state.snapshots[deviceId];
        delete this.state.snapshotTotals[deviceId];
        try {
          await this.sendEverythingElse([target]);
          await this.send({ t: 'caught' }, [target]);
        } catch {
          // The tail of a snapshot is best effort; the device asks again when it misses it.
        }
      }
    }
    await this.saveIfChanged();
  }

  // ---- refresh -------------------------------------------------------------------------

  refresh(): Promise<void> {
    return this.run(() => this.refreshNow(true));
  }

  private async refreshNow(resync: boolean): Promise<void> {
    this.collectedAt = this.deps.now();
    const answer = await this.signed('GET', '/v1/sync/devices');
    const json = isObject(answer.json) ? answer.json : {};
    const root = this.state.root;
    if (root) {
      const roster = await verifyRoster(this.deps.prims, json.roster, root, this.state.rosterVersion);
      if (roster) {
        this.state.roster = roster.devices;
        this.state.rosterVersion = roster.version;
      }
    }
    const listed = new Set(this.state.roster.map((d) => d.id));
    const seconds = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v * 1000 : 0);
    this.lastDevices = (Array.isArray(json.devices) ? json.devices : [])
      .filter((d): d is Record<string, unknown> => isObject(d) && typeof d.id === 'string' && listed.has(d.id))
      .map((d) => ({
        id: d.id as string,
        kind: typeof d.kind === 'string' ? d.kind : '',
        name: typeof d.name === 'string' ? d.name : '',
        linkedAt: seconds(d.linked_at),
        lastSynced: seconds(d.last_synced),
        behind: d.behind === true,
        pending: typeof d.pending === 'number' && Number.isFinite(d.pending) ? d.pending : 0,
        me: d.id === this.state.deviceId,
      }));
    if (resync) {
      for (const d of this.lastDevices) {
        if (d.me || !d.behind) continue;
        const started = await this.signed('POST', '/v1/sync/resync', { device_id: d.id });
        if (isObject(started.json) && started.json.started === true) await this.sendSnapshot(d.id);
      }
    }
    await this.save();
  }

  waitForChanges(seconds = 25): Promise<boolean | null> {
    const s = Math.min(25, Math.max(1, Math.round(seconds)));
    return this.signed('GET', `/v1/sync/wait?seconds=${s}`).then(
      (answer) => isObject(answer.json) && answer.json.changed === true,
      (err: unknown) => {
        if (err instanceof SyncHttpError && err.status === 404) return null;
        throw err;
      },
    );
  }

  leave(): Promise<void> {
    return this.run(async () => {
      await this.signed('POST', '/v1/sync/leave', {});
    });
  }

  clearCatchUp(): void {
    if (this.state.catchUp?.done) {
      delete this.state.catchUp;
      this.chain = this.chain.then(() => this.save()).catch(() => undefined);
    }
  }

  // ---- pull ----------------------------------------------------------------------------

  pull(): Promise<PullResult> {
    return this.run(() => this.pullNow());
  }

  private async fetchInbox(): Promise<{ items: Item[]; behind: boolean }> {
    const items: Item[] = [];
    let behind = false;
    let after: string | null = null;
    for (let page = 0; page < INBOX_PAGES; page++) {
      const path: string =
        after === null ? '/v1/sync/inbox?limit=64' : `/v1/sync/inbox?after=${encodeURIComponent(after)}&limit=64`;
      const answer = await this.signed('GET', path);
      const json = isObject(answer.json) ? answer.json : {};
      if (json.behind === true) behind = true;
      const got = (Array.isArray(json.items) ? json.items : []).filter(
        (i): i is Item => isObject(i) && typeof i.id === 'string' && typeof i.blob === 'string',
      );
      items.push(...got);
      if (json.more !== true || got.length === 0) break;
      after = got[got.length - 1].id;
    }
    return { items, behind };
  }

  private async pullNow(): Promise<PullResult> {
    this.collectedAt = this.deps.now();
    this.pulls += 1;
    const state = this.state;
    if (this.linked && state.format < STATE_FORMAT) {
      for (const id of await this.deps.chats.ids()) if (!(id in state.dirty)) state.dirty[id] = 0;
      state.sent = {};
      await this.send({ t: 'want', ids: ['*'] }, this.recipients());
      state.format = STATE_FORMAT;
      await this.save();
    }
    if (this.linked) {
      await this.drainDirty();
      await this.drainProjects();
      await this.drainSettings();
    }
    const { items, behind } = await this.fetchInbox();
    const acks: string[] = [];
    const changed = new Set<string>();
    let applied = 0;
    let rejected = 0;
    let refreshed = false;
    this.heldCount = 0;
    const parts = new Map<string, HeldPart[]>();
    const hold = (piece: HeldPart) => {
      // Pieces are keyed by their sender too: another device's set id never fills this set.
      const key = `${piece.opened.env.from}\n${piece.part.x}`;
      const set = parts.get(key) ?? [];
      set.push(piece);
      parts.set(key, set);
    };
    const arrived = (change: Change) => {
      const c = state.catchUp;
      if (change.t !== 'chat' || !c || c.done) return;
      c.got += 1;
      c.lastAt = this.deps.now();
      if (c.expected !== null && c.got >= c.expected) c.done = true;
    };
    const accept = (opened: Opened, item: Item) => {
      state.seen[opened.env.messageId] = opened.env.sentAt;
      acks.push(item.id);
      this.tries.delete(item.id);
      this.unsaved = true;
    };
    const failed = (item: Item) => this.tries.set(item.id, (this.tries.get(item.id) ?? 0) + 1);
    const applyOne = async (opened: Opened): Promise<boolean> => {
      try {
        const result = await this.applyChange(opened.change, opened.env.from);
        if (result) applied += 1;
        if (typeof result === 'string') changed.add(result);
        return true;
      } catch {
        return false;
      }
    };

    for (const item of items) {
      const held = this.heldParts.get(item.id);
      if (held) {
        hold(held);
        continue;
      }
      if ((this.tries.get(item.id) ?? 0) >= 3 && this.pulls % 10 !== 0) {
        this.heldCount += 1;
        continue;
      }
      let opened = await this.openItem(item);
      if (!opened.ok && opened.code === 'sender' && !refreshed && this.linked) {
        // A device new in the roster may write before this device has heard of it.
        refreshed = true;
        try {
          await this.refreshNow(false);
        } catch {
          // Without a fresh roster the item is judged as it stands.
        }
        opened = await this.openItem(item);
      }
      if (!opened.ok) {
        rejected += 1;
        if (LASTING.has(opened.code)) acks.push(item.id);
        else failed(item);
        continue;
      }
      const { change } = opened.value;
      if (change.t === 'part') {
        const part = parsePart(change);
        if (!part) {
          rejected += 1;
          acks.push(item.id);
          continue;
        }
        const piece = { item, part, opened: opened.value, since: this.deps.now() };
        this.heldParts.set(item.id, piece);
        hold(piece);
        continue;
      }
      if (await applyOne(opened.value)) {
        arrived(change);
        accept(opened.value, item);
      } else failed(item);
    }

    const unfinished: HeldPart[][] = [];
    for (const set of parts.values()) {
      const joined = joinParts(set.map((s) => s.part));
      if (joined === null) {
        unfinished.push(set); // every piece stays in the inbox, for a while
        continue;
      }
      let whole: unknown = undefined;
      if (joined !== 'bad') {
        try {
          whole = JSON.parse(joined);
        } catch {
          whole = undefined;
        }
      }
      if (!isObject(whole) || typeof whole.t !== 'string' || whole.t === 'part' || whole.t === 'welcome') {
        rejected += 1;
        for (const s of set) acks.push(s.item.id);
        continue;
      }
      const first = set[0].opened;
      const change = whole as Change;
      if (await applyOne({ env: first.env, change })) {
        arrived(change);
        for (const s of set) accept(s.opened, s.item);
      } else for (const s of set) failed(s.item);
    }
    rejected += this.dropStaleParts(unfinished, acks);

    if (this.linked) {
      await this.drainDirty();
      await this.moveSnapshots();
      await this.askForWrittenCopies();
    }
    const now = this.deps.now();
    const c = state.catchUp;
    if (c && !c.done) {
      const quiet = items.length === 0 && c.got > 0;
      if (
        (quiet && (c.expected === null || now - (c.lastAt ?? c.since) >= CATCH_UP_IDLE)) ||
        now - c.since >= 30 * MINUTE
      )
        c.done = true;
    }
    const recipients = this.recipients();
    if (this.linked && recipients.length && !state.projAsked && (!state.catchUp || state.catchUp.done)) {
      if (!state.catchUp?.proj) await this.send({ t: 'want', ids: [], projects: '*' }, recipients);
      state.projAsked = true;
    }
    for (const [id, at] of Object.entries(state.seen)) if (at < now - 32 * DAY) delete state.seen[id];
    for (const [id, at] of Object.entries(state.tomb)) if (at < now - 31 * DAY) delete state.tomb[id];
    for (const [id, at] of Object.entries(state.wanted))
      if (at < now - 31 * DAY || !state.readOnly[id]) delete state.wanted[id];
    state.lastSyncAt = now;
    await this.save();
    const present = new Set(items.map((i) => i.id));
    for (const id of acks) present.delete(id);
    for (const id of [...this.heldParts.keys()]) if (!present.has(id)) this.heldParts.delete(id);
    for (const ids of chunk(acks, ACK_BATCH)) await this.signed('POST', '/v1/sync/ack', { ids });
    return { applied, rejected, behind, changed: [...changed] };
  }

  // Unfinished sets held past their time, and the oldest beyond the most held, are
  // acknowledged and forgotten; gives how many pieces went.
  private dropStaleParts(unfinished: HeldPart[][], acks: string[]): number {
    const now = this.deps.now();
    const oldest = (set: HeldPart[]) => Math.min(...set.map((s) => s.since));
    let held = unfinished.reduce((n, set) => n + set.length, 0);
    let dropped = 0;
    for (const set of [...unfinished].sort((a, b) => oldest(a) - oldest(b))) {
      if (now - oldest(set) < PART_HOLD && held <= PARTS_HELD_MOST) continue;
      held -= set.length;
      dropped += set.length;
      for (const s of set) {
        acks.push(s.item.id);
        this.tries.delete(s.item.id);
      }
    }
    return dropped;
  }

  private async askForWrittenCopies(): Promise<void> {
    const now = this.deps.now();
    const ids: string[] = [];
    for (const id of Object.keys(this.state.readOnly)) {
      if (ids.length >= WANT_LIMIT) break;
      const asked = this.state.wanted[id];
      if (asked !== undefined && now - asked < WRITTEN_COPY_INTERVAL) continue;
      const record = await this.deps.chats.load(id);
      if (!record) {
        delete this.state.readOnly[id];
        this.unsaved = true;
        continue;
      }
      if (record.meta.conversationMode === 'open_research') ids.push(id);
    }
    if (!ids.length) return;
    await this.send({ t: 'want', ids }, this.recipients());
    for (const id of ids) this.state.wanted[id] = now;
    this.unsaved = true;
  }

  // ---- opening -------------------------------------------------------------------------

  private async openItem(item: Item): Promise<{ ok: true; value: Opened } | { ok: false; code: string }> {
    try {
      return { ok: true, value: await this.openOrRefuse(item) };
    } catch (err) {
      return { ok: false, code: err instanceof Refused ? err.code : 'failed' };
    }
  }

  private async openOrRefuse(item: Item): Promise<Opened> {
    const bytes = fromBase64url(item.blob);
    if (!bytes) throw new Refused('format');
    const sender = envelopeSender(bytes);
    const known = this.state.roster.find((d) => d.id === sender && d.id !== this.state.deviceId);
    let key: Uint8Array | null = null;
    if (known) key = fromBase64url(known.sig);
    else if (this.state.linkSecret === undefined) throw new Refused('sender');
    const opened = await openEnvelope(this.deps.prims, this.deps.identity, this.state.deviceId, bytes, key);
    if (!opened.ok) throw new Refused(opened.code);
    const env = opened.value;
    const now = this.deps.now();
    if (env.sentAt < now - 31 * DAY || env.sentAt > now + 10 * MINUTE) throw new Refused('time');
    if (env.messageId in this.state.seen) throw new Refused('replay');
    const text = fromUtf8(env.payload);
    let change: unknown;
    try {
      change = text === null ? undefined : JSON.parse(text);
    } catch {
      change = undefined;
    }
    if (!isObject(change) || typeof change.t !== 'string') throw new Refused('format');
    if (!env.verified) {
      if (change.t !== 'welcome') throw new Refused('awaiting_welcome');
      await this.acceptWelcome(env, change);
    }
    return { env, change: change as Change };
  }

  private async acceptWelcome(env: OpenedEnvelope, change: Record<string, unknown>): Promise<void> {
    const state = this.state;
    const secret = state.linkSecret === undefined ? null : fromBase64url(state.linkSecret);
    const root = isObject(change.root) ? change.root : null;
    if (!secret || !root || root.id !== env.from || root.kind !== 'phone' || !isDeviceId(root.id))
      throw new Refused('welcome');
    if (typeof root.ecdh !== 'string' || typeof root.sig !== 'string') throw new Refused('welcome');
    const rootRef = { id: root.id, ecdh: root.ecdh, sig: root.sig };
    if (!(await checkWelcomeValue(this.deps.prims, secret, rootRef, state.deviceId, change.mac)))
      throw new Refused('welcome_mac');
    const rootSig = fromBase64url(root.sig);
    if (!rootSig || !(await this.deps.prims.verify(rootSig, env.signature, env.signed))) throw new Refused('signature');
    const roster = await verifyRoster(this.deps.prims, change.roster, rootRef, 1);
    const me = roster?.devices.find((d) => d.id === state.deviceId);
    const mine = this.deps.identity;
    if (!roster || !me || me.ecdh !== toBase64url(mine.ecdhPublic) || me.sig !== toBase64url(mine.sigPublic))
      throw new Refused('welcome_roster');
    state.root = roster.devices.find((d) => d.id === rootRef.id)!;
    state.roster = roster.devices;
    state.rosterVersion = roster.version;
    delete state.linkSecret;
    const expected =
      typeof change.chats === 'number' &&
      Number.isInteger(change.chats) &&
      change.chats >= 0 &&
      change.chats <= CATCH_UP_MOST_CHATS
        ? change.chats
        : null;
    state.catchUp = { expected, got: 0, since: this.deps.now(), done: expected === 0 };
    for (const id of await this.deps.chats.ids()) if (!(id in state.dirty)) state.dirty[id] = 0;
    this.unsaved = true;
  }

  // ---- applying ------------------------------------------------------------------------

  private markProjectsArrived(): void {
    const c = this.state.catchUp;
    if (c && !c.done) c.proj = true;
  }

  private async applyChange(change: Change, from: string): Promise<boolean | string> {
    const state = this.state;
    switch (change.t) {
      case 'welcome':
        return true;
      case 'caught':
        if (state.catchUp) state.catchUp.done = true;
        return true;
      case 'del':
        return this.applyDelete(change);
      case 'proj':
      case 'member': {
        const changes: ProjectChange[] =
          change.t === 'proj' && typeof change.id === 'string' && typeof change.at === 'number'
            ? [{ id: change.id, rec: (change.rec ?? null) as ProjectChange['rec'], at: change.at }]
            : [];
        const moves = (change.t === 'member' && Array.isArray(change.moves) ? change.moves : [])
          .filter(
            (m): m is MembershipMove =>
              isObject(m) &&
              typeof m.c === 'string' &&
              typeof m.at === 'number' &&
              (m.p === null || typeof m.p === 'string'),
          )
          .slice(0, MOVES_PER_CHANGE);
        if (change.t === 'proj') this.markProjectsArrived();
        return this.deps.projects.applyRemote(changes, moves);
      }
      case 'set':
      case 'term': {
        const entries = Array.isArray(change.s) ? change.s : [];
        this.markProjectsArrived();
        const n =
          change.t === 'set'
            ? await this.deps.settings.applyRemote(entries, [])
            : await this.deps.settings.applyRemote([], entries);
        return n > 0;
      }
      case 'want':
        return this.applyWant(change, from);
      case 'chat':
        return this.mergeChat(change);
      default:
        return false;
    }
  }

  private async applyDelete(change: Change): Promise<boolean | string> {
    const { id, at } = change;
    if (typeof id !== 'string' || typeof at !== 'number' || !Number.isFinite(at)) return false;
    const local = await this.deps.chats.load(id);
    const localTime = local ? Date.parse(local.meta.updatedAt) : NaN;
    if (local && !Number.isNaN(localTime) && localTime > at) {
      delete this.state.sent[id];
      this.state.dirty[id] = 0;
      return false;
    }
    await this.deps.chats.remove(id);
    this.state.tomb[id] = at;
    delete this.state.sent[id];
    delete this.state.readOnly[id];
    return id;
  }

  private async applyWant(change: Change, from: string): Promise<boolean> {
    if (change.projects === '*') {
      const target = this.recipients().find((d) => d.id === from);
      if (target) await this.sendEverythingElse([target]);
    }
    const ids =
      change.ids === '*' || (Array.isArray(change.ids) && change.ids.includes('*'))
        ? await this.deps.chats.ids()
        : (Array.isArray(change.ids) ? change.ids : [])
            .filter((i): i is string => typeof i === 'string')
            .slice(0, WANT_LIMIT);
    for (const id of ids) {
      if (this.isReadOnly(id)) continue;
      if (!(await this.deps.chats.load(id))) continue;
      delete this.state.sent[id];
      if (!(id in this.state.dirty)) this.state.dirty[id] = 0;
    }
    return true;
  }

  private async record(record: ChatRecord, masked: boolean): Promise<void> {
    this.state.sent[record.meta.id] = await contentMark(this.deps.prims, { record, masked });
  }

  /** Keeps the local copy under a new chat id, to be sent like any new chat. */
  private async keepAsNew(local: ChatRecord): Promise<void> {
    const id = this.deps.newChatId();
    const copy = structuredClone(local);
    copy.meta.id = id;
    copy.snapshot.conversationId = id;
    copy.snapshot.bookmarkId = id;
    await this.deps.chats.save(copy);
    this.state.dirty[id] = 0;
  }

  private async mergeChat(change: Change): Promise<boolean | string> {
    const state = this.state;
    const incoming = normalizeChatRecord(change.rec);
    const masked = change.masked === true;
    if (!incoming || (masked && incoming.snapshot.mappings.length > 0)) return false;
    const id = incoming.meta.id;
    const incomingTime = Date.parse(incoming.meta.updatedAt);
    if (Number.isNaN(incomingTime)) return false;
    const tomb = state.tomb[id];
    if (tomb !== undefined && tomb >= incomingTime) {
      state.dirty[id] = tomb;
      return false;
    }
    const local = (await this.deps.chats.load(id)) ?? null;
    const readOnly = this.isReadOnly(id);
    const originals = !!local && local.snapshot.mappings.length > 0;
    const localKloak = local?.meta.conversationMode === 'protected';
    const localDirect = local?.meta.conversationMode === 'open_research';
    if (local && localKloak && originals && incoming.snapshot.mappings.length === 0) {
      const copy = maskForSync(local, false);
      if (!copy || !containsChat(copy.record, incoming)) {
        delete state.sent[id];
        state.dirty[id] = 0;
        return false;
      }
    }
    if (local && localDirect && !readOnly && (masked || introducesPlaceholders(local, incoming))) {
      if (
        (local.meta.favorite === true) !== (incoming.meta.favorite === true) &&
        isLaterTime(incoming.meta.updatedAt, local.meta.updatedAt)
      ) {
        const next = structuredClone(local);
        if (incoming.meta.favorite) next.meta.favorite = true;
        else delete next.meta.favorite;
        next.meta.updatedAt = incoming.meta.updatedAt;
        await this.deps.chats.save(next);
        await this.record(next, false);
        return id;
      }
      return false;
    }
    if (masked && local && localKloak && !originals && !readOnly && !containsChat(incoming, local)) {
      await this.keepAsNew(local);
      await this.deps.chats.save(incoming);
      state.readOnly[id] = true;
      await this.record(incoming, true);
      delete state.tomb[id];
      return id;
    }
    if (masked && !originals) state.readOnly[id] = true;
    if (!masked && local && localDirect && !originals && !readOnly && introducesPlaceholders(incoming, local)) {
      if (historiesConflict(local, incoming)) {
        await this.keepAsNew(local);
        await this.deps.chats.save(incoming);
        delete state.readOnly[id];
        await this.record(incoming, false);
      } else {
        await this.deps.chats.save(mergeWrittenCopy(local, incoming));
        delete state.sent[id];
        state.dirty[id] = 0;
      }
      delete state.tomb[id];
      return id;
    }
    const decision = !masked && local && readOnly && !originals ? 'replace' : decideChatMerge(local, incoming, masked);
    if (decision === 'ignore') return false;
    if (decision === 'meta') {
      await this.deps.chats.save(mergeChatMeta(local!, incoming));
      delete state.sent[id];
      state.dirty[id] = 0;
    } else {
      const next = local ? laterLastMessage(incoming, local) : incoming;
      await this.deps.chats.save(next);
      if (!masked) delete state.readOnly[id];
      await this.record(next, masked);
    }
    delete state.tomb[id];
    return id;
  }
}

// A Mac's sync engine wired to the stand-in service over loopback TLS, with an in-memory chat
// source, a small project store and the real settings ledger: what the engine tests drive.
import type { ChatRecord } from '../../chat/chat_records';
import type { MembershipMove, ProjectChange } from '../../chat/projects';
import { standInFetch } from '../../chat/testing/stand_in_fetch.node';
import { randomUuid } from '../../store/random_id';
import { toBase64url } from '../base64url';
import { newSyncState, type SyncState } from '../engine_state';
import { createIdentity, deriveSyncKeys, encryptStoreText, type SyncIdentity } from '../identity';
import { webPrims, type SyncPrims } from '../prims';
import { pairingText } from '../roster';
import { SettingsLedger } from '../settings_ledger';
import { SyncEngine, type SyncAnswer, type SyncRequest } from '../sync_engine';

export type StandInInfo = { baseUrl: string; caPath: string };

export function standInSyncFetch(svc: StandInInfo, token = () => 'mat_mac') {
  const fetchImpl = standInFetch(svc.caPath);
  return async (request: SyncRequest): Promise<SyncAnswer> => {
    const response = await fetchImpl(`${svc.baseUrl}${request.path}`, {
      method: request.method,
      body: request.body,
      headers: {
        accept: 'application/json',
        'content-type': 'application/json',
        authorization: `Bearer ${token()}`,
        ...request.headers,
      },
    });
    const text = await response.text();
    let json: unknown = {};
    try {
      json = text ? JSON.parse(text) : {};
    } catch {
      json = {};
    }
    return { status: response.status, json };
  };
}

export class MemoryChats {
  readonly records = new Map<string, ChatRecord>();
  ids() {
    return [...this.records.keys()];
  }
  async load(id: string) {
    const r = this.records.get(id);
    return r ? structuredClone(r) : null;
  }
  async save(record: ChatRecord) {
    this.records.set(record.meta.id, structuredClone(record));
  }
  async remove(id: string) {
    this.records.delete(id);
  }
}

export class MemoryProjects {
  readonly remote: { changes: ProjectChange[]; moves: MembershipMove[] }[] = [];
  readonly changes = new Map<string, ProjectChange>();
  readonly moves = new Map<string, MembershipMove>();
  change(id: string) {
    return this.changes.get(id);
  }
  move(chatId: string) {
    return this.moves.get(chatId);
  }
  all() {
    return { projects: [...this.changes.values()], moves: [...this.moves.values()] };
  }
  async applyRemote(changes: ProjectChange[], moves: MembershipMove[]) {
    this.remote.push({ changes, moves });
    return changes.length + moves.length > 0;
  }
}

export interface StandInMac {
  engine: SyncEngine;
  chats: MemoryChats;
  projects: MemoryProjects;
  ledger: SettingsLedger;
  applied: { k: string; v: unknown }[][];
  identity: SyncIdentity;
  prims: SyncPrims;
  /** The state as last saved, sealed the way the controller stores it. */
  lastSaved(): string | null;
  /** The state as last saved, before sealing: what a reload would start from. */
  lastSavedState(): SyncState | null;
  deviceId: string;
  pairing: string;
  setNow(ms: number | null): void;
  /** Moves the engine's own clock ahead of the service's by `ms`, which signed calls keep. */
  setEngineAhead(ms: number): void;
}

/** Offers a link as a Mac and makes the engine that waits for the phone's welcome. */
export async function offerStandInMac(svc: StandInInfo): Promise<StandInMac> {
  let fixedNow: number | null = null;
  let engineAhead = 0;
  const now = () => fixedNow ?? Date.now();
  const prims = webPrims({ now });
  const engineNow = () => now() + engineAhead;
  const secret = prims.randomBytes(32);
  const keys = await deriveSyncKeys(prims, secret);
  if (!keys.ok) throw new Error(keys.code);
  const { stored, identity } = await createIdentity(prims, keys.value, 'cred');
  const fetch = standInSyncFetch(svc);
  const offer = await fetch({
    method: 'POST',
    path: '/v1/sync/link/offer',
    body: JSON.stringify({ kind: 'mac', name: 'Orvane for Linux', ecdh: stored.ecdhPublic, sig: stored.sigPublic }),
    headers: {},
  });
  const answer = offer.json as { device_id: string; code: string };
  const linkSecret = toBase64url(prims.randomBytes(16));
  const state = newSyncState({ deviceId: answer.device_id, kind: 'mac', name: 'Orvane for Linux', linkSecret });
  const chats = new MemoryChats();
  const projects = new MemoryProjects();
  const applied: { k: string; v: unknown }[][] = [];
  let ledgerText: string | null = null;
  const ledger = new SettingsLedger({
    read: async () => ledgerText,
    write: async (t) => void (ledgerText = t),
    deviceId: answer.device_id,
    apply: (changes) => void applied.push(changes),
    applyTerms: () => undefined,
    now,
  });
  let saved: string | null = null;
  let savedState: SyncState | null = null;
  const history = await deriveSyncKeys(prims, prims.randomBytes(32));
  if (!history.ok) throw new Error(history.code);
  const engine = new SyncEngine({
    prims,
    identity,
    state,
    saveState: async (s: SyncState) => {
      savedState = structuredClone(s);
      saved = await encryptStoreText(prims, history.value.history, JSON.stringify(s), 'state');
    },
    fetch,
    chats,
    projects,
    settings: ledger,
    now: engineNow,
    newChatId: randomUuid,
  });
  return {
    engine,
    chats,
    projects,
    ledger,
    applied,
    identity,
    prims,
    lastSaved: () => saved,
    lastSavedState: () => savedState,
    deviceId: answer.device_id,
    pairing: pairingText({
      code: answer.code,
      deviceId: answer.device_id,
      secret: linkSecret,
      ecdh: stored.ecdhPublic,
      sig: stored.sigPublic,
      kind: 'mac',
    }),
    setNow: (ms) => void (fixedNow = ms),
    setEngineAhead: (ms) => void (engineAhead = ms),
  };
}

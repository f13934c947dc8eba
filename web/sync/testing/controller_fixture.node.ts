// A sync controller over the stand-in service, with the real sync store on fake-indexeddb, the
// test vault's seal, in-memory chat and project stores, and timers that run fifty times faster.
import { IDBFactory } from 'fake-indexeddb';
import type { ChatRecord } from '../../chat/chat_records';
import type { ChatSaveObserver, SyncedChatOverlay } from '../../chat/chat_store';
import { emptyProjectDocument, type ProjectDocument, type ProjectObserver } from '../../chat/projects';
import { standInFetch } from '../../chat/testing/stand_in_fetch.node';
import { randomUuid } from '../../store/random_id';
import { createSealingVault, type SealingVault } from '../../store/testing/sealing_vault';
import { webPrims } from '../prims';
import { SyncController } from '../sync_controller';
import { makeSyncRequest } from '../sync_request';
import { indexedDbSyncStore, type SyncStore } from '../sync_store';
import type { StandInInfo } from './standin_mac.node';

export function memoryStorage(): Storage {
  const map = new Map<string, string>();
  return {
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, String(v)),
    removeItem: (k) => void map.delete(k),
    clear: () => map.clear(),
    key: (i) => [...map.keys()][i] ?? null,
    get length() {
      return map.size;
    },
  };
}

export class FakeChatStore {
  records = new Map<string, ChatRecord>();
  overlay: SyncedChatOverlay | null = null;
  observer: ChatSaveObserver | null = null;
  async list() {
    const local = [...this.records.values()].map((r) => ({ id: r.meta.id, localOnly: r.meta.localOnly }));
    const synced = (this.overlay?.ids() ?? []).filter((id) => !this.records.has(id)).map((id) => ({ id }));
    return [...local, ...synced];
  }
  async load(id: string) {
    const r = this.records.get(id);
    return r ? structuredClone(r) : null;
  }
  async importChat(record: ChatRecord) {
    this.records.set(record.meta.id, structuredClone(record));
    return true;
  }
  async deleteChat(id: string) {
    this.records.delete(id);
  }
  setOverlay(o: SyncedChatOverlay | null) {
    this.overlay = o;
  }
  setObserver(o: ChatSaveObserver | null) {
    this.observer = o;
  }
}

export class FakeProjects {
  doc: ProjectDocument = emptyProjectDocument();
  overlay: ProjectDocument | null = null;
  observer: ProjectObserver | null = null;
  setOverlay(layer: ProjectDocument | null) {
    this.overlay = layer;
  }
  setObserver(o: ProjectObserver | null) {
    this.observer = o;
  }
  view() {
    return this.doc;
  }
  change(id: string) {
    const rec = this.doc.projects[id];
    return rec ? { id, rec, at: Date.parse(rec.updatedAt) } : undefined;
  }
  async applyRemote() {}
}

export interface ControllerWorld {
  factory: IDBFactory;
  store: SyncStore;
  vault: SealingVault;
  storage: Storage;
  chats: FakeChatStore;
  projects: FakeProjects;
  terms: { list: string[] | null };
  token: { value: string };
}

export function controllerWorld(): ControllerWorld {
  const factory = new IDBFactory();
  return {
    factory,
    store: indexedDbSyncStore(factory),
    vault: createSealingVault(),
    storage: memoryStorage(),
    chats: new FakeChatStore(),
    projects: new FakeProjects(),
    terms: { list: [] },
    token: { value: 'mat_mac' },
  };
}

export function controllerOver(svc: StandInInfo, world: ControllerWorld): SyncController {
  const reach = standInFetch(svc.caPath);
  const request = makeSyncRequest({
    fetch: ((url: string, init: RequestInit) =>
      reach(url, {
        ...init,
        headers: { ...(init.headers as Record<string, string>), authorization: `Bearer ${world.token.value}` },
      })) as typeof fetch,
    base: () => svc.baseUrl,
    install: () => ({ 'X-Orvane-Install': 'install-test' }),
  });
  const controller = new SyncController({
    request,
    store: world.store,
    seal: world.vault,
    prims: webPrims(),
    storage: world.storage,
    chatStore: world.chats,
    projects: world.projects,
    terms: {
      read: async () => (world.terms.list === null ? null : [...world.terms.list]),
      save: async (terms) => {
        world.terms.list = [...terms];
        return true;
      },
    },
    visibility: { visible: () => true, subscribe: () => () => undefined },
    timers: {
      set: (job, ms) => setTimeout(job, Math.max(1, ms / 50)),
      clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    },
    newChatId: randomUuid,
  });
  controller.install();
  return controller;
}

export async function until(check: () => boolean | Promise<boolean>, ms = 10_000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 20));
  }
}

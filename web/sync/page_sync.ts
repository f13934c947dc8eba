// The page's sync controller, wired to the page's chat store, project store, protected terms,
// preferences, sync database and the service; and the hooks the main chat screen runs.
import { deleteChat, importChat, listChats, loadChat, type ChatStores } from '../chat/chat_store';
import type { ProjectStore } from '../chat/projects';
import type { PrivacyReportStore } from '../kloak/index';
import type { PageStores } from '../store/browser_stores';
import { readProtectedTerms, saveProtectedTerms } from '../store/protected_terms';
import { randomUuid } from '../store/random_id';
import type { SettingChanges } from '../store/setting_changes';
import { webPrims } from './prims';
import { SyncController, type SyncVisibility } from './sync_controller';
import { pageSyncRequest } from './sync_request';
import { indexedDbSyncStore } from './sync_store';

/** Page visibility behind a seam, so that tests and other hosts can stand in for the document. */
export function documentVisibility(doc: Document | undefined = globalThis.document): SyncVisibility {
  return {
    visible: () => !doc || doc.visibilityState !== 'hidden',
    subscribe: (listener) => {
      doc?.addEventListener('visibilitychange', listener);
      return () => doc?.removeEventListener('visibilitychange', listener);
    },
  };
}

export interface PageSyncDeps {
  browser: PageStores;
  chats: ChatStores & { synced: NonNullable<ChatStores['synced']> };
  projects: ProjectStore;
  report: Pick<PrivacyReportStore, 'sync'>;
  settingChanges: SettingChanges;
}

/** Makes the page's controller and installs its hooks; an erase makes it forget what it holds. */
export function createPageSync({ browser, chats, projects, report, settingChanges }: PageSyncDeps): SyncController {
  const controller = new SyncController({
    request: pageSyncRequest(report),
    store: indexedDbSyncStore(),
    seal: browser.seal,
    prims: webPrims(),
    storage: browser.local,
    chatStore: {
      list: () => listChats(chats),
      load: (id) => loadChat(id, { skipOverlay: true }, chats),
      importChat: (record) => importChat(record, chats),
      deleteChat: (id, options) => deleteChat(id, options, chats),
      setOverlay: (overlay) => void (chats.synced.overlay = overlay),
      setObserver: (observer) => void (chats.synced.observer = observer),
    },
    projects: {
      setOverlay: (layer) => projects.setOverlay(layer),
      setObserver: (observer) => projects.setObserver(observer),
      view: () => projects.view(),
      change: (id) => projects.change(id),
      applyRemote: (changes, moves) => projects.applyRemote(changes, moves),
    },
    terms: {
      read: () => readProtectedTerms(browser),
      save: (terms) => saveProtectedTerms(terms, browser, settingChanges),
    },
    visibility: documentVisibility(),
    newChatId: randomUuid,
    settingChanges,
  });
  controller.install();
  // The erase deletes the sync database; nothing held here may write into it again.
  browser.eraseHooks.onEraseEverything(() => controller.forget());
  return controller;
}

const PULL_EVERY_MS = 60_000;

/** What the chat screen's hooks use of the controller. */
export type SyncScreenPort = Pick<
  SyncController,
  | 'status'
  | 'loadSyncConfig'
  | 'unlockSync'
  | 'pullSync'
  | 'startLongPoll'
  | 'stopLongPoll'
  | 'onSyncStatus'
  | 'onSyncedChatsChanged'
>;

/**
 * The main chat screen's hooks: on mount the config and, when locked, an unlock; the long poll
 * ends while the page is hidden and starts again, with a pull, when it shows and every minute.
 * The list is read again when synced chats changed or became readable (an unlock, from here or
 * from the locked row), and the changed ids go to `onChatsChanged`.
 */
export function attachSyncToChatScreen(options: {
  refreshList?: () => void;
  onChatsChanged?: (ids: readonly string[]) => void;
  sync: SyncScreenPort;
  visibility?: SyncVisibility;
}): () => void {
  const sync = options.sync;
  const visibility = options.visibility ?? documentVisibility();
  let live = true;
  const refresh = () => {
    if (live) options.refreshList?.();
  };
  const wake = () => {
    if (!visibility.visible()) {
      sync.stopLongPoll();
      return;
    }
    sync.startLongPoll();
    void sync.pullSync();
  };
  void sync.loadSyncConfig().then(async (status) => {
    if (!live || status.phase !== 'locked') return;
    await sync.unlockSync();
  });
  const stopChats = sync.onSyncedChatsChanged((ids) => {
    if (!live || !ids.length) return;
    refresh();
    options.onChatsChanged?.(ids);
  });
  let phase = sync.status().phase;
  const stopStatus = sync.onSyncStatus((status) => {
    const was = phase;
    phase = status.phase;
    if (was === 'locked' && phase !== 'locked') refresh();
  });
  const stopVisibility = visibility.subscribe(wake);
  const timer = setInterval(() => {
    if (visibility.visible()) wake();
  }, PULL_EVERY_MS);
  return () => {
    live = false;
    clearInterval(timer);
    stopVisibility();
    stopStatus();
    stopChats();
    sync.stopLongPoll();
  };
}

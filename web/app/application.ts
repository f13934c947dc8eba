// The composition root: the native facades, the stores, then the features, each built once and
// in this order, handed down as one record. Nothing below reaches a page-wide instance of its
// own; what it needs is given to it here.
import { emptyChatSyncLink, type ChatLocks, type ChatStores, type ChatSyncLink } from '../chat/chat_store';
import { movePicturesOut, PictureStore } from '../chat/picture_store';
import { ProjectStore } from '../chat/projects';
import { createDeepJobStore, type DeepJobStore } from '../documents/deep_job_store';
import {
  createPagePrivacyReport,
  prepareWebNameFinder,
  privacyReportLayer,
  type PrivacyReportStore,
} from '../kloak/index';
import { createPageReminders, type PageReminders } from '../reminders/reminders_port';
import { nativeVault } from '../shell/bridge';
import type { SignedOutChannel } from '../shell/signed_in';
import { createBrowserStores, type PageStores } from '../store/browser_stores';
import { createSettingChanges, type SettingChanges } from '../store/setting_changes';
import { isSealedBlob } from '../store/local_seal';
import { STORAGE_KEYS } from '../store/storage_keys';
import type { VaultPort } from '../store/vault_port';
import { createPageSync } from '../sync/index';
import { createChatWiring, type ChatWiring } from './chat_ports';
import { lazyPageSync, type PageSync } from './sync_ports';

/** What the page gives the application: the native vault, the browser's storages and the
 * channel the fetch wrapper reports a signed-out device on. */
export interface Platform {
  vault: VaultPort;
  local: Storage;
  session: Storage;
  indexedDB: IDBFactory | null;
  locks: ChatLocks | null;
  /** Where settings synced from another device are announced. */
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> | undefined;
  document: Document | undefined;
  /** Made by the entry script with the fetch wrapper, before the application exists. */
  signedOut: Pick<SignedOutChannel, 'subscribe'>;
  /** Loads the page's name model in the background (the chat screen's Kloak sends wait for it). */
  prepareNameFinder: () => Promise<boolean>;
}

export interface Application {
  stores: PageStores;
  /** Where preference setters report a change, for device sync to hear while it is installed. */
  settingChanges: SettingChanges;
  chats: ChatStores & { synced: ChatSyncLink };
  projects: ProjectStore;
  pictures: PictureStore;
  deepJobs: DeepJobStore;
  privacyReport: PrivacyReportStore;
  reminders: PageReminders;
  sync: PageSync;
  chat: ChatWiring;
  /** Heard by the start screen, which returns to sign-in. */
  signedOut: Pick<SignedOutChannel, 'subscribe'>;
}

export function pagePlatform(signedOut: Platform['signedOut']): Platform {
  return {
    vault: nativeVault,
    local: globalThis.localStorage,
    session: globalThis.sessionStorage,
    indexedDB: globalThis.indexedDB ?? null,
    locks: (globalThis.navigator as { locks?: ChatLocks } | undefined)?.locks ?? null,
    events: globalThis,
    document: globalThis.document,
    signedOut,
    prepareNameFinder: prepareWebNameFinder,
  };
}

export function createApplication(platform: Platform): Application {
  // The stores: every seal goes through the one counted seal over the native vault.
  const stores = createBrowserStores(platform.local, platform.session, platform.vault);
  const settingChanges = createSettingChanges();
  const pictures = new PictureStore({ factory: platform.indexedDB, seal: stores.seal });
  const projects = new ProjectStore({ stores });
  const deepJobs = createDeepJobStore({
    indexedDB: () => platform.indexedDB ?? undefined,
    seal: () => stores.seal,
  });
  const chats = {
    ...stores,
    chats: platform.indexedDB,
    locks: platform.locks,
    prepareRecord: (text: string) => movePicturesOut(text, (dataUrl, chatId) => pictures.keep(dataUrl, chatId)),
    projects,
    // Deleting a saved review chat forgets the record its follow-up questions are answered from.
    followUps: { forget: deepJobs.deleteDeepReviewFollowUp },
    synced: emptyChatSyncLink(),
  };
  // Without the sealed layer the report's counts would last only as long as the page.
  const privacyReport = createPagePrivacyReport(
    privacyReportLayer(stores.seal, stores.local, STORAGE_KEYS.privacyReport, isSealedBlob),
    platform.document,
    stores.eraseHooks.onEraseEverything,
  );

  // The features over them.
  const reminders = createPageReminders(stores.seal, platform.indexedDB);
  const sync = lazyPageSync(() =>
    createPageSync({ browser: stores, chats, projects, report: privacyReport, settingChanges }),
  );
  const chat = createChatWiring({
    stores,
    chats,
    termsStorage: platform.local,
    settingChanges,
    events: platform.events,
    privacyReport,
    reminders,
    sync,
    deepJobs,
    prepareNameFinder: platform.prepareNameFinder,
  });
  return {
    stores,
    settingChanges,
    chats,
    projects,
    pictures,
    deepJobs,
    privacyReport,
    reminders,
    sync,
    chat,
    signedOut: platform.signedOut,
  };
}

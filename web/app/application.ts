// The composition root: the native facades, the stores, then the features, each built once and
// in this order, handed down as one record. Nothing below reaches a page-wide instance of its
// own; what it needs is given to it here.
import { emptyChatSyncLink, type ChatLocks, type ChatStores, type ChatSyncLink } from '../chat/chat_store';
import { movePicturesOut, PictureStore } from '../chat/picture_store';
import { ProjectStore } from '../chat/projects';
import { createDeepJobStore, type DeepJobStore } from '../documents/deep_job_store';
import { createImportHandoff, type ImportHandoff } from '../documents/import_handoff';
import {
  createChatTallies,
  createDetectionSetting,
  createPagePrivacyReport,
  prepareWebNameFinder,
  releaseWebNameFinder,
  warmPageMaskingEngine,
  privacyReportLayer,
  type ChatTallies,
  type DetectionSetting,
  type PrivacyReportStore,
} from '../kloak/index';
import { createChatNotices } from '../chat/chat_notices';
import { nativeVault } from '../shell/bridge';
import type { SignedOutChannel } from '../shell/signed_in';
import { createBrowserStores, type PageStores } from '../store/browser_stores';
import { createSettingChanges, type SettingChanges } from '../store/setting_changes';
import { isSealedBlob } from '../store/local_seal';
import { STORAGE_KEYS } from '../store/storage_keys';
import type { VaultPort } from '../store/vault_port';
import { createPageSync } from '../sync/index';
import { lazyPageSync, type PageSync } from '../sync/page_sync_handle';
import type { Feature } from '../ui/feature';
import { SheetHost } from '../ui/sheet_host';
import { createVaultUnlock, type VaultUnlock } from '../ui/vault_unlock';
import { createReadyUpdates, type ReadyUpdates } from '../updates/ready_update';
import { createWritingSampleStore, type WritingSampleStore } from '../voice/index';
import { createChatWiring, type ChatWiring } from './chat_ports';
import { appFeatures, featureParts, registerEraseHooks, type FeatureParts, type FeatureUnits } from './features';
import { createScreenHandle, openChatScreen, type OpenChatScreen } from './open_chat';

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
  /** Ends that load and frees what it holds. */
  releaseNameFinder: () => void;
  /** Runs the page's masking engine once ahead of the first send, in small pieces. */
  warmMaskingEngine: () => void;
}

export interface Application {
  stores: PageStores;
  /** Where preference setters report a change, for device sync to hear while it is installed. */
  settingChanges: SettingChanges;
  /** The automatic-detection switch, which the chat's scrubbers follow. */
  detection: DetectionSetting;
  chats: ChatStores & { synced: ChatSyncLink };
  /** What each chat's calls sent: counted by the privacy report, carried in the chat's record. */
  chatTallies: ChatTallies;
  projects: ProjectStore;
  pictures: PictureStore;
  deepJobs: DeepJobStore;
  privacyReport: PrivacyReportStore;
  sync: PageSync;
  /** The downloaded update waiting to be installed, as this page has heard of it. */
  updates: ReadyUpdates;
  /** The one running vault unlock the lock and keyring screens share. */
  vaultUnlock: VaultUnlock;
  /** Export files dropped on the chat wait here for the import panel. */
  importHandoff: ImportHandoff;
  /** "Write in my voice": the saved pieces of the user's own writing. */
  writingSamples: WritingSampleStore;
  chat: ChatWiring;
  /** The features as `web/app/features.ts` lists them, and their parts gathered in that order. */
  features: readonly Feature[];
  parts: FeatureParts;
  /** The features' sheets open over the chat screen, which the app host draws. */
  sheets: SheetHost;
  /** The page's local storage, as the platform gave it. */
  local: Storage;
  /** One open state of the chat screen, its controller built over the units above. */
  openChatScreen(end: { onLoggedOff: () => void }): OpenChatScreen;
  /** Heard by the start screen, which returns to sign-in. */
  signedOut: Pick<SignedOutChannel, 'subscribe'>;
  /**
   * Told by the start as soon as the device is found signed in: a chat screen is coming, so the
   * name model begins loading beside the rest of the start (the sign-in screen never loads it).
   */
  onSignedIn(): void;
  /** Told when the start shows the sign-in screen: the model's load the entry script began
   * early is ended there, and signing in begins it again. */
  onSignInNeeded(): void;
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
    releaseNameFinder: releaseWebNameFinder,
    warmMaskingEngine: () => void warmPageMaskingEngine(),
  };
}

// `listFeatures`: the registered list; a test adds one more feature to it.
export function createApplication(
  platform: Platform,
  listFeatures: (units: FeatureUnits) => readonly Feature[] = appFeatures,
): Application {
  // The stores: every seal goes through the one counted seal over the native vault.
  const stores = createBrowserStores(platform.local, platform.session, platform.vault);
  const settingChanges = createSettingChanges();
  const detection = createDetectionSetting(stores.local);
  const pictures = new PictureStore({ factory: platform.indexedDB, seal: stores.seal });
  const projects = new ProjectStore({ stores });
  const deepJobs = createDeepJobStore({
    indexedDB: () => platform.indexedDB ?? undefined,
    seal: () => stores.seal,
  });
  const chatTallies = createChatTallies();
  const chats = {
    ...stores,
    chats: platform.indexedDB,
    locks: platform.locks,
    prepareRecord: (text: string) => movePicturesOut(text, (dataUrl, chatId) => pictures.keep(dataUrl, chatId)),
    projects,
    // Deleting a saved review chat forgets the record its follow-up questions are answered from.
    followUps: { forget: deepJobs.deleteDeepReviewFollowUp },
    synced: emptyChatSyncLink(),
    tallies: chatTallies,
  };
  // Without the sealed layer the report's counts would last only as long as the page.
  const privacyReport = createPagePrivacyReport(
    privacyReportLayer(stores.seal, stores.local, STORAGE_KEYS.privacyReport, isSealedBlob),
    platform.document,
    stores.eraseHooks.onEraseEverything,
    chatTallies,
  );

  // The chat engine's units and the features over them.
  const importHandoff = createImportHandoff();
  const writingSamples = createWritingSampleStore(stores);
  const updates = createReadyUpdates();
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
    deepJobs,
    // The send flow shows the engine's notices on it; the chat screen listens.
    notices: createChatNotices(),
    detection,
    importHandoff,
    prepareNameFinder: platform.prepareNameFinder,
    warmMaskingEngine: platform.warmMaskingEngine,
  });
  const sheets = new SheetHost();
  const screen = createScreenHandle();
  const features = listFeatures({
    stores,
    chats,
    projects,
    pictures,
    privacyReport,
    settingChanges,
    sync,
    chat,
    detection,
    chatTallies,
    updates,
    importHandoff,
    writingSamples,
    local: platform.local,
    indexedDB: platform.indexedDB,
    sheets,
    screen,
  });
  const parts = featureParts(features);
  registerEraseHooks(features, stores.eraseHooks);
  const screenUnits = {
    stores,
    chats,
    projects,
    pictures,
    sync,
    chat,
    local: platform.local,
    features,
    parts,
    sheets,
    screen,
  };
  return {
    stores,
    settingChanges,
    detection,
    chats,
    chatTallies,
    projects,
    pictures,
    deepJobs,
    privacyReport,
    sync,
    updates,
    vaultUnlock: createVaultUnlock(nativeVault),
    importHandoff,
    writingSamples,
    chat,
    features,
    parts,
    sheets,
    local: platform.local,
    openChatScreen: (end) => openChatScreen(screenUnits, end),
    signedOut: platform.signedOut,
    // Only a worker starts on the page's thread; the chat screen's own ask joins this load.
    onSignedIn: () => void platform.prepareNameFinder(),
    onSignInNeeded: platform.releaseNameFinder,
  };
}

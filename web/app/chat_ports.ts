// The chat engine's own units, wired once for the whole application: My Protected Terms and the
// scrubber that follows them, the review, the send flow's Kloak hooks, and the ports the session
// and screen ask themselves. Every port it does not name keeps its unwired stand-in; the features
// reach the chat through their contributions (web/app/features.ts).
import { saveChat, type ChatStores } from '../chat/chat_store';
import { withPorts, type ChatPorts, type NoticesPort } from '../chat/ports';
import type { RecallPort } from '../chat/recall_contribution';
import { createDocumentsPort, type PageDocuments } from '../documents/documents_port';
import { createFilesPort } from '../documents/files_port';
import type { ImportHandoff } from '../documents/import_handoff';
import type { DeepJobStore } from '../documents/deep_job_store';
import { createPhotoShelf, type ClearablePhotoShelf } from '../documents/photo_shelf';
import { mergeSnippetNote, openChatSnippets, type SnippetDocument } from '../chat/snippet_recall';
import type { ChatScreenDeps } from '../chat/chat_screen_state';
import {
  findingsNeedReview,
  heuristicNameDetector,
  ProtectedTermsStore,
  Scrubber,
  webChatContextualDetector,
  type DetectionSetting,
  type PrivacyReportStore,
  type TermsStorage,
} from '../kloak/index';
import { SETTINGS_SYNCED_EVENT, type PageStores, type SettingReporter } from '../store/index';
import { syncedKeys } from '../ui/settings_pages';
import { ReviewSession } from '../ui/review_session';
import { afterPaintWhenIdle } from '../shell/after_paint';

// Recall reads the kept Direct chats itself; a failed load recalls nothing and the turn goes on.
export function storeRecall(load: (excludeId?: string) => Promise<readonly SnippetDocument[]>): RecallPort {
  return {
    async snippets(prompt, { excludeId, onlyIds }) {
      let documents: readonly SnippetDocument[];
      try {
        documents = await load(excludeId);
      } catch {
        return { snippets: [], brief: '' };
      }
      return openChatSnippets(prompt, documents, { excludeId, onlyIds });
    },
    mergeNote: mergeSnippetNote,
  };
}

// A saved list goes to the settings ledger while linked (the ledger finds what changed).
export const reportSavedTerms =
  (changes: SettingReporter) =>
  (list: string[]): void =>
    changes.report({ key: 'terms', value: list }, null, JSON.stringify(list));

// A list synced from another device is read again, and the store's listeners hear it.
export function followSyncedTerms(
  terms: Pick<ProtectedTermsStore, 'load'>,
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> | undefined,
): () => void {
  const onSynced = (event: Event) => {
    if (syncedKeys((event as CustomEvent).detail).includes('terms')) void terms.load().catch(() => undefined);
  };
  events?.addEventListener?.(SETTINGS_SYNCED_EVENT, onSynced);
  return () => events?.removeEventListener?.(SETTINGS_SYNCED_EVENT, onSynced);
}

// The chat screen's shared scrubber (re-asks, project and voice masking, Direct Chat's count)
// follows My Protected Terms and the automatic-detection switch as they change.
export function followingScrubber(
  terms: Pick<ProtectedTermsStore, 'current' | 'subscribe'>,
  detection: Pick<DetectionSetting, 'read' | 'follow'>,
): Scrubber {
  const scrubber = new Scrubber({ customTerms: terms.current(), automaticDetection: detection.read() });
  terms.subscribe((list) => scrubber.setCustomTerms(list));
  detection.follow((on) => scrubber.setAutomaticDetection(on));
  return scrubber;
}

export interface ChatWiringDeps {
  stores: PageStores;
  chats: ChatStores;
  termsStorage: TermsStorage;
  settingChanges: SettingReporter;
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> | undefined;
  privacyReport: PrivacyReportStore;
  deepJobs: DeepJobStore;
  notices: NoticesPort;
  detection: DetectionSetting;
  importHandoff: ImportHandoff;
  /** Loads the name model and runs it once; one load however often it is asked. */
  prepareNameFinder: () => Promise<boolean>;
  /** Runs the masking engine once ahead of the first send, so that send does not pay its start. */
  warmMaskingEngine: () => void;
}

export interface ChatWiring {
  protectedTerms: ProtectedTermsStore;
  sharedScrubber: Scrubber;
  reviewSession: ReviewSession;
  /** The chat-history import's masking: the same terms and switch, sent to its worker. */
  importKloakConfig(): { terms: string[]; automaticDetection: boolean };
  sendHooks: NonNullable<ChatScreenDeps['sendHooks']>;
  prepareNameFinder: NonNullable<ChatScreenDeps['prepareNameFinder']>;
  recordReceipt: NonNullable<ChatScreenDeps['onReceipt']>;
  photoShelf: ClearablePhotoShelf;
  documents: PageDocuments;
  /**
   * The record every chat session of the application is given. `extra`: the ports the features
   * give the conversation controller (the reminders' offer, the unlock before a synced chat opens).
   */
  chatPorts(extra?: Partial<ChatPorts>): ChatPorts;
}

/**
 * Builds the chat screen's units once: My Protected Terms (loaded now; a failed load leaves the
 * list empty), the scrubber that follows them, the review, the send flow's Kloak hooks and the
 * ports the session and screen ask. Erase everything clears the photo shelf.
 */
export function createChatWiring(deps: ChatWiringDeps): ChatWiring {
  const protectedTerms = new ProtectedTermsStore(
    deps.termsStorage,
    deps.stores.seal,
    reportSavedTerms(deps.settingChanges),
  );
  void protectedTerms.load().catch(() => undefined);
  followSyncedTerms(protectedTerms, deps.events);
  const sharedScrubber = followingScrubber(protectedTerms, deps.detection);
  const automaticDetection = () => deps.detection.read();
  const reviewSession = new ReviewSession({
    terms: () => protectedTerms.current(),
    saveTerms: (terms) => protectedTerms.save(terms),
    automaticDetection,
  });
  const freshScrubber = (addedTerms: readonly string[] = []) =>
    new Scrubber({
      customTerms: [...protectedTerms.current(), ...addedTerms],
      automaticDetection: automaticDetection(),
    });
  // The name model loads once the screen has drawn, never in the way of its first frame (a
  // signed-in start has begun it already). The masking engine warms up beside that load, one
  // small piece per task (the model loads in a worker): a send that comes during the load then
  // finds the rules warm once the model has looked at its text, and runs no cold engine at once.
  const prepareNameFinder = () =>
    afterPaintWhenIdle(() => {
      void deps.prepareNameFinder();
      deps.warmMaskingEngine();
    });
  const photoShelf = createPhotoShelf();
  deps.stores.eraseHooks.onEraseEverything(() => photoShelf.clear());

  const documents = createDocumentsPort({
    freshScrubber,
    jobs: deps.deepJobs,
    saveChat: (thread) => saveChat(thread, deps.chats),
    privacyReport: deps.privacyReport,
    onEraseEverything: deps.stores.eraseHooks.onEraseEverything,
  });
  const ports: Partial<ChatPorts> = {
    notices: deps.notices,
    files: createFilesPort(deps.importHandoff),
    documents,
    review: reviewSession.port,
  };

  return {
    protectedTerms,
    sharedScrubber,
    reviewSession,
    importKloakConfig: () => ({ terms: protectedTerms.current(), automaticDetection: automaticDetection() }),
    // A scrubber with the current terms and switch, the name finders, and the review rule over
    // the rows the review would show.
    sendHooks: {
      freshScrubber,
      contextualDetector: webChatContextualDetector,
      heuristicDetector: heuristicNameDetector,
      needsReview: findingsNeedReview,
      // A message held back by the fail-closed rule is counted in the privacy report.
      onHeld: (conversationId) => deps.privacyReport.held(conversationId),
    },
    prepareNameFinder,
    // Each chat call's receipt goes to the ledger the privacy reports read.
    recordReceipt: (envelope) => deps.privacyReport.record(envelope),
    photoShelf,
    documents,
    chatPorts: (extra = {}) => withPorts({ ...ports, ...extra }),
  };
}

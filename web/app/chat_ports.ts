// The chat engine's ports, wired once for the whole application. A unit of another part that
// serves the chat engine is listed in `realChatPorts` and nowhere else; every port it does not
// name keeps its unwired stand-in.
import { showChatNotice } from '../chat/chat_notices';
import { recallDocuments } from '../chat/chat_store';
import { withPorts, type ChatPorts, type RecallPort } from '../chat/ports';
import { createDocumentsPort } from '../documents/documents_port';
import { createFilesPort } from '../documents/files_port';
import { createPhotoShelf } from '../documents/photo_shelf';
import { onEraseData, onEraseEverything } from '../store/erase_hooks';
import { clearRemindersBeforeErase, remindersPort } from '../reminders/reminders_port';
import { mergeSnippetNote, openChatSnippets, type SnippetDocument } from '../chat/snippet_recall';
import type { ChatScreenDeps } from '../chat/chat_screen_state';
import {
  automaticDetectionPref,
  findingsNeedReview,
  getPrivacyReport,
  heuristicNameDetector,
  onAutomaticDetectionChange,
  prepareWebNameFinder,
  ProtectedTermsStore,
  Scrubber,
  setProtectedTermsSyncHook,
  webChatContextualDetector,
} from '../kloak/index';
import { localSeal, reportSettingChange, SETTINGS_SYNCED_EVENT } from '../store/index';
import { syncedKeys } from '../ui/settings_pages';
import { ReviewSession } from '../ui/review_session';
import { afterPaintWhenIdle } from '../shell/after_paint';
import { syncChatPort } from './sync_ports';
import { samplesVoicePort } from '../voice/index';

// Recall reads the kept Direct chats itself; a failed load recalls nothing and the turn goes on.
export function storeRecall(
  load: (excludeId?: string) => Promise<readonly SnippetDocument[]> = (id) => recallDocuments(id),
): RecallPort {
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

const automaticDetection = () => automaticDetectionPref();

const noStorage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };

// My Protected Terms of this page, loaded at start; a failed load leaves the list empty.
export const protectedTerms = new ProtectedTermsStore(globalThis.localStorage ?? noStorage, localSeal());
void protectedTerms.load().catch(() => undefined);

// A saved list goes to the settings ledger while linked (the ledger finds what changed); a list
// synced from another device is read again, and the store's listeners hear it.
export function syncProtectedTerms(
  terms: Pick<ProtectedTermsStore, 'load'>,
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> | undefined = globalThis,
): () => void {
  setProtectedTermsSyncHook((list) => reportSettingChange({ key: 'terms', value: list }, null, JSON.stringify(list)));
  const onSynced = (event: Event) => {
    if (syncedKeys((event as CustomEvent).detail).includes('terms')) void terms.load().catch(() => undefined);
  };
  events?.addEventListener?.(SETTINGS_SYNCED_EVENT, onSynced);
  return () => {
    setProtectedTermsSyncHook(undefined);
    events?.removeEventListener?.(SETTINGS_SYNCED_EVENT, onSynced);
  };
}

syncProtectedTerms(protectedTerms);

// The chat screen's shared scrubber (re-asks, project and voice masking, Direct Chat's count)
// follows My Protected Terms and the automatic-detection switch as they change.
export function followingScrubber(terms: Pick<ProtectedTermsStore, 'current' | 'subscribe'>): Scrubber {
  const scrubber = new Scrubber({ customTerms: terms.current(), automaticDetection: automaticDetection() });
  terms.subscribe((list) => scrubber.setCustomTerms(list));
  onAutomaticDetectionChange((on) => scrubber.setAutomaticDetection(on));
  return scrubber;
}

export const sharedScrubber = followingScrubber(protectedTerms);

export const reviewSession = new ReviewSession({
  terms: () => protectedTerms.current(),
  saveTerms: (terms) => protectedTerms.save(terms),
  automaticDetection,
});

// The chat-history import's masking: the same terms and switch, sent to its worker.
export const importKloakConfig = () => ({
  terms: protectedTerms.current(),
  automaticDetection: automaticDetection(),
});

const freshScrubber = () =>
  new Scrubber({ customTerms: protectedTerms.current(), automaticDetection: automaticDetection() });

// The send flow's Kloak hooks: a scrubber with the current terms and switch, the name finders,
// and the review rule over the rows the review would show.
export const sendHooks: NonNullable<ChatScreenDeps['sendHooks']> = {
  freshScrubber,
  contextualDetector: webChatContextualDetector,
  heuristicDetector: heuristicNameDetector,
  needsReview: findingsNeedReview,
  // A message held back by the fail-closed rule is counted in the privacy report.
  onHeld: (conversationId) => getPrivacyReport().held(conversationId),
};

// Kloak Chat's name model loads once the screen has drawn, never in the way of its first frame.
export const prepareNameFinder = () => afterPaintWhenIdle(() => void prepareWebNameFinder());

// Each chat call's receipt goes to the ledger the privacy reports read.
export const recordReceipt: NonNullable<ChatScreenDeps['onReceipt']> = (envelope) =>
  getPrivacyReport().record(envelope);

// One shelf for the application's main chat screen; log off and erase clear it.
export const photoShelf = createPhotoShelf();
onEraseEverything(() => photoShelf.clear());

// Erase and log off take the reminder notifications off the desktop first.
onEraseData(clearRemindersBeforeErase);

export const realChatPorts: Partial<ChatPorts> = {
  reminders: remindersPort(),
  recall: storeRecall(),
  notices: { show: showChatNotice },
  photoShelf,
  files: createFilesPort(),
  documents: createDocumentsPort({ freshScrubber }),
  review: reviewSession.port,
  sync: syncChatPort,
  voice: samplesVoicePort(),
};

// The record every chat session of the application is given. `extra` stands in for a unit
// that is not listed yet; the application itself passes nothing.
export function appChatPorts(extra: Partial<ChatPorts> = {}): ChatPorts {
  return withPorts({ ...realChatPorts, ...extra });
}

// The chat engine's ports, wired once for the whole application. A unit of another part that
// serves the chat engine is listed in `realChatPorts` and nowhere else; every port it does not
// name keeps its unwired stand-in.
import { withPorts, type ChatPorts } from '../chat/ports';
import type { ChatScreenDeps } from '../chat/chat_screen_state';
import {
  findingsNeedReview,
  getPrivacyReport,
  heuristicNameDetector,
  ProtectedTermsStore,
  Scrubber,
  webChatContextualDetector,
} from '../kloak/index';
import { localSeal } from '../store/index';
import { STORAGE_KEYS } from '../store/storage_keys';
import { ReviewSession } from '../ui/review_session';

const automaticDetection = () => globalThis.localStorage?.getItem(STORAGE_KEYS.automaticDetection) !== '0';

const noStorage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };

// My Protected Terms of this page, loaded at start; a failed load leaves the list empty.
export const protectedTerms = new ProtectedTermsStore(globalThis.localStorage ?? noStorage, localSeal());
void protectedTerms.load().catch(() => undefined);

export const reviewSession = new ReviewSession({
  terms: () => protectedTerms.current(),
  saveTerms: (terms) => protectedTerms.save(terms),
  automaticDetection,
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

export const realChatPorts: Partial<ChatPorts> = { review: reviewSession.port };

// The record every chat session of the application is given. `extra` stands in for a unit
// that is not listed yet; the application itself passes nothing.
export function appChatPorts(extra: Partial<ChatPorts> = {}): ChatPorts {
  return withPorts({ ...realChatPorts, ...extra });
}

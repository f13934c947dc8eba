// The guidance over the main chat screen: the first run's end, once the gates have cleared and
// the screen is ready, and the one-time Kloak nudge.
import { useEffect, useState, useSyncExternalStore } from 'react';
import type { GuidanceFacts } from '../chat/ChatScreen';
import type { ChatScreenController } from '../chat/chat_screen_state';
import { STORAGE_KEYS } from '../store/storage_keys';
import { KloakNudge, showNudge } from './KloakNudge';
import type { nudgeState } from './nudge';
import { completeFirstRun, resolveCoachTour, tutorialDone } from './onboarding';

type Storage = Parameters<typeof completeFirstRun>[0];
type Nudge = ReturnType<typeof nudgeState>;

/**
 * The coach tour is resolved (it starts done in this build) and the first run completes:
 * a start mode of Kloak Chat starts a Kloak Chat. A screen ready in Kloak Chat counts as Kloak
 * Chat used, for the nudge.
 */
export function FirstRun({
  controller,
  storage,
  nudge,
  gatesCleared,
}: {
  controller: ChatScreenController;
  storage: Storage;
  nudge: Nudge;
  gatesCleared: boolean;
}) {
  const view = useSyncExternalStore(controller.subscribe, controller.snapshot);
  const { ready } = view;
  const inKloak = view.mode === 'protected';
  useEffect(() => {
    if (!gatesCleared || !ready) return;
    resolveCoachTour(storage);
    if (tutorialDone(storage)) return;
    const kloakStart = storage.getItem(STORAGE_KEYS.defaultResearch) === '0';
    completeFirstRun(storage);
    if (kloakStart) void controller.conversation.newChat('protected');
  }, [gatesCleared, ready, storage, controller]);
  useEffect(() => {
    if (ready && inKloak) nudge.usedKloak();
  }, [ready, inKloak, nudge]);
  return null;
}

/** The nudge, when it is due and the screen is idle with nothing else over it. */
export function KloakNudgeHost({
  facts,
  nudge,
  gatesCleared,
  onboardingDone,
  appOverlayOpen,
}: {
  facts: GuidanceFacts;
  nudge: Nudge;
  gatesCleared: boolean;
  onboardingDone: boolean;
  appOverlayOpen: boolean;
}) {
  // Shown at most once: after either answer it stays away for this screen too.
  const [answered, setAnswered] = useState(false);
  const shown =
    !answered &&
    showNudge({
      due: nudge.due(),
      gatesCleared,
      ready: facts.ready,
      onboardingDone,
      overlayOpen: facts.overlayOpen || appOverlayOpen,
      mode: facts.mode,
      threadEmpty: facts.threadEmpty,
      draftEmpty: facts.draftEmpty,
      sending: facts.sending,
    });
  if (!shown) return null;
  const answer = (switchToKloak: boolean) => {
    nudge.dismissed();
    setAnswered(true);
    if (switchToKloak) facts.startKloakChat();
  };
  return <KloakNudge onNotNow={() => answer(false)} onSwitch={() => answer(true)} />;
}

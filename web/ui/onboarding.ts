// The first run's stored steps: the coach tour (never shown in this build), its completion, and
// "Replay welcome", which clears them so the disclaimer and the first run come again.
import { STORAGE_KEYS } from '../store/storage_keys';
import { TUTORIAL_DONE } from './TutorialModal';

export const COACH_STEPS = ['bookmarks', 'reveal', 'new-chat', 'mode', 'model', 'effort', 'done'] as const;
export type CoachStep = (typeof COACH_STEPS)[number];

interface OnboardingStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** A stored step; the retired "delete" step reads as "mode", anything else as not started. */
export function readCoachStep(value: string | null): CoachStep | null {
  if (value === 'delete') return 'mode';
  return (COACH_STEPS as readonly string[]).includes(value ?? '') ? (value as CoachStep) : null;
}

function quietly(run: () => void): void {
  try {
    run();
  } catch {
    // Storage failures of the first run are ignored; at worst it runs again.
  }
}

function read(storage: OnboardingStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** The tour starts done in this build, and that is stored. */
export function resolveCoachTour(storage: OnboardingStorage): CoachStep {
  if (readCoachStep(read(storage, STORAGE_KEYS.coachTour)) !== 'done') {
    quietly(() => storage.setItem(STORAGE_KEYS.coachTour, 'done'));
  }
  return 'done';
}

export function tutorialDone(storage: OnboardingStorage): boolean {
  return read(storage, STORAGE_KEYS.tutorial) === TUTORIAL_DONE;
}

/** The first run's end: the explainer counts as done and the tour and both hints as seen. */
export function completeFirstRun(storage: OnboardingStorage): void {
  quietly(() => storage.setItem(STORAGE_KEYS.tutorial, TUTORIAL_DONE));
  quietly(() => storage.setItem(STORAGE_KEYS.coachTour, 'done'));
  quietly(() => storage.setItem(STORAGE_KEYS.coachModePill, '1'));
  quietly(() => storage.setItem(STORAGE_KEYS.coachResearchModel, '1'));
}

export const REPLAY_WELCOME_KEYS: readonly string[] = [
  STORAGE_KEYS.disclaimer,
  STORAGE_KEYS.betaPrivacyAccepted,
  STORAGE_KEYS.tutorial,
  STORAGE_KEYS.coachModePill,
  STORAGE_KEYS.coachResearchModel,
  STORAGE_KEYS.coachTour,
  STORAGE_KEYS.coachReveal,
  STORAGE_KEYS.protectedNudge,
];

/** "Replay welcome": the host then shows the disclaimer again. */
export function replayWelcome(storage: OnboardingStorage): void {
  for (const key of REPLAY_WELCOME_KEYS) quietly(() => storage.removeItem(key));
}

// Every browser storage key and database the web client uses, declared once. Nothing else
// spells an "orvane." key; readers and writers take their key from here.

export const STORAGE_KEYS = {
  installId: 'orvane.install.id',
  appearance: 'orvane.appearance.v1',
  language: 'orvane.language.v1',
  persona: 'orvane.persona.v1',
  thinking: 'orvane.thinking.v1',
  answerEffort: 'orvane.answer-effort.v1',
  naturalWriting: 'orvane.natural-writing.v1',
  kloakWebSearch: 'orvane.kloak-web-search.v1',
  liveDecrypt: 'orvane.live-decrypt.v1',
  automaticDetection: 'orvane.automatic-detection.v1',
  keepTokens: 'orvane.keep-tokens.v1',
  orSkipConfirm: 'orvane.or-skip-confirm.v1',
  defaultResearch: 'orvane.default-research.v1',
  openHistoryContext: 'orvane.open-history-context.v1',
  disclaimer: 'orvane.disclaimer.v2',
  legalAcceptance: 'orvane.legal-acceptance.v1',
  legalLastCheck: 'orvane.legal-last-check.v1',
  tutorial: 'orvane.tutorial.v1',
  coachModePill: 'orvane.coach.mode-pill.v1',
  coachResearchModel: 'orvane.coach.research-model.v1',
  coachTour: 'orvane.coach.tour.v1',
  coachReveal: 'orvane.coach.reveal.v1',
  speakVoice: 'orvane.speak-voice.v1',
  customTerms: 'orvane.custom-terms.v1',
  voiceSamples: 'orvane.voice-samples.v1',
  projects: 'orvane.projects.v1',
  privacyReport: 'orvane.privacy-report.v1',
  feedbackDown: 'orvane.feedback-down.v1',
  savedMemory: 'orvane.saved-memory.v1',
  bookmarksFs: 'orvane.bookmarks.fs.v1',
  conversationId: 'orvane.conversationId',
  legacyVault: 'orvane.vault.v1',
  legacyOpenResearch: 'orvane.open-research.v1',
  legacyVaultMappings: 'orvane.vault.mappings',
  protectedExternalConsent: 'orvane.protected-external.consent.v1',
  researchConsentSkip: 'orvane.research.consent.skip.v1',
  protectedNudge: 'orvane.protected-nudge.v1',
  railCollapsed: 'orvane.rail-collapsed.v1',
  railSections: 'orvane.rail.sections',
  votes: 'orvane.votes.v1',
  betaPrivacyAccepted: 'orvane.beta-privacy.accepted.v1',
  syncAnnounce: 'orvane.sync-announce.v1',
  syncQueued: 'orvane.sync.queued.v1',
  webSession: 'orvane.web.session',
  updatePutOff: 'orvane.update-put-off.v1',
} as const;

export type StorageKeyName = keyof typeof STORAGE_KEYS;

/** Every key prefix the erase sweeps; a key outside it is not ours. */
export const STORAGE_PREFIX = 'orvane.';

type Area = 'local' | 'session' | 'both';

interface StorageKeyInfo {
  area: Area;
  /** The value is a sealed blob under the key itself as label. */
  sealed: boolean;
  /** Logging off leaves the key in place. */
  keptByLogOff: boolean;
}

const plain = (keptByLogOff: boolean, area: Area = 'local'): StorageKeyInfo => ({ area, sealed: false, keptByLogOff });
const sealed: StorageKeyInfo = { area: 'local', sealed: true, keptByLogOff: false };

export const STORAGE_KEY_TABLE: Record<StorageKeyName, StorageKeyInfo> = {
  installId: plain(false),
  appearance: plain(true),
  language: plain(true),
  persona: plain(true),
  thinking: plain(true),
  answerEffort: plain(true),
  naturalWriting: plain(true),
  kloakWebSearch: plain(false),
  liveDecrypt: plain(true),
  automaticDetection: plain(true),
  keepTokens: plain(true),
  orSkipConfirm: plain(true),
  defaultResearch: plain(true),
  openHistoryContext: plain(true),
  disclaimer: plain(true),
  legalAcceptance: plain(true),
  legalLastCheck: plain(false),
  tutorial: plain(true),
  coachModePill: plain(true),
  coachResearchModel: plain(true),
  coachTour: plain(true),
  coachReveal: plain(false),
  speakVoice: plain(true),
  customTerms: sealed,
  voiceSamples: sealed,
  projects: sealed,
  privacyReport: sealed,
  feedbackDown: sealed,
  savedMemory: sealed,
  bookmarksFs: sealed,
  conversationId: plain(false),
  legacyVault: plain(false),
  legacyOpenResearch: plain(false, 'session'),
  legacyVaultMappings: plain(false, 'session'),
  protectedExternalConsent: plain(false),
  researchConsentSkip: plain(false),
  protectedNudge: plain(false),
  railCollapsed: plain(false),
  railSections: plain(false),
  votes: plain(false),
  betaPrivacyAccepted: plain(false),
  syncAnnounce: plain(false),
  syncQueued: plain(false),
  webSession: plain(false, 'both'),
  // Per window: "Later" outlives the lock's reload, not a restart.
  updatePutOff: plain(false, 'session'),
};

const names = Object.keys(STORAGE_KEY_TABLE) as StorageKeyName[];

/** The keys logging off leaves in place (the default keep list of the erase). */
export const KEPT_BY_LOG_OFF: ReadonlySet<string> = new Set(
  names.filter((name) => STORAGE_KEY_TABLE[name].keptByLogOff).map((name) => STORAGE_KEYS[name]),
);

/** "Erase everything" keeps the install id, and the start mode only when it is Kloak Chat. */
export function keptByEraseEverything(defaultResearch: string | null): Set<string> {
  const keep = new Set<string>([STORAGE_KEYS.installId]);
  if (defaultResearch === '0') keep.add(STORAGE_KEYS.defaultResearch);
  return keep;
}

export const DATABASES = {
  chats: 'orvane-chats',
  sync: 'orvane-sync',
  pictures: 'orvane-pictures',
  reminders: 'orvane-reminders',
  deepJob: 'orvane-deep-job',
  memoryVectors: 'orvane-memory-vectors',
} as const;

/** Databases the erase deletes by name even when the browser does not list them. */
export const ERASE_DATABASE_NAMES: readonly string[] = [
  'orvane',
  'orvane-vault',
  'orvane-local-seal',
  DATABASES.chats,
  DATABASES.pictures,
  DATABASES.reminders,
  DATABASES.deepJob,
];

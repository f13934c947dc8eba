// The registered chat contributions over stand-ins, in the order `web/app/features.ts` lists
// them (its test holds the two in step), for the chat tests that give one feature's unit a fake.
import type { Contribution } from '../../chat/contributions';
import { picturesContribution, type MadePictures, type PhotoShelf } from '../../chat/picture_contribution';
import { unwiredPorts } from '../../chat/ports';
import type { PageDocuments } from '../../documents/documents_port';
import { recallContribution, type RecallPort } from '../../chat/recall_contribution';
import type { WireMessage } from '../../chat/chat_types';
import { deepReviewContribution } from '../../documents/deep_review_contribution';
import { documentsContribution } from '../../documents/documents_contribution';
import { remindersContribution } from '../../reminders/reminders_contribution';
import type { RemindersPort } from '../../reminders/reminders_port';
import { syncContribution, type SyncPort } from '../../sync/sync_contribution';
import { voiceContribution } from '../../voice/voice_contribution';
import type { VoicePort } from '../../voice/voice_port';

/** The features' units the chat contributions are built from; each does nothing when left out. */
export type ContributionUnits = {
  sync: SyncPort;
  photoShelf: PhotoShelf;
  documents: PageDocuments;
  recall: RecallPort;
  voice: VoicePort;
  reminders: RemindersPort;
};

export const standInUnits: ContributionUnits = {
  // Without sync no chat is a copy from another device.
  sync: { isReadOnly: () => false, prepareOpen: async () => undefined },
  photoShelf: { remember() {}, find: () => null },
  documents: { ...unwiredPorts.documents, reviewView: () => null },
  recall: {
    snippets: async () => ({ snippets: [], brief: '' }),
    mergeNote: (wire: readonly WireMessage[]) => [...wire],
  },
  voice: { requestField: async () => undefined },
  reminders: {
    scheduleCards: () => false,
    schedulePending: () => undefined,
    parseScheduleOffer: () => undefined,
    offerReminder() {},
    card: () => null,
    railEntry: () => null,
    screens: () => null,
  },
};

export function chatContributions(
  given: Partial<ContributionUnits> = {},
  pictures?: MadePictures,
): readonly Contribution[] {
  const units = { ...standInUnits, ...given };
  return [
    syncContribution(units.sync),
    picturesContribution(units.photoShelf, pictures),
    documentsContribution(units.documents),
    deepReviewContribution(),
    recallContribution(units.recall),
    voiceContribution(units.voice),
    remindersContribution(units.reminders),
  ];
}

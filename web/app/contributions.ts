// The features' contributions to the chat, registered once, in the order a session runs their
// steps. A new feature adds its contribution here, from its own folder, and nowhere else.
import type { Contribution } from '../chat/contributions';
import { picturesContribution, type MadePictures } from '../chat/picture_contribution';
import type { ChatPorts } from '../chat/ports';
import { recallContribution } from '../chat/recall_contribution';
import { deepReviewContribution } from '../documents/deep_review_contribution';
import { documentsContribution } from '../documents/documents_contribution';
import { remindersContribution } from '../reminders/reminders_contribution';
import { syncContribution } from '../sync/sync_contribution';
import { chatReportContribution, type ChatReport } from '../ui/chat_report_contribution';
import { voiceContribution } from '../voice/voice_contribution';

// `units`: the features' units as the root wired them (tests give fakes); `pictures`: the sealed
// store of made pictures; `chatReport`: the chats' tallies and how the app draws a chat's privacy
// report, when it does.
export function chatContributions(
  units: ChatPorts,
  pictures?: MadePictures,
  chatReport?: ChatReport,
): readonly Contribution[] {
  return [
    syncContribution(units.sync),
    picturesContribution(units.photoShelf, pictures),
    documentsContribution(units.documents),
    deepReviewContribution(),
    recallContribution(units.recall),
    voiceContribution(units.voice),
    remindersContribution(units.reminders),
    ...(chatReport ? [chatReportContribution(chatReport)] : []),
  ];
}

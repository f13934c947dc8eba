// The open chat's privacy report ("What left this device") as an entry of the conversation menu.
import type { ReactNode } from 'react';
import type { Contribution } from '../chat/contributions';
import { translate } from '../i18n/index';
import type { ChatTallies, MonthTally } from '../kloak/index';

/** Draws the chat's report over the screen, from its tally (none before anything left). */
type ChatReportRenderer = (tally: MonthTally | undefined, onClose: () => void) => ReactNode;

/** The chats' tallies the report reads, and how the app draws it. */
export type ChatReport = { tallies: Pick<ChatTallies, 'get'>; render: ChatReportRenderer };

export function chatReportContribution({ tallies, render }: ChatReport): Contribution {
  return {
    name: 'chat-report',
    menuActions: ({ conversationId, openSheet }) => [
      {
        label: translate('chat.menu.privacyReport'),
        // The tally is read at each draw, so the sheet follows a reply that lands while it is open.
        onSelect: () => openSheet((onClose) => render(tallies.get(conversationId), onClose)),
      },
    ],
  };
}

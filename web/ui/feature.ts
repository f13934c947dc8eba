// A feature as the application registers it: its part in the chat, its cards in the settings
// sheet, the sheets it opens over the screen, its erase hooks and what it runs while a chat
// screen is open. Each feature builds its record in its own folder from the units the root hands
// it; `web/app/features.ts` lists them once, and the root does the rest.
import type { ChatScreenController } from '../chat/chat_screen_state';
import type { Contribution } from '../chat/contributions';
import type { SettingsCard } from './settings_contribution';
import type { FeatureSheet } from './sheet_host';

export type Feature = {
  readonly name: string;
  readonly chat?: Contribution;
  readonly settingsCards?: readonly SettingsCard[];
  readonly sheets?: readonly FeatureSheet[];
  /** Run before the stores are erased (log off, erase data), and as everything is erased. */
  readonly erase?: { beforeEraseData?(): Promise<void>; everything?(): void };
  /** Started with each open chat screen; returns its stop. */
  onScreen?(screen: ChatScreenController): () => void;
};

/** The open chat screen's controller, for a feature's card or sheet drawn while it is open. */
export type ScreenHandle = { current(): ChatScreenController | undefined };

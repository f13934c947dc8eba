// A card a feature adds to the settings sheet: on a named page, at one of the page's named
// places, or at the page's foot when it names none. The sheet draws the cards of each place in
// their registered order; a place no feature fills stays empty.
import { Fragment, createElement, type ReactNode } from 'react';
import type { SettingsPageId } from './settings_pages';

/** What a card may do with the sheet. */
export interface SettingsCardContext {
  closeSheet: () => void;
  openPage: (id: SettingsPageId) => void;
}

/**
 * The named places inside the pages: account (Account), protectedTerms (Privacy), deviceSync and
 * chatsLinks (rows that open a screen of their own) and importPanel (Chats), writingSamples (Replies), readAloudVoice (Voice),
 * macSettings (About), eraseData (Data).
 */
export type SettingsCardPlace =
  | 'account'
  | 'protectedTerms'
  | 'deviceSync'
  | 'chatsLinks'
  | 'importPanel'
  | 'writingSamples'
  | 'readAloudVoice'
  | 'macSettings'
  | 'eraseData';

export type SettingsCard = {
  readonly name: string;
  readonly page: SettingsPageId;
  readonly place?: SettingsCardPlace;
  draw(context: SettingsCardContext): ReactNode;
};

/** The cards of one place of a page (its foot when `place` is left out), drawn; null when none. */
export function drawCards(
  cards: readonly SettingsCard[],
  page: SettingsPageId,
  place: SettingsCardPlace | undefined,
  context: SettingsCardContext,
): ReactNode {
  const drawn = cards
    .filter((card) => card.page === page && card.place === place)
    .map((card) => createElement(Fragment, { key: card.name }, card.draw(context)));
  return drawn.length > 0 ? drawn : null;
}

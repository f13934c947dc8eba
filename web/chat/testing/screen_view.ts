// A ready chat screen's view with nothing in it, and what its composer is told, for the screen's
// tests to change.
import { ChatRailController } from '../chat_rail_controller';
import type { ChatStores } from '../chat_store';
import { emptyConversation, type ScreenView } from '../screen_view';

export const COMPOSER_FACTS = {
  directAvailable: true,
  effortReady: false,
  thoroughAvailable: false,
  automaticDetection: true,
  ownModel: true,
  model: 'orvane_default',
  models: [],
};

export function readyView(patch: Partial<ScreenView> = {}): ScreenView {
  return {
    ...emptyConversation('protected'),
    ready: true,
    notice: undefined,
    chats: [],
    shelves: { projects: false, pictures: false },
    projects: [],
    members: {},
    pictures: [],
    conversationId: 'c1',
    dialog: undefined,
    answer: { effort: 'auto', level: 'natural_off' },
    kloakWebSearch: false,
    model: 'orvane_default',
    ...patch,
  };
}

// A rail unit for a stand-in controller: only its collapsed state is asked, kept in `storage`.
export const railOver = (storage: Storage): ChatRailController => {
  const unused = undefined as never;
  return new ChatRailController({ stores: {} as ChatStores, storage }, unused, unused, unused);
};

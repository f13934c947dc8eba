// A ready chat screen's view with nothing in it, and what its composer is told, for the screen's
// tests to change.
import type { ScreenView } from '../screen_view';

export const COMPOSER_FACTS = {
  directAvailable: true,
  effortReady: false,
  thoroughAvailable: false,
  automaticDetection: true,
  ownModel: true,
};

export function readyView(patch: Partial<ScreenView> = {}): ScreenView {
  return {
    ready: true,
    mode: 'protected',
    messages: [],
    references: {},
    busy: false,
    progress: undefined,
    pictureWait: undefined,
    announcement: undefined,
    streaming: undefined,
    errorLine: undefined,
    notice: undefined,
    chatNotice: undefined,
    chats: [],
    shelves: { projects: false, pictures: false },
    projects: [],
    members: {},
    pictures: [],
    projectId: undefined,
    openId: undefined,
    conversationId: 'c1',
    kept: false,
    title: undefined,
    chatKind: 'chat',
    favourite: false,
    contextClipped: false,
    images: {},
    revealed: false,
    dialog: undefined,
    answer: { effort: 'auto', level: 'natural_off' },
    kloakWebSearch: false,
    ...patch,
  };
}

// One open state of the main chat screen, built by the root: its controller over the
// application's stores and the features' contributions, the screen's own ports (files,
// documents, dictation, speech, the answers' pictures), the Kloak nudge, and the rows and menus
// that open the features' sheets. One per open state, so a log off and a new sign-in start afresh.
import { signOutSession } from '../account/session_gate';
import type { RailProfileActions } from '../chat/ChatRail';
import { ChatScreenController } from '../chat/chat_screen_state';
import type { ChatStores, ChatSyncLink } from '../chat/chat_store';
import type { PictureStore } from '../chat/picture_store';
import type { ChatPorts, DictationPort, SpeechPort } from '../chat/ports';
import type { ProjectStore } from '../chat/projects';
import type { ReplyPictures } from '../chat/RichReply';
import { pageEnv } from '../chat/screen_env';
import { nativeApp, onNativeEvent } from '../shell/bridge';
import { buildId } from '../shell/build_info';
import { apiBase, isDesktopBuild } from '../shell/config';
import { openLink } from '../shell/open_link';
import type { PageStores } from '../store/browser_stores';
import { eraseAllData, eraseEverything } from '../store/erase';
import type { PageSync } from '../sync/page_sync_handle';
import { LOG_OFF_SHEET } from '../ui/account_feature';
import type { Feature, ScreenHandle } from '../ui/feature';
import { nudgeState } from '../ui/nudge';
import { replayWelcome, tutorialDone } from '../ui/onboarding';
import { PRIVACY_SHEETS } from '../ui/privacy_feature';
import type { SettingsLinks } from '../ui/SettingsSheet';
import type { SheetHost } from '../ui/sheet_host';
import { pageDictation, pageSpeech } from '../voice/index';
import type { ChatWiring } from './chat_ports';
import type { FeatureParts } from './features';
import { replyPictures } from './picture_ports';

/** The root's units an open chat screen is built from. */
export type ChatScreenUnits = {
  stores: PageStores;
  chats: ChatStores & { synced: ChatSyncLink };
  projects: ProjectStore;
  pictures: PictureStore;
  sync: PageSync;
  chat: ChatWiring;
  local: Storage;
  features: readonly Feature[];
  parts: FeatureParts;
  sheets: SheetHost;
  screen: ScreenHandle & { set(controller: ChatScreenController | undefined): void };
};

export type OpenChatScreen = {
  controller: ChatScreenController;
  ports: ChatPorts;
  pictures: ReplyPictures;
  dictation: DictationPort;
  speech: SpeechPort;
  nudge: ReturnType<typeof nudgeState>;
  /** The settings rows that leave the sheet, and the rail's profile menu beyond "Settings". */
  links: SettingsLinks;
  profile: Omit<RailProfileActions, 'settings'>;
  /** Mounting: the features' runs while the screen is open; the stop closes their sheets too. */
  attach(): () => void;
};

export function openChatScreen(units: ChatScreenUnits, end: { onLoggedOff: () => void }): OpenChatScreen {
  const { chat, sheets, local } = units;
  const nudge = nudgeState(local);
  const ports = chat.chatPorts();
  const controller = new ChatScreenController({
    firstRun: !tutorialDone(local),
    // Starting a Direct Chat counts toward the nudge; leaving Kloak Chat counts as using it.
    onNewConversation: (mode, left) => {
      if (mode === 'open_research') nudge.startingDirectChat(left.mode, left.messages);
    },
    apiBase: apiBase(),
    fetch: (url, init) => globalThis.fetch(url, init),
    stores: units.chats,
    projects: units.projects,
    pictures: units.pictures,
    storage: local,
    env: pageEnv(),
    ports,
    contributions: units.parts.contributions,
    sendHooks: chat.sendHooks,
    scrubber: chat.sharedScrubber,
    prepareNameFinder: chat.prepareNameFinder,
    onReceipt: chat.recordReceipt,
    buildId,
    // In the app the host says whether the mail program opened; the site leaves it to the browser.
    openUrl: isDesktopBuild ? (url) => void openLink(url) : (url) => globalThis.location.assign(url),
    sessionEnd: {
      leaveSync: () => units.sync.leaveForLogOff(),
      eraseForLogOff: () => eraseAllData(units.stores),
      eraseEverything: () => eraseEverything(units.stores),
      signOut: signOutSession,
      reload: () => globalThis.location.reload(),
      onLoggedOff: end.onLoggedOff,
    },
  });
  // Every chat screen begins the model's load as soon as the page is idle, whichever chat it
  // opens in: a send in Kloak Chat right after the screen is up (or after a switch to it) would
  // otherwise wait for all of it. The sign-in screen never loads it.
  chat.prepareNameFinder();
  const contactSupport = () => controller.conversation.reportProblem('contact', undefined);
  const howPrivacy = () => sheets.show(PRIVACY_SHEETS.howPrivacy);
  return {
    controller,
    ports,
    pictures: replyPictures(units.pictures, () => controller.conversation.reportProblem('picture', undefined)),
    dictation: pageDictation({
      dictationStart: nativeApp.dictationStart,
      dictationStop: nativeApp.dictationStop,
      onNativeEvent,
    }),
    speech: pageSpeech(() => local),
    nudge,
    links: {
      contactSupport,
      replayWelcome: () => replayWelcome(local),
      privacyReport: () => sheets.show(PRIVACY_SHEETS.month),
      howPrivacy,
    },
    profile: { howPrivacy, contactSupport, logOff: () => sheets.show(LOG_OFF_SHEET) },
    attach() {
      units.screen.set(controller);
      const stops = units.features.flatMap((feature) => (feature.onScreen ? [feature.onScreen(controller)] : []));
      return () => {
        for (const stop of stops) stop();
        sheets.closeAll();
        if (units.screen.current() === controller) units.screen.set(undefined);
      };
    },
  };
}

/** The open screen's controller as the features' cards and sheets reach it. */
export function createScreenHandle(): ChatScreenUnits['screen'] {
  let current: ChatScreenController | undefined;
  return {
    current: () => current,
    set: (controller) => {
      current = controller;
    },
  };
}

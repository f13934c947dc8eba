import { useCallback, useEffect, useState } from 'react';
import { signOutSession } from '../account/session_gate';
import { SignInScreen } from '../account/SignInScreen';
import { ChatScreen } from '../chat/ChatScreen';
import { ChatScreenController } from '../chat/chat_screen_state';
import { pageEnv } from '../chat/screen_env';
import { attachSyncToChatScreen, SyncCard, SyncLockedRow, SyncSettingsNotices } from '../sync/index';
import { AccountCard } from '../account/AccountCard';
import { LogOffDialog } from '../account/LogOffDialog';
import { EraseDataCard } from '../ui/EraseDataCard';
import { MacSettingsSection } from '../ui/MacSettingsSection';
import { replayWelcome, tutorialDone } from '../ui/onboarding';
import { FirstRun, KloakNudgeHost } from '../ui/ChatGuidance';
import { nudgeState } from '../ui/nudge';
import type { SettingsCards } from '../ui/SettingsSheet';
import { eraseAllData, eraseEverything } from '../store/erase';
import { BrandMark } from '../widgets/BrandMark';
import { buildId } from '../shell/build_info';
import type { Application } from './application';
import { automaticDetectionPref, setAutomaticDetectionPref } from '../kloak/index';
import { ChatPrivacyReportSheet } from '../ui/ChatPrivacyReportSheet';
import { MonthlyPrivacyReport } from '../ui/MonthlyPrivacyReport';
import { PrivacyReportExplainer } from '../ui/PrivacyReportExplainer';
import { ProtectedTermsCard } from '../ui/ProtectedTermsCard';
import { TutorialModal } from '../ui/TutorialModal';
import { ImportPanel } from '../documents/ImportPanel';
import { storeImportDeps } from '../documents/import_client';
import { ReviewHost } from '../ui/ReviewHost';
import { apiBase, isDesktopBuild } from '../shell/config';
import { openLink } from '../shell/open_link';
import { LinkFailureHost } from './LinkFailureHost';
import { replyPictures } from './picture_ports';
import { chatContributions } from './contributions';
import { ChatErrorBoundary } from './ChatErrorBoundary';
import { SettingsSheet } from '../ui/SettingsSheet';
import { resolveStartState, type StartState } from '../shell/start_state';
import { MustUpdateScreen } from '../updates/MustUpdateScreen';
import { UpdateBanner } from '../updates/UpdateBanner';
import { ReadyUpdateRow } from '../updates/ReadyUpdateRow';
import { DisclaimerGate, isDisclaimerAccepted } from '../ui/DisclaimerGate';
import { KeychainScreen, LockScreen } from '../ui/LockScreen';
import { UpdatedTermsGate } from '../ui/UpdatedTermsGate';
import { pageDictation, pageSpeech, ReadAloudVoiceCard, WritingSamplesPanel } from '../voice/index';
import { naturalWritingPreference } from '../store/preferences';
import { nativeApp, onNativeEvent } from '../shell/bridge';

// The main chat screen with the application's own units; one controller per open state, so a
// remount under StrictMode does not start it twice.
function OpenChat({
  app,
  onLoggedOff,
  gatesCleared,
}: {
  app: Application;
  onLoggedOff: () => void;
  gatesCleared: boolean;
}) {
  const { chat, sync } = app;
  const [ports] = useState(() => chat.chatPorts());
  // The report explainer over the screen, which the chat's privacy report opens too.
  const [explaining, setExplaining] = useState(false);
  const [contributions] = useState(() =>
    chatContributions(ports, app.pictures, (tally, onClose) => (
      <ChatPrivacyReportSheet
        tally={tally}
        startedDay={app.privacyReport.peek()?.startedDay}
        onExplain={() => setExplaining(true)}
        onClose={onClose}
      />
    )),
  );
  const [nudge] = useState(() => nudgeState(globalThis.localStorage));
  const [syncNotices] = useState(() => ({
    storage: globalThis.localStorage,
    accept: (kind: 'suggestDirect' | 'suggestWebSearch') => sync.get().acceptSyncSuggestion(kind),
  }));
  const [controller] = useState(() => {
    const stores = app.chats;
    return new ChatScreenController({
      firstRun: !tutorialDone(globalThis.localStorage),
      // Starting a Direct Chat counts toward the nudge; leaving Kloak Chat counts as using it.
      onNewConversation: (mode, left) => {
        if (mode === 'open_research') nudge.startingDirectChat(left.mode, left.messages);
      },
      apiBase: apiBase(),
      fetch: (url, init) => globalThis.fetch(url, init),
      stores,
      projects: app.projects,
      pictures: app.pictures,
      storage: globalThis.localStorage,
      env: pageEnv(),
      ports,
      contributions,
      sendHooks: chat.sendHooks,
      scrubber: chat.sharedScrubber,
      prepareNameFinder: chat.prepareNameFinder,
      onReceipt: chat.recordReceipt,
      buildId,
      // In the app the host says whether the mail program opened; the site leaves it to the browser.
      openUrl: isDesktopBuild ? (url) => void openLink(url) : (url) => globalThis.location.assign(url),
      sessionEnd: {
        leaveSync: () => sync.leaveForLogOff(),
        eraseForLogOff: () => eraseAllData(app.stores),
        eraseEverything: () => eraseEverything(app.stores),
        signOut: signOutSession,
        reload: () => globalThis.location.reload(),
        onLoggedOff,
      },
    });
  });
  const [dictation] = useState(() =>
    pageDictation({ dictationStart: nativeApp.dictationStart, dictationStop: nativeApp.dictationStop, onNativeEvent }),
  );
  const [speech] = useState(() => pageSpeech());
  const [importDeps] = useState(() => storeImportDeps(app.chats, app.projects));
  const [pictures] = useState(() =>
    replyPictures(app.pictures, () => controller.conversation.reportProblem('picture', undefined)),
  );
  const [loggingOff, setLoggingOff] = useState(false);
  // The report screens over the chat: the monthly one from settings, the explainer from either
  // report, and the privacy explainer ("How privacy works") in replay mode.
  const [overlay, setOverlay] = useState<'month' | 'howPrivacy' | undefined>(undefined);
  // Sync starts with the chat screen: config, unlock, long poll and the pull every minute.
  useEffect(
    () =>
      attachSyncToChatScreen({
        sync: sync.get(),
        refreshList: () => void controller.rail.refreshList().catch(() => undefined),
        onChatsChanged: (ids) => void controller.conversation.closeIfDeletedElsewhere(ids),
      }),
    [controller, sync],
  );
  const cards: SettingsCards = {
    account: ({ closeSheet }) => (
      <AccountCard
        onLogOff={() => {
          closeSheet();
          setLoggingOff(true);
        }}
      />
    ),
    protectedTerms: () => <ProtectedTermsCard terms={chat.protectedTerms} detection={detectionSetting} />,
    deviceSync: () => <SyncCard sync={sync.get()} />,
    macSettings: () => <MacSettingsSection readyUpdate={<ReadyUpdateRow />} />,
    writingSamples: () => (
      <WritingSamplesPanel
        stores={app.stores}
        natural={naturalWritingPreference.read(globalThis.localStorage) === 'natural_plain'}
      />
    ),
    readAloudVoice: () => <ReadAloudVoiceCard changes={app.settingChanges} />,
    eraseData: () => <EraseDataCard onErase={() => controller.sessionEnd.endSession('erase')} />,
    importPanel: ({ closeSheet }) => (
      <ImportPanel
        deps={importDeps}
        kloak={chat.importKloakConfig()}
        storage={pageStorageFacts}
        onImported={() => void controller.rail.reloadList()}
        onOpenChats={closeSheet}
      />
    ),
  };
  return (
    <>
      <ChatScreen
        controller={controller}
        pictures={pictures}
        files={ports.files}
        railTop={<SyncLockedRow sync={sync.get()} />}
        dockTop={<SyncSettingsNotices port={syncNotices} />}
        profile={{
          howPrivacy: () => setOverlay('howPrivacy'),
          contactSupport: () => controller.conversation.reportProblem('contact', undefined),
          logOff: () => setLoggingOff(true),
        }}
        guidance={(facts) => (
          <KloakNudgeHost
            facts={facts}
            nudge={nudge}
            gatesCleared={gatesCleared}
            onboardingDone={tutorialDone(globalThis.localStorage) && overlay !== 'howPrivacy'}
            appOverlayOpen={loggingOff || overlay !== undefined || explaining}
          />
        )}
        dictation={dictation}
        speech={speech}
        contributions={contributions}
        documents={ports.documents}
        renderSettings={(page, onClose) => (
          <SettingsSheet
            page={page}
            onClose={onClose}
            cards={cards}
            changes={app.settingChanges}
            links={{
              contactSupport: () => controller.conversation.reportProblem('contact', undefined),
              replayWelcome: () => replayWelcome(globalThis.localStorage),
              privacyReport: () => setOverlay('month'),
              howPrivacy: () => setOverlay('howPrivacy'),
              reminders: () => app.reminders.openList(),
            }}
            returnFocus={() => document.querySelector<HTMLElement>('.rail-profile')}
          />
        )}
      />
      <FirstRun controller={controller} storage={globalThis.localStorage} nudge={nudge} gatesCleared={gatesCleared} />
      {loggingOff && (
        <LogOffDialog
          onCancel={() => setLoggingOff(false)}
          onLogOff={() => controller.sessionEnd.endSession('log-off')}
        />
      )}
      <ReviewHost session={chat.reviewSession} />
      {overlay === 'month' && (
        <MonthlyPrivacyReport
          source={app.privacyReport}
          onExplain={() => setExplaining(true)}
          onClose={() => setOverlay(undefined)}
        />
      )}
      {overlay === 'howPrivacy' && <TutorialModal replay onDone={() => setOverlay(undefined)} />}
      {explaining && <PrivacyReportExplainer onClose={() => setExplaining(false)} />}
    </>
  );
}

const detectionSetting = {
  read: () => automaticDetectionPref(),
  store: (on: boolean) => setAutomaticDetectionPref(on),
};

// The page's storage manager for the import's space check and persistence request.
const pageStorageFacts = {
  estimate: async () => (await globalThis.navigator?.storage?.estimate?.()) ?? {},
  persist: async () => (await globalThis.navigator?.storage?.persist?.()) ?? false,
};

const pageFetch = (url: string, init: RequestInit) => globalThis.fetch(url, init);

// The storage the gates read; a page without localStorage keeps their values for the page only.
function gateStorage(): Pick<Storage, 'getItem' | 'setItem'> {
  try {
    if (globalThis.localStorage) return globalThis.localStorage;
  } catch {
    // Storage refused: fall through to the page's memory.
  }
  const memory = new Map<string, string>();
  return { getItem: (key) => memory.get(key) ?? null, setItem: (key, value) => void memory.set(key, value) };
}

/**
 * The open state: the terms gate, the application (inert until both gates clear), the
 * disclaimer. The application is told when the gates have cleared.
 */
function OpenState({ children }: { children: (gatesCleared: boolean) => React.ReactNode }) {
  const [storage] = useState(gateStorage);
  const [accepted, setAccepted] = useState(() => isDisclaimerAccepted(storage));
  const [ready, setReady] = useState(false);
  const inert = !accepted || !ready;
  return (
    <>
      <UpdatedTermsGate base={apiBase()} enabled={accepted} onReady={setReady} fetch={pageFetch} storage={storage} />
      <div
        className={`app-host${inert ? ' app-inert' : ''}`}
        data-start-state="open"
        inert={inert}
        aria-hidden={inert || undefined}
      >
        {children(!inert)}
      </div>
      {accepted ? null : (
        <DisclaimerGate base={apiBase()} fetch={pageFetch} storage={storage} onAccepted={() => setAccepted(true)} />
      )}
    </>
  );
}

export function AppHost({ application }: { application: Application }) {
  const [state, setState] = useState<StartState>('loading');

  const resolve = useCallback(() => {
    let current = true;
    resolveStartState().then((next) => {
      if (current) setState(next);
    });
    return () => {
      current = false;
    };
  }, []);

  const { signedOut } = application;
  useEffect(() => {
    const cancel = resolve();
    // Any service request that finds the device signed out returns here to the sign-in screen.
    const unsubscribe = signedOut.subscribe(() => setState('login'));
    return () => {
      cancel();
      unsubscribe();
    };
  }, [resolve, signedOut]);

  return (
    <>
      <StartScreen application={application} state={state} setState={setState} resolve={resolve} />
      {isDesktopBuild ? <LinkFailureHost /> : null}
    </>
  );
}

function StartScreen({
  application,
  state,
  setState,
  resolve,
}: {
  application: Application;
  state: StartState;
  setState: (state: StartState) => void;
  resolve: () => void;
}) {
  switch (state) {
    case 'update':
      return <MustUpdateScreen />;
    case 'locked':
      return <LockScreen onUnlocked={() => setState('open')} />;
    case 'keychain':
      return <KeychainScreen onReady={() => setState('open')} />;
    case 'login':
      return <SignInScreen onSignedIn={() => void resolve()} />;
    case 'loading':
      return (
        <div className="login-screen" data-start-state="loading">
          <BrandMark size="login" />
        </div>
      );
    case 'open':
      return (
        <>
          <UpdateBanner />
          <OpenState>
            {(gatesCleared) => (
              <ChatErrorBoundary>
                <OpenChat app={application} onLoggedOff={() => setState('login')} gatesCleared={gatesCleared} />
              </ChatErrorBoundary>
            )}
          </OpenState>
        </>
      );
  }
}

import { startTransition, useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { SignInScreen } from '../account/SignInScreen';
import { ChatScreen } from '../chat/ChatScreen';
import { tutorialDone } from '../ui/onboarding';
import { FirstRun, KloakNudgeHost } from '../ui/ChatGuidance';
import { BrandMark } from '../widgets/BrandMark';
import type { Application } from './application';
import { ReviewHost } from '../ui/ReviewHost';
import { ContributedSheets } from '../ui/ContributedSheets';
import { PRIVACY_SHEETS } from '../ui/privacy_feature';
import { apiBase, isDesktopBuild } from '../shell/config';
import { LinkFailureHost } from './LinkFailureHost';
import { ChatErrorBoundary } from './ChatErrorBoundary';
import { SettingsSheet } from '../ui/SettingsSheet';
import { resolveStartState, type StartState } from '../shell/start_state';
import { MustUpdateScreen } from '../updates/MustUpdateScreen';
import { UpdateBanner } from '../updates/UpdateBanner';
import { DisclaimerGate, isDisclaimerAccepted } from '../ui/DisclaimerGate';
import { KeychainScreen, LockScreen } from '../ui/LockScreen';
import { UpdatedTermsGate } from '../ui/UpdatedTermsGate';

// The main chat screen of one open state, as the root builds it (once per state, so a remount
// under StrictMode does not build it twice), with the features' settings cards and sheets drawn
// in their places.
function OpenChat({
  app,
  onLoggedOff,
  gatesCleared,
}: {
  app: Application;
  onLoggedOff: () => void;
  gatesCleared: boolean;
}) {
  const [screen] = useState(() => app.openChatScreen({ onLoggedOff }));
  useEffect(() => screen.attach(), [screen]);
  const { controller, nudge } = screen;
  const open = useSyncExternalStore(app.sheets.subscribe, app.sheets.snapshot);
  return (
    <>
      <ChatScreen
        controller={controller}
        pictures={screen.pictures}
        files={screen.ports.files}
        profile={screen.profile}
        guidance={(facts) => (
          <KloakNudgeHost
            facts={facts}
            nudge={nudge}
            gatesCleared={gatesCleared}
            onboardingDone={tutorialDone(app.local) && !open.includes(PRIVACY_SHEETS.howPrivacy)}
            appOverlayOpen={open.length > 0}
          />
        )}
        dictation={screen.dictation}
        speech={screen.speech}
        contributions={app.parts.contributions}
        documents={screen.ports.documents}
        renderSettings={(page, onClose) => (
          <SettingsSheet
            page={page}
            onClose={onClose}
            cards={app.parts.settingsCards}
            changes={app.settingChanges}
            links={screen.links}
            storage={app.local}
            returnFocus={() => document.querySelector<HTMLElement>('.rail-profile')}
          />
        )}
      />
      <FirstRun controller={controller} storage={app.local} nudge={nudge} gatesCleared={gatesCleared} />
      <ReviewHost session={app.chat.reviewSession} />
      <ContributedSheets host={app.sheets} sheets={app.parts.sheets} />
    </>
  );
}

const pageFetch = (url: string, init: RequestInit) => globalThis.fetch(url, init);

/**
 * The open state: the terms gate, the application (inert until both gates clear), the
 * disclaimer. The application is told when the gates have cleared.
 */
function OpenState({
  storage,
  children,
}: {
  storage: Pick<Storage, 'getItem' | 'setItem'>;
  children: (gatesCleared: boolean) => React.ReactNode;
}) {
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

  const { onSignedIn, onSignInNeeded } = application;
  const resolve = useCallback(() => {
    let current = true;
    resolveStartState(onSignedIn).then((next) => {
      if (next === 'login') onSignInNeeded();
      // A transition: React draws the next screen (the chat screen above all, whose first
      // drawing is long) in short slices, so the window keeps answering meanwhile.
      if (current) startTransition(() => setState(next));
    });
    return () => {
      current = false;
    };
  }, [onSignedIn, onSignInNeeded]);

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
      return <LockScreen vault={application.vaultUnlock} onUnlocked={() => setState('open')} />;
    case 'keychain':
      return <KeychainScreen vault={application.vaultUnlock} onReady={() => setState('open')} />;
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
          <UpdateBanner updates={application.updates} />
          <OpenState storage={application.local}>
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

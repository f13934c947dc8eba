import { useCallback, useEffect, useState } from 'react';
import { SignInScreen } from '../account/SignInScreen';
import { ChatScreen } from '../chat/ChatScreen';
import { chatStores } from '../chat/chat_store';
import { ChatScreenController } from '../chat/chat_screen_state';
import { pictureStore } from '../chat/picture_store';
import { projectStore } from '../chat/projects';
import { pageEnv } from '../chat/screen_env';
import { attachSyncToChatScreen } from '../sync/index';
import { BrandMark } from './BrandMark';
import { buildId } from './build_info';
import { appChatPorts, reviewSession, sendHooks } from './chat_ports';
import { ReviewHost } from '../ui/ReviewHost';
import { apiBase } from './config';
import { replyPictures } from './picture_ports';
import { ChatErrorBoundary } from './ChatErrorBoundary';
import { setSignedOutHandler } from './signed_in';
import { KeychainNotice, LockedNotice } from './StartNotices';
import { SettingsSheet } from '../ui/SettingsSheet';
import { resolveStartState, type StartState } from './start_state';
import { MustUpdateScreen } from '../updates/MustUpdateScreen';
import { UpdateBanner } from '../updates/UpdateBanner';

// The main chat screen with the application's own units; one controller per open state, so a
// remount under StrictMode does not start it twice.
function OpenChat() {
  const [ports] = useState(() => appChatPorts());
  const [controller] = useState(() => {
    const stores = chatStores();
    return new ChatScreenController({
      apiBase: apiBase(),
      fetch: (url, init) => globalThis.fetch(url, init),
      stores,
      projects: projectStore(),
      pictures: pictureStore(stores.seal),
      storage: globalThis.localStorage,
      env: pageEnv(),
      ports,
      sendHooks,
      buildId,
      openUrl: (url) => globalThis.location.assign(url),
    });
  });
  const [pictures] = useState(() => replyPictures(() => controller.reportProblem('picture', undefined)));
  // Sync starts with the chat screen: config, unlock, long poll and the pull every minute.
  useEffect(() => attachSyncToChatScreen(), []);
  return (
    <>
      <ChatScreen
        controller={controller}
        pictures={pictures}
        files={ports.files}
        renderSettings={(page, onClose) => (
          <SettingsSheet
            page={page}
            onClose={onClose}
            links={{ contactSupport: () => controller.reportProblem('contact', undefined) }}
            returnFocus={() => document.querySelector<HTMLElement>('.rail-profile')}
          />
        )}
      />
      <ReviewHost session={reviewSession} />
    </>
  );
}

export function AppHost() {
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

  useEffect(() => {
    const cancel = resolve();
    // Any service request that finds the device signed out returns here to the sign-in screen.
    setSignedOutHandler(() => setState('login'));
    return () => {
      cancel();
      setSignedOutHandler(null);
    };
  }, [resolve]);

  switch (state) {
    case 'update':
      return <MustUpdateScreen />;
    case 'locked':
      return <LockedNotice onUnlocked={() => setState('open')} />;
    case 'keychain':
      return <KeychainNotice onReady={() => setState('open')} />;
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
        <div className="app-host" data-start-state="open">
          <UpdateBanner />
          <ChatErrorBoundary>
            <OpenChat />
          </ChatErrorBoundary>
        </div>
      );
  }
}

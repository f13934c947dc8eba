import { useCallback, useEffect, useState } from 'react';
import { SignInScreen } from '../account/SignInScreen';
import { ChatScreen } from '../chat/ChatScreen';
import { chatStores } from '../chat/chat_store';
import { ChatScreenController } from '../chat/chat_screen_state';
import { pageEnv } from '../chat/screen_env';
import { attachSyncToChatScreen } from '../sync/index';
import { BrandMark } from './BrandMark';
import { buildId } from './build_info';
import { appChatPorts } from './chat_ports';
import { apiBase } from './config';
import { ChatErrorBoundary } from './ChatErrorBoundary';
import { setSignedOutHandler } from './signed_in';
import { KeychainNotice, LockedNotice, MustUpdateNotice } from './StartNotices';
import { resolveStartState, type StartState } from './start_state';

// The main chat screen with the application's own units; one controller per open state, so a
// remount under StrictMode does not start it twice.
function OpenChat() {
  const [controller] = useState(
    () =>
      new ChatScreenController({
        apiBase: apiBase(),
        fetch: (url, init) => globalThis.fetch(url, init),
        stores: chatStores(),
        storage: globalThis.localStorage,
        env: pageEnv(),
        ports: appChatPorts(),
        buildId,
        openUrl: (url) => globalThis.location.assign(url),
      }),
  );
  // Sync starts with the chat screen: config, unlock, long poll and the pull every minute.
  useEffect(() => attachSyncToChatScreen(), []);
  return <ChatScreen controller={controller} />;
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
      return <MustUpdateNotice />;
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
          <ChatErrorBoundary>
            <OpenChat />
          </ChatErrorBoundary>
        </div>
      );
  }
}

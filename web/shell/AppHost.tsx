import { useCallback, useEffect, useState } from 'react';
import { SignInScreen } from '../account/SignInScreen';
import { BrandMark } from './BrandMark';
import { ChatErrorBoundary } from './ChatErrorBoundary';
import { setSignedOutHandler } from './signed_in';
import { KeychainNotice, LockedNotice, MustUpdateNotice } from './StartNotices';
import { resolveStartState, type StartState } from './start_state';

/** Stands in for the main chat screen in the open state. */
function OpenPlaceholder() {
  return (
    <main className="chat-screen-placeholder">
      <BrandMark size="login" />
    </main>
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
            <OpenPlaceholder />
          </ChatErrorBoundary>
        </div>
      );
  }
}

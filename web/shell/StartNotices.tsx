// Interim screens for the locked and Keychain start states, with their texts; the full lock
// and Keychain screens take their place.
import { useState, type ReactNode } from 'react';
import { macTexts } from '../i18n';
import { nativeVault, rejectionText } from './bridge';
import { NATIVE_ERRORS } from './native_errors';
import { BrandMark } from './BrandMark';

function NoticeCard(props: { state: string; extraClass: string; title: string; body: string; children?: ReactNode }) {
  return (
    <div className="login-screen" data-start-state={props.state}>
      <div className={`login-card mac-card ${props.extraClass}`}>
        <BrandMark size="login" />
        <h1 className="mac-title">{props.title}</h1>
        <p className="set-hint">{props.body}</p>
        {props.children}
      </div>
    </div>
  );
}

/** Unlocks only when asked (no prompt at mount); the lock screen adds the rest. */
export function LockedNotice({ onUnlocked }: { onUnlocked: () => void }) {
  const texts = macTexts();
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');
  const unlock = async () => {
    setBusy(true);
    setMessage('');
    try {
      await nativeVault.unlock(texts.unlockReason);
      onUnlocked();
    } catch (err) {
      const failure = rejectionText(err);
      if (failure === NATIVE_ERRORS.keychainUnavailable) setMessage(texts.keychainBody);
      else if (failure !== NATIVE_ERRORS.cancelled) setMessage(texts.unlockFailed);
    } finally {
      setBusy(false);
    }
  };
  return (
    <NoticeCard state="locked" extraClass="mac-lock" title={texts.lockedTitle} body={texts.lockedBody}>
      {message ? (
        <p className="error" role="alert">
          {message}
        </p>
      ) : null}
      <button type="button" className="send login-submit" disabled={busy} onClick={unlock}>
        {texts.unlock}
      </button>
    </NoticeCard>
  );
}

export function KeychainNotice({ onReady }: { onReady: () => void }) {
  const texts = macTexts();
  const [busy, setBusy] = useState(false);
  const retry = async () => {
    setBusy(true);
    try {
      await nativeVault.unlock(texts.unlockReason);
      onReady();
    } catch {
      // The screen stays as it is; the user may try again.
    } finally {
      setBusy(false);
    }
  };
  return (
    <NoticeCard state="keychain" extraClass="mac-lock" title={texts.keychainTitle} body={texts.keychainBody}>
      <button type="button" className="send login-submit" disabled={busy} onClick={retry}>
        {texts.tryAgain}
      </button>
    </NoticeCard>
  );
}

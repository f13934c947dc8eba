import { useState } from 'react';
import { macTexts } from '../i18n';
import { nativeSession, rejectionText } from '../shell/bridge';
import { BrandMark } from '../widgets/BrandMark';
import { siteBase } from '../shell/config';
import { signInMessage } from './sign_in_messages';

function siteHost(): string {
  try {
    return new URL(siteBase()).host;
  } catch {
    return siteBase();
  }
}

export function SignInScreen({ onSignedIn }: { onSignedIn: () => void }) {
  const texts = macTexts();
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');

  const signIn = async () => {
    setBusy(true);
    setMessage('');
    try {
      await nativeSession.signIn();
      onSignedIn();
    } catch (err) {
      setMessage(signInMessage(rejectionText(err), texts));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="login-screen" data-start-state="login">
      <div className="login-card mac-card">
        <BrandMark size="login" />
        <h1 className="mac-title">{texts.signInTitle}</h1>
        <p className="set-hint">{texts.signInBody}</p>
        {message ? (
          <p className="error" role="alert">
            {message}
          </p>
        ) : null}
        <button type="button" className="send login-submit" disabled={busy} onClick={signIn}>
          {busy ? texts.signInWaiting(siteHost()) : texts.signInButton}
        </button>
      </div>
    </div>
  );
}

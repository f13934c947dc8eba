// The start screens of a locked vault and of an unreachable keyring.
import { useCallback, useEffect, useRef, useState } from 'react';
import { macTexts } from '../i18n/index';
import { NoticeCard } from '../widgets/StartNotices';
import type { VaultUnlock } from './vault_unlock';

export function LockScreen({ vault, onUnlocked }: { vault: VaultUnlock; onUnlocked: () => void }) {
  const texts = macTexts();
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');
  const mounted = useRef(false);

  // `pressed`: the user's own try. The check at mount can be refused before any prompt shows
  // (no authentication agent), and that is no failed try of theirs to tell them about.
  const attempt = useCallback(
    async (pressed: boolean) => {
      setBusy(true);
      setMessage('');
      const outcome = await vault.tryUnlock(texts.unlockReason);
      if (!mounted.current) return;
      setBusy(false);
      if (outcome === 'unlocked') onUnlocked();
      else if (outcome === 'keychain') setMessage(texts.keychainBody);
      else if (outcome === 'failed' && pressed) setMessage(texts.unlockFailed);
    },
    [texts, onUnlocked, vault],
  );

  // The system prompt shows without a click; a second mount shares the running unlock.
  useEffect(() => {
    mounted.current = true;
    void attempt(false);
    return () => {
      mounted.current = false;
    };
    // Once per mount: a new callback from the parent must not ask the system again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <NoticeCard state="locked" extraClass="mac-lock" title={texts.lockedTitle} body={texts.lockedBody}>
      {message ? (
        <p className="error" role="alert">
          {message}
        </p>
      ) : null}
      <button type="button" className="send login-submit" disabled={busy} onClick={() => void attempt(true)}>
        {texts.unlock}
      </button>
    </NoticeCard>
  );
}

export function KeychainScreen({ vault, onReady }: { vault: VaultUnlock; onReady: () => void }) {
  const texts = macTexts();
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const retry = async () => {
    setBusy(true);
    const outcome = await vault.tryUnlock(texts.unlockReason);
    if (!mounted.current) return;
    setBusy(false);
    // Any failure leaves the screen as it is; the user may try again.
    if (outcome === 'unlocked') onReady();
  };
  return (
    <NoticeCard state="keychain" extraClass="mac-lock" title={texts.keychainTitle} body={texts.keychainBody}>
      <button type="button" className="send login-submit" disabled={busy} onClick={() => void retry()}>
        {texts.tryAgain}
      </button>
    </NoticeCard>
  );
}

// The banner above the open application while a downloaded update waits, and the answer to
// the menu's "Check for Updates…" when it found nothing or failed.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { macTexts, translate } from '../i18n';
import { onNativeEvent } from '../shell';
import { putOffUpdate, putOffVersion } from './put_off';
import type { ReadyUpdates } from './ready_update';
import { useReadyUpdate, useUpdateInstaller } from './update_hooks';

type CheckAnswer = '' | 'none' | 'error';

// The banner's height, for a gate drawn below it to leave room (app.css).
function useGivenHeight(box: RefObject<HTMLElement | null>, shown: boolean) {
  useLayoutEffect(() => {
    const node = box.current;
    const root = globalThis.document?.documentElement;
    if (!shown || !node || !root) return undefined;
    const give = () => root.style.setProperty('--update-banner-height', `${node.offsetHeight}px`);
    give();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(give) : undefined;
    observer?.observe(node);
    return () => {
      observer?.disconnect();
      root.style.removeProperty('--update-banner-height');
    };
  }, [box, shown]);
}

// The menu's check answers here: a ready update shows the banner, even one put off, since the
// user asked; nothing new or a failure shows its own line until closed.
function useMenuCheckAnswer(showPutOff: () => void) {
  const [answer, setAnswer] = useState<CheckAnswer>('');
  useEffect(
    () =>
      onNativeEvent((message) => {
        if (message.type !== 'update-checked') return;
        const state = message.result.state;
        if (state === 'ready') showPutOff();
        setAnswer(state === 'ready' ? '' : state === 'none' ? 'none' : 'error');
      }),
    [showPutOff],
  );
  return { answer, close: () => setAnswer('') };
}

export function UpdateBanner({ updates }: { updates: ReadyUpdates }) {
  const update = useReadyUpdate(updates);
  const { busy, failed, failureText, run } = useUpdateInstaller();
  const [putOff, setPutOff] = useState(() => putOffVersion());
  const showPutOff = useCallback(() => {
    putOffUpdate('');
    setPutOff('');
  }, []);
  const { answer, close } = useMenuCheckAnswer(showPutOff);
  const box = useRef<HTMLDivElement>(null);
  const bannerShown = Boolean(update) && putOff !== update?.version;
  useGivenHeight(box, bannerShown || answer !== '');
  const texts = macTexts();
  if (answer) {
    return (
      <div ref={box} className={answer === 'error' ? 'mac-update is-error' : 'mac-update'} role="status">
        <div className="mac-update-copy">
          <strong>{answer === 'none' ? texts.upToDate : texts.updateFailed}</strong>
        </div>
        <div className="mac-update-actions">
          <button type="button" className="mac-update-later" onClick={close}>
            {translate('common.close')}
          </button>
        </div>
      </div>
    );
  }
  if (!update || !bannerShown) return null;
  const problem = failed ? failureText : update.canInstall ? '' : texts.cantSelfUpdate;
  const later = () => {
    putOffUpdate(update.version);
    setPutOff(update.version);
  };
  return (
    <div ref={box} className={failed ? 'mac-update is-error' : 'mac-update'} role="status">
      <div className="mac-update-copy">
        <strong>{texts.updateReady(update.version)}</strong>
        {problem ? <span className={failed ? 'mac-update-problem' : 'mac-update-hint'}>{problem}</span> : null}
      </div>
      <div className="mac-update-actions">
        <button type="button" className="mac-update-go" disabled={busy} onClick={() => void run(update)}>
          {update.canInstall ? texts.restartToUpdate : texts.downloadUpdate}
        </button>
        <button type="button" className="mac-update-later" onClick={later}>
          {translate('settings.checkUpdate.later')}
        </button>
      </div>
    </div>
  );
}

// The banner above the open application while a downloaded update waits.
import { useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { macTexts, translate } from '../i18n';
import { siteBase } from '../shell';
import { useReadyUpdate, useUpdateInstaller } from './update_hooks';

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

export function UpdateBanner() {
  const update = useReadyUpdate();
  const { busy, failed, run } = useUpdateInstaller();
  const [putOff, setPutOff] = useState('');
  const box = useRef<HTMLDivElement>(null);
  const shown = Boolean(update) && putOff !== update?.version;
  useGivenHeight(box, shown);
  if (!update || !shown) return null;
  const texts = macTexts();
  const problem = failed ? texts.installFailed(siteBase()) : update.canInstall ? '' : texts.cantSelfUpdate;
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
        <button type="button" className="mac-update-later" onClick={() => setPutOff(update.version)}>
          {translate('settings.checkUpdate.later')}
        </button>
      </div>
    </div>
  );
}

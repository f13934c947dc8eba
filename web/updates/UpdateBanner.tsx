// The banner above the open application while a downloaded update waits.
import { useState } from 'react';
import { macTexts, translate } from '../i18n';
import { siteBase } from '../shell';
import { useReadyUpdate, useUpdateInstaller } from './update_hooks';

export function UpdateBanner() {
  const update = useReadyUpdate();
  const { busy, failed, run } = useUpdateInstaller();
  const [putOff, setPutOff] = useState('');
  if (!update || putOff === update.version) return null;
  const texts = macTexts();
  const problem = failed ? texts.installFailed(siteBase()) : update.canInstall ? '' : texts.cantSelfUpdate;
  return (
    <div className={failed ? 'mac-update is-error' : 'mac-update'} role="status">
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

// The settings row of a downloaded update: the same store and installer as the banner.
import { macTexts } from '../i18n';
import type { ReadyUpdates } from './ready_update';
import { useReadyUpdate, useUpdateInstaller } from './update_hooks';

export function ReadyUpdateRow({ updates }: { updates: ReadyUpdates }) {
  const update = useReadyUpdate(updates);
  const { busy, failed, failureText, run } = useUpdateInstaller();
  if (!update) return null;
  const texts = macTexts();
  const hint = failed ? failureText : update.canInstall ? texts.orQuitToUpdate : texts.cantSelfUpdate;
  return (
    <div className="set-row mac-ready-row">
      <div className="set-row-text">
        <p className="set-label">{texts.updateReady(update.version)}</p>
        <p className={failed ? 'set-hint error' : 'set-hint'} role={failed ? 'alert' : undefined}>
          {hint}
        </p>
      </div>
      <button type="button" className="set-redeem" disabled={busy} onClick={() => void run(update)}>
        {update.canInstall ? texts.restartToUpdate : texts.downloadUpdate}
      </button>
    </div>
  );
}

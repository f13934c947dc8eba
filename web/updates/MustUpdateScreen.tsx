// The start state "update": the service no longer accepts this version.
import { useState } from 'react';
import { macTexts } from '../i18n';
import { BrandMark } from '../widgets/BrandMark';
import { nativeApp, openLink, siteBase } from '../shell';

type MustUpdateState = 'idle' | 'busy' | 'none' | 'error' | 'cannot-install';

export function MustUpdateScreen() {
  const texts = macTexts();
  const [state, setState] = useState<MustUpdateState>('idle');

  const update = async () => {
    setState('busy');
    try {
      const status = await nativeApp.checkUpdate();
      if (status?.state === 'ready') {
        // A copy that cannot replace itself offers the download instead of failing.
        if (status.canInstall === false) {
          setState('cannot-install');
          return;
        }
        await nativeApp.installUpdate(); // relaunches; the state stays busy
        return;
      }
      setState(status?.state === 'none' ? 'none' : 'error');
    } catch {
      setState('error');
    }
  };
  const download = () => {
    void openLink(`${siteBase()}/mac`);
  };

  const error =
    state === 'none' || state === 'error' ? texts.updateFailed : state === 'cannot-install' ? texts.cantSelfUpdate : '';
  return (
    <div className="login-screen" data-start-state="update">
      <div className="login-card mac-card mac-update-card">
        <BrandMark size="login" />
        <h1 className="mac-title">{texts.mustUpdateTitle}</h1>
        <p className="set-hint">{texts.mustUpdateBody}</p>
        {error ? (
          <p className="error" role="alert">
            {error}
          </p>
        ) : null}
        <button type="button" className="send login-submit" disabled={state === 'busy'} onClick={() => void update()}>
          {texts.restartToUpdate}
        </button>
        <button type="button" className="login-secondary" onClick={download}>
          {texts.download}
        </button>
      </div>
    </div>
  );
}

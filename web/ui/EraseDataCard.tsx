// Settings > Data: "Erase everything", confirmed in place.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { DialogActions } from '../widgets/DialogActions';

export interface EraseDataCardProps {
  reviewRunning?: boolean;
  /** Erases everything (the end of session "erase"); a rejection brings the card back to rest. */
  onErase: () => Promise<void>;
}

function paragraphs(text: string): string[] {
  return text.split(/\n\s*\n/).filter((part) => part.trim() !== '');
}

export function EraseDataCard({ reviewRunning = false, onErase }: EraseDataCardProps) {
  const [confirming, setConfirming] = useState(false);
  const [working, setWorking] = useState(false);

  const erase = async () => {
    setWorking(true);
    try {
      await onErase();
    } catch {
      setConfirming(false);
    } finally {
      setWorking(false);
    }
  };

  return (
    <div className="set-card erase-card" id="erase-browser-data">
      <div className="set-label">{translate('settings.erase')}</div>
      {confirming ? (
        <DialogFrame
          className="erase-confirm"
          role="alertdialog"
          labelledBy="erase-title"
          modal={false}
          onEscape={working ? undefined : () => setConfirming(false)}
        >
          <h3 id="erase-title" className="set-label">
            {translate('settings.erase.title')}
          </h3>
          {paragraphs(translate(reviewRunning ? 'settings.erase.bodyBusy' : 'settings.erase.body')).map((text, i) => (
            <p key={i} className="set-hint">
              {text}
            </p>
          ))}
          <DialogActions
            cancel={{
              label: translate('settings.erase.cancel'),
              disabled: working,
              onClick: () => setConfirming(false),
            }}
            confirm={{
              label: translate(working ? 'settings.erase.working' : 'settings.erase.confirm'),
              tone: 'danger',
              disabled: working,
              onClick: () => void erase(),
            }}
          />
        </DialogFrame>
      ) : (
        <div className="set-row">
          <p className="set-hint">{translate(reviewRunning ? 'settings.erase.hintBusy' : 'settings.erase.hint')}</p>
          <button type="button" className="danger" onClick={() => setConfirming(true)}>
            {translate('settings.erase')}
          </button>
        </div>
      )}
    </div>
  );
}

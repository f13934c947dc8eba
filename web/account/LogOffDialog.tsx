// The log-off confirmation. It stays open while the log-off runs; the path closes it.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { DialogActions } from '../widgets/DialogActions';

export interface LogOffDialogProps {
  onCancel: () => void;
  onLogOff: () => void;
}

export function LogOffDialog({ onCancel, onLogOff }: LogOffDialogProps) {
  const [running, setRunning] = useState(false);
  const confirm = () => {
    // A second press would run a second erase and sign-out behind the first.
    if (running) return;
    setRunning(true);
    onLogOff();
  };
  return (
    <div
      className="modal"
      onClick={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <DialogFrame
        className="panel"
        role="alertdialog"
        labelledBy="log-off-title"
        describedBy="log-off-body"
        onEscape={onCancel}
      >
        <h2 id="log-off-title">{translate('web.logOff.title')}</h2>
        <p id="log-off-body">{translate('web.logOff.body')}</p>
        <p className="or-note">{translate('web.logOff.note')}</p>
        <DialogActions
          cancel={{ label: translate('settings.erase.cancel'), onClick: onCancel }}
          confirm={{ label: translate('web.logOff.confirm'), tone: 'danger', disabled: running, onClick: confirm }}
        />
      </DialogFrame>
    </div>
  );
}

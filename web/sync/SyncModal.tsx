// A modal dialog of the sync screens: Escape and a click on the scrim cancel; the frame keeps
// the keyboard inside and gives focus back where it came from when it closes.
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { DialogActions } from '../widgets/DialogActions';

type Props = { labelId: string; onCancel: () => void; children: React.ReactNode };

export function SyncModal({ labelId, onCancel, children }: Props) {
  return (
    <div
      className="or-modal"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <DialogFrame className="or-card" labelledBy={labelId} tabIndex={-1} onEscape={onCancel}>
        {children}
      </DialogFrame>
    </div>
  );
}

export function SyncConfirm({
  title,
  body,
  confirm,
  dangerous,
  onConfirm,
  onCancel,
}: {
  title: string;
  body: string;
  confirm: string;
  dangerous?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  return (
    <SyncModal labelId="sync-confirm-title" onCancel={onCancel}>
      <h2 id="sync-confirm-title" className="or-title">
        {title}
      </h2>
      <p className="or-body">{body}</p>
      <DialogActions
        cancel={{ label: translate('sync.cancel'), onClick: onCancel }}
        confirm={{ label: confirm, tone: dangerous ? 'danger' : 'go', onClick: onConfirm }}
      />
    </SyncModal>
  );
}

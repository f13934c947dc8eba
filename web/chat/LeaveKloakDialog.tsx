// Asked before an unsaved Kloak Chat is left: for a saved chat, or for Direct Chat.
import { translate } from '../i18n/index';
import { FocusTrap } from '../shell/FocusTrap';

export interface LeaveKloakDialogProps {
  kind: 'saved-chat' | string;
  deepReviewActive: boolean;
  onKeep: () => void;
  onLeave: () => void;
}

export function LeaveKloakDialog({ kind, deepReviewActive, onKeep, onLeave }: LeaveKloakDialogProps) {
  const savedChat = kind === 'saved-chat';
  return (
    <div className="or-modal leave-kloak-modal">
      <div
        className="or-card"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="leave-kloak-title"
        aria-describedby="leave-kloak-body"
      >
        <FocusTrap onEscape={onKeep} />
        <h2 id="leave-kloak-title" className="or-title">
          {translate(savedChat ? 'bookmark.openThis' : 'research.leave.title')}
        </h2>
        <p id="leave-kloak-body" className="or-body">
          {translate(savedChat ? 'bookmark.openThisBody' : 'research.leave.body')}
        </p>
        {deepReviewActive ? <p className="or-note">{translate('research.deepContinues')}</p> : null}
        <div className="or-actions">
          <button type="button" className="ghost" onClick={onKeep}>
            {translate('research.keep')}
          </button>
          <button type="button" className="primary" onClick={onLeave}>
            {translate(savedChat ? 'bookmark.openCta' : 'research.switch')}
          </button>
        </div>
      </div>
    </div>
  );
}

// Asked before an unsaved Kloak Chat is left: for a saved chat, or for Direct Chat.
import { translate } from '../i18n/index';
import { ModalCard } from './ModalCard';

export interface LeaveKloakDialogProps {
  kind: 'saved-chat' | string;
  deepReviewActive: boolean;
  onKeep: () => void;
  onLeave: () => void;
}

export function LeaveKloakDialog({ kind, deepReviewActive, onKeep, onLeave }: LeaveKloakDialogProps) {
  const savedChat = kind === 'saved-chat';
  return (
    <ModalCard
      labelId="leave-kloak-title"
      title={translate(savedChat ? 'bookmark.openThis' : 'research.leave.title')}
      role="alertdialog"
      frameClassName="leave-kloak-modal"
      onDismiss={onKeep}
    >
      <p className="or-body">{translate(savedChat ? 'bookmark.openThisBody' : 'research.leave.body')}</p>
      {deepReviewActive ? <p className="or-note">{translate('research.deepContinues')}</p> : null}
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onKeep}>
          {translate('research.keep')}
        </button>
        <button type="button" className="primary" onClick={onLeave}>
          {translate(savedChat ? 'bookmark.openCta' : 'research.switch')}
        </button>
      </div>
    </ModalCard>
  );
}

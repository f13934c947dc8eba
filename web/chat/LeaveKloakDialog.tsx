// Asked before an unsaved Kloak Chat is left: for a saved chat, or for Direct Chat.
import { translate } from '../i18n/index';
import { ModalCard } from './ModalCard';
import { DialogActions } from '../widgets/DialogActions';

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
      <DialogActions
        cancel={{ label: translate('research.keep'), onClick: onKeep }}
        confirm={{
          label: translate(savedChat ? 'bookmark.openCta' : 'research.switch'),
          tone: 'primary',
          onClick: onLeave,
        }}
      />
    </ModalCard>
  );
}

// The send flow's dialogs: consent for an outside model in Kloak Chat and in Direct Chat, and
// Keep Chat for a Kloak chat. They only draw and report the choice; the flow decides.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { ModalCard } from './ModalCard';
import { modelTitle, modelVendor } from './models';
import { DialogActions } from '../widgets/DialogActions';

type DialogProps = { labelId: string; children: React.ReactNode; onCancel: () => void };

function Dialog({ labelId, children, onCancel }: DialogProps) {
  return (
    <DialogFrame labelledBy={labelId} className="dialog" onEscape={onCancel}>
      {children}
    </DialogFrame>
  );
}

export function KloakConsentDialog({
  model,
  onContinue,
  onUseOrvane,
}: {
  model: string;
  onContinue: () => void;
  onUseOrvane: () => void;
}) {
  const title = modelTitle(model);
  const vendor = modelVendor(model);
  return (
    <ModalCard
      labelId="kloak-consent-title"
      title={translate('privacy.external.title', { title })}
      className="consent-card"
      onDismiss={onUseOrvane}
    >
      <p className="or-body">{translate('privacy.external.body', { vendor })}</p>
      <ul className="consent-facts">
        <li>{translate('privacy.external.factReplaced')}</li>
        <li>{translate('privacy.external.factSent', { vendor })}</li>
      </ul>
      <DialogActions
        cancel={{ label: translate('privacy.external.decline'), onClick: onUseOrvane }}
        confirm={{ label: translate('privacy.external.confirm', { title }), autoFocus: true, onClick: onContinue }}
      />
    </ModalCard>
  );
}

export function DirectConsentDialog({
  model,
  withPhoto,
  onConfirm,
  onCancel,
}: {
  model: string;
  withPhoto: boolean;
  onConfirm: (forGood: boolean) => void;
  onCancel: () => void;
}) {
  const [forGood, setForGood] = useState(false);
  const title = modelTitle(model);
  const vendor = modelVendor(model);
  const body = withPhoto
    ? translate('research.consent.bodyImage', { vendor })
    : translate('research.consent.body', { vendor });
  return (
    <ModalCard
      labelId="direct-consent-title"
      title={translate('research.consent.title', { title })}
      className="consent-card"
      onDismiss={onCancel}
    >
      <p className="or-body">{body}</p>
      <label className="consent-skip">
        <input type="checkbox" checked={forGood} onChange={(event) => setForGood(event.target.checked)} />{' '}
        {translate('research.consent.skip')}
      </label>
      <DialogActions
        cancel={{ label: translate('common.cancel'), onClick: onCancel }}
        confirm={{
          label: translate('research.consent.confirm', { title }),
          autoFocus: true,
          onClick: () => onConfirm(forGood),
        }}
      />
    </ModalCard>
  );
}

export function KeepChatDialog({ onKeep, onCancel }: { onKeep: () => void; onCancel: () => void }) {
  return (
    <Dialog labelId="keep-chat-title" onCancel={onCancel}>
      <h2 id="keep-chat-title">{translate('chats.keep.title')}</h2>
      <p>{translate('chats.keep.body')}</p>
      {/* One primary button: keeping is what the dialog asks. */}
      <DialogActions
        cancel={{ label: translate('common.cancel'), onClick: onCancel }}
        confirm={{ label: translate('chats.keep.confirm'), autoFocus: true, onClick: onKeep }}
      />
    </Dialog>
  );
}

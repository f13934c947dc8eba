// The send flow's dialogs: consent for an outside model in Kloak Chat and in Direct Chat, and
// Keep Chat for a Kloak chat. They only draw and report the choice; the flow decides.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { ModalCard } from './ModalCard';
import { modelTitle, modelVendor } from './models';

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
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onUseOrvane}>
          {translate('privacy.external.decline')}
        </button>
        <button type="button" className="or-go" autoFocus onClick={onContinue}>
          {translate('privacy.external.confirm', { title })}
        </button>
      </div>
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
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('common.cancel')}
        </button>
        <button type="button" className="or-go" autoFocus onClick={() => onConfirm(forGood)}>
          {translate('research.consent.confirm', { title })}
        </button>
      </div>
    </ModalCard>
  );
}

export function KeepChatDialog({ onKeep, onCancel }: { onKeep: () => void; onCancel: () => void }) {
  return (
    <Dialog labelId="keep-chat-title" onCancel={onCancel}>
      <h2 id="keep-chat-title">{translate('chats.keep.title')}</h2>
      <p>{translate('chats.keep.body')}</p>
      {/* One primary button: keeping is what the dialog asks. */}
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('common.cancel')}
        </button>
        <button type="button" className="or-go" autoFocus onClick={onKeep}>
          {translate('chats.keep.confirm')}
        </button>
      </div>
    </Dialog>
  );
}

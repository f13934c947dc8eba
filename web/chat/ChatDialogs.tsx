// The send flow's dialogs: consent for an outside model in Kloak Chat and in Direct Chat, and
// Keep Chat for a Kloak chat. They only draw and report the choice; the flow decides.
import { useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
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
    <Dialog labelId="kloak-consent-title" onCancel={onUseOrvane}>
      <h2 id="kloak-consent-title">{translate('privacy.external.title', { title })}</h2>
      <p>{translate('privacy.external.body', { vendor })}</p>
      <ul>
        <li>{translate('privacy.external.factReplaced')}</li>
        <li>{translate('privacy.external.factSent', { vendor })}</li>
      </ul>
      <button type="button" autoFocus onClick={onContinue}>
        {translate('privacy.external.confirm', { title })}
      </button>
      <button type="button" onClick={onUseOrvane}>
        {translate('privacy.external.decline')}
      </button>
    </Dialog>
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
    <Dialog labelId="direct-consent-title" onCancel={onCancel}>
      <h2 id="direct-consent-title">{translate('research.consent.title', { title })}</h2>
      <p>{body}</p>
      <label>
        <input type="checkbox" checked={forGood} onChange={(event) => setForGood(event.target.checked)} />
        {translate('research.consent.skip')}
      </label>
      <button type="button" onClick={onCancel}>
        {translate('common.cancel')}
      </button>
      <button type="button" autoFocus onClick={() => onConfirm(forGood)}>
        {translate('research.consent.confirm', { title })}
      </button>
    </Dialog>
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

// The send flow's dialogs: consent for an outside model in Kloak Chat and in Direct Chat, and
// Keep Chat for a Kloak chat. They only draw and report the choice; the flow decides.
import { useState } from 'react';
import { chatText } from './texts';
import { modelTitle, modelVendor } from './models';

type DialogProps = { labelId: string; children: React.ReactNode; onCancel: () => void };

function Dialog({ labelId, children, onCancel }: DialogProps) {
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby={labelId}
      className="dialog"
      onKeyDown={(event) => {
        if (event.key === 'Escape') onCancel();
      }}
    >
      {children}
    </div>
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
      <h2 id="kloak-consent-title">
        {chatText('consent.kloak.title', 'Use {title} with Kloak protection?', { title })}
      </h2>
      <p>
        {chatText(
          'consent.kloak.body',
          'Your messages, documents, and the conversation context needed to answer them will be sent to {vendor} after Orvane replaces personal data it detects.',
          { vendor },
        )}
      </p>
      <ul>
        <li>{chatText('consent.kloak.fact1', 'Detected protected information is replaced on this device.')}</li>
        <li>
          {chatText('consent.kloak.fact2', 'Undetected information and the remaining content are sent to {vendor}.', {
            vendor,
          })}
        </li>
      </ul>
      <button type="button" autoFocus onClick={onContinue}>
        {chatText('consent.kloak.continue', 'Continue with {title}', { title })}
      </button>
      <button type="button" onClick={onUseOrvane}>
        {chatText('consent.kloak.useOrvane', 'Use Orvane instead')}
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
    ? chatText(
        'consent.direct.bodyPhoto',
        'Your image, message, and the conversation context needed to answer it will be sent to {vendor}. The image is sent as-is. Kloak Chat is not being used for this request.',
        { vendor },
      )
    : chatText(
        'consent.direct.body',
        'Your message and the conversation context needed to answer it will be sent to {vendor}. Kloak Chat is not being used for this request.',
        { vendor },
      );
  return (
    <Dialog labelId="direct-consent-title" onCancel={onCancel}>
      <h2 id="direct-consent-title">
        {chatText('consent.direct.title', 'Use {title} for this Direct Chat request?', { title })}
      </h2>
      <p>{body}</p>
      <label>
        <input type="checkbox" checked={forGood} onChange={(event) => setForGood(event.target.checked)} />
        {chatText('consent.direct.skip', 'Don’t show this again')}
      </label>
      <button type="button" onClick={onCancel}>
        {chatText('common.cancel', 'Cancel')}
      </button>
      <button type="button" autoFocus onClick={() => onConfirm(forGood)}>
        {chatText('consent.direct.use', 'Use {title}', { title })}
      </button>
    </Dialog>
  );
}

export function KeepChatDialog({ onKeep, onCancel }: { onKeep: () => void; onCancel: () => void }) {
  return (
    <Dialog labelId="keep-chat-title" onCancel={onCancel}>
      <h2 id="keep-chat-title">{chatText('chat.keep.title', 'Keep this Kloak Chat?')}</h2>
      <p>
        {chatText(
          'chat.keep.body',
          'Kloak chats aren’t kept unless you choose to. This conversation will be stored on this device.',
        )}
      </p>
      <button type="button" onClick={onCancel}>
        {chatText('common.cancel', 'Cancel')}
      </button>
      <button type="button" autoFocus onClick={onKeep}>
        {chatText('chat.keep.confirm', 'Keep Chat')}
      </button>
    </Dialog>
  );
}

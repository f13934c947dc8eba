// The notice for a link nothing opened: what failed, the address, and a button that copies it.
// Mounted once over every screen, so it shows wherever the link was chosen.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { linkAddress, onUnopenedLink } from '../shell/open_link';
import { DialogActions } from '../widgets/DialogActions';

const pageClipboard = (text: string) => globalThis.navigator.clipboard.writeText(text);

export function LinkFailureHost({
  writeClipboard = pageClipboard,
}: {
  writeClipboard?: (text: string) => Promise<void>;
}) {
  const [url, setUrl] = useState<string | undefined>(undefined);
  useEffect(() => onUnopenedLink(setUrl), []);
  if (url === undefined) return null;
  return <LinkFailureDialog key={url} url={url} writeClipboard={writeClipboard} onClose={() => setUrl(undefined)} />;
}

function LinkFailureDialog({
  url,
  writeClipboard,
  onClose,
}: {
  url: string;
  writeClipboard: (text: string) => Promise<void>;
  onClose: () => void;
}) {
  const { kind, address } = linkAddress(url);
  const [copied, setCopied] = useState(false);
  const copy = () => {
    // A clipboard that refuses leaves the address on screen to select by hand.
    writeClipboard(address).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  return (
    <div className="or-modal link-failed-modal">
      <DialogFrame role="alertdialog" labelledBy="link-failed-title" className="or-card" onEscape={onClose}>
        <h2 id="link-failed-title" className="or-title">
          {translate(kind === 'mail' ? 'chrome.link.mailTitle' : 'chrome.link.title')}
        </h2>
        <p className="or-body">{translate(kind === 'mail' ? 'chrome.link.mailBody' : 'chrome.link.body')}</p>
        <p className="link-failed-address">{address}</p>
        <DialogActions
          cancel={{ label: translate('common.close'), onClick: onClose }}
          confirm={{
            label: translate(copied ? 'chrome.link.copied' : 'chrome.link.copy'),
            tone: 'primary',
            'data-autofocus': true,
            onClick: copy,
          }}
        />
      </DialogFrame>
    </div>
  );
}

// The Macs signed in to the account, each removable; removing this one signs it out.
import { useEffect, useState } from 'react';
import { getFormatLocale, macTexts } from '../i18n/index';
import { nativeSession } from '../shell/bridge';
import { formatAccountDate } from './account_dates';
import { pageAccountService, type AccountService } from './account_service';
import { listMacDevices, removeMacDevice, type MacDevice } from './mac_devices';

export interface SignedInMacsProps {
  service?: AccountService;
  /** What follows signing this Mac out; the page reload by default. */
  reload?: () => void;
}

export function SignedInMacs({ service, reload }: SignedInMacsProps) {
  const [account] = useState(() => service ?? pageAccountService());
  const [devices, setDevices] = useState<MacDevice[] | null>(null);
  const [busy, setBusy] = useState(false);
  const texts = macTexts();

  useEffect(() => {
    let mounted = true;
    void listMacDevices(account).then((list) => {
      if (mounted) setDevices(list);
    });
    return () => {
      mounted = false;
    };
  }, [account]);

  if (!devices) return null;

  const remove = async (device: MacDevice) => {
    setBusy(true);
    try {
      if (!(await removeMacDevice(account, device.id))) return;
      setDevices((list) => (list ?? []).filter((entry) => entry.id !== device.id));
      if (device.current) {
        // The start state then finds no session and shows the sign-in screen; the chats stay.
        await nativeSession.signOut().catch(() => undefined);
        (reload ?? (() => globalThis.location.reload()))();
      }
    } finally {
      setBusy(false);
    }
  };

  const locale = getFormatLocale();
  return (
    <div className="web-sub passkeys" data-testid="mac-devices">
      <div className="set-label">{texts.macsTitle}</div>
      <p className="set-hint">{texts.macsHint}</p>
      {devices.length === 0 ? <p className="set-hint">{texts.macsNone}</p> : null}
      {devices.map((device) => (
        <div className="set-row account-item" key={device.id}>
          <div className="account-item-text">
            <div className="account-item-name">{device.current ? texts.thisMac : device.name}</div>
            <div className="set-hint">
              {texts.signedInOn(formatAccountDate(device.createdAt, locale)).trim()} ·{' '}
              {texts.lastUsed(formatAccountDate(device.lastUsedAt, locale)).trim()}
            </div>
          </div>
          <button type="button" className="danger" disabled={busy} onClick={() => void remove(device)}>
            {texts.remove}
          </button>
        </div>
      ))}
    </div>
  );
}

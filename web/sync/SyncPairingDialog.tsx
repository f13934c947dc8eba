// The pairing dialog: the pairing text as a QR code for the phone to scan, a countdown to the
// code's expiry, and a check of the link state every 2 seconds while it is open.
import { useEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import { pairingQrDataUrl } from './pairing_qr';
import { countdownText } from './sync_screen_rules';
import { SyncModal } from './SyncModal';

export type LinkState = 'waiting' | 'linked' | 'expired';

type Props = {
  offer: { qrText: string; deviceId: string; expiresIn: number };
  check: (deviceId: string) => Promise<LinkState>;
  onDone: (linked: boolean) => void;
  qrImage?: (text: string) => Promise<string | null>;
};

const CHECK_EVERY_MS = 2000;
const AFTER_EXPIRY_MS = 2500;

export function SyncPairingDialog({ offer, check, onDone, qrImage = pairingQrDataUrl }: Props) {
  const [image, setImage] = useState<string | null>(null);
  const [left, setLeft] = useState(offer.expiresIn * 1000);
  const [expired, setExpired] = useState(false);
  const finished = useRef(false);

  const finish = (linked: boolean) => {
    if (finished.current) return;
    finished.current = true;
    onDone(linked);
  };
  const checkOnce = async () => {
    const state = await check(offer.deviceId).catch(() => 'waiting' as const);
    if (state === 'linked') finish(true);
    return state;
  };

  useEffect(() => {
    let live = true;
    void qrImage(offer.qrText).then((url) => {
      if (live) setImage(url);
    });
    return () => {
      live = false;
    };
  }, [offer.qrText, qrImage]);

  useEffect(() => {
    const ends = Date.now() + offer.expiresIn * 1000;
    const tick = setInterval(() => setLeft(Math.max(0, ends - Date.now())), 1000);
    const poll = setInterval(() => {
      if (Date.now() < ends) void checkOnce();
    }, CHECK_EVERY_MS);
    const expiry = setTimeout(
      async () => {
        clearInterval(poll);
        const state = await checkOnce();
        if (state !== 'linked') setExpired(true);
      },
      offer.expiresIn * 1000 + AFTER_EXPIRY_MS,
    );
    return () => {
      clearInterval(tick);
      clearInterval(poll);
      clearTimeout(expiry);
    };
    // The offer is fixed for the dialog's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [offer.deviceId]);

  const close = async () => {
    const state = await checkOnce();
    finish(state === 'linked');
  };

  return (
    <SyncModal labelId="sync-scan-title" onCancel={() => void close()}>
      <h2 id="sync-scan-title" className="or-title">
        {translate('sync.web.scanTitle')}
      </h2>
      <p className="or-body">{translate('sync.web.scanBody')}</p>
      <div className="sync-qr">
        {image ? <img src={image} width={280} height={280} alt={translate('sync.web.scanTitle')} /> : null}
      </div>
      {expired ? (
        <p className="or-note" role="alert">
          {translate('sync.web.expired')}
        </p>
      ) : (
        <>
          <p className="or-note">{translate('sync.web.waiting')}</p>
          <p className="or-note muted" aria-live="off">
            {translate('sync.web.expiresIn', { time: countdownText(left) })}
          </p>
        </>
      )}
      <div className="or-actions">
        <button type="button" className="ghost" onClick={() => void close()}>
          {translate('settings.close')}
        </button>
      </div>
    </SyncModal>
  );
}

// The sync card of the settings page: linking by QR code, unlocking, the linked devices and the
// progress of a catch-up, unlink and reset. Hidden while the service does not offer sync.
import { useState } from 'react';
import { formatDate, translate } from '../i18n/index';
import type { OfferError, SyncController, UnlockResult } from './sync_controller';
import {
  cardBody,
  deviceNameRef,
  deviceStateRef,
  offerFailureKey,
  showsReset,
  statusLineRef,
  unlockFailureKey,
  type TextRef,
} from './sync_screen_rules';
import { SyncConfirm } from './SyncModal';
import { SyncPairingDialog } from './SyncPairingDialog';
import { SyncProgress } from './SyncProgress';
import { useSyncStatus } from './use_sync_status';

export type SyncCardPort = Pick<
  SyncController,
  'status' | 'onSyncStatus' | 'offerLink' | 'checkLinkState' | 'unlockSync' | 'pullSync' | 'unlinkSync' | 'resetSync'
>;

type Offer = { qrText: string; deviceId: string; expiresIn: number };
type Ask = 'link' | 'unlink' | 'reset' | null;

const text = (ref: TextRef | string) => (typeof ref === 'string' ? ref : translate(ref.key, ref.values));
const shortTime = (ms: number) =>
  formatDate(new Date(ms).toISOString(), { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });

export function SyncCard({ sync, now = Date.now }: { sync: SyncCardPort; now?: () => number }) {
  const status = useSyncStatus(sync);
  const [ask, setAsk] = useState<Ask>(null);
  const [offer, setOffer] = useState<Offer | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const body = cardBody(status);
  if (body === 'hidden') return null;

  const link = async () => {
    setAsk(null);
    setBusy(true);
    setFailure(null);
    const result: Offer | OfferError = await sync.offerLink();
    setBusy(false);
    if (typeof result === 'string') setFailure(offerFailureKey(result));
    else setOffer(result);
  };
  const unlock = async () => {
    setBusy(true);
    setFailure(null);
    const result: UnlockResult = await sync.unlockSync();
    if (result === 'ok') await sync.pullSync();
    else setFailure(unlockFailureKey(result));
    setBusy(false);
  };
  const unlink = async () => {
    setAsk(null);
    setBusy(true);
    if (!(await sync.unlinkSync())) setFailure('sync.offline');
    setBusy(false);
  };
  const reset = async () => {
    setAsk(null);
    setBusy(true);
    if (!(await sync.resetSync())) setFailure('sync.offline');
    setBusy(false);
  };
  const statusLine = statusLineRef(status, shortTime);

  return (
    <section className="set-section sync-card" aria-labelledby="sync-card-title">
      <h3 id="sync-card-title" className="set-section-title">
        {translate('sync.title')}
      </h3>
      <div className="set-card">
        <p className="set-hint">{translate('sync.body')}</p>
        <p className="set-hint">{translate('sync.what')}</p>
        <p className="set-hint">{translate('sync.kloak')}</p>
        <SyncProgress status={status} />
        {body === 'link' && (
          <>
            {status.error === 'lost' && (
              <p className="set-hint sync-warning" role="status">
                {translate('sync.web.keychainLost')}
              </p>
            )}
            <p className="set-hint">{translate('sync.web.linkBody')}</p>
            <button type="button" className="or-go" disabled={busy} onClick={() => setAsk('link')}>
              {translate('sync.web.link')}
            </button>
          </>
        )}
        {body === 'unlock' && (
          <>
            <p className="set-hint">{translate('sync.web.unlockBody')}</p>
            <button type="button" className="or-go" disabled={busy} onClick={() => void unlock()}>
              {translate('sync.web.unlock')}
            </button>
          </>
        )}
        {body === 'devices' && (
          <>
            <h4 className="set-label">{translate('sync.devices')}</h4>
            <ul className="sync-devices">
              {status.devices.map((device) => (
                <li key={device.id} className="set-row sync-device">
                  <span className="set-label">{text(deviceNameRef(device))}</span>
                  <span className="set-hint">{text(deviceStateRef(device, status.lastSyncAt, now(), shortTime))}</span>
                </li>
              ))}
            </ul>
            {statusLine && (
              <p className="set-hint" role="status">
                {text(statusLine)}
              </p>
            )}
            <button type="button" className="danger" disabled={busy} onClick={() => setAsk('unlink')}>
              {translate('sync.web.unlink')}
            </button>
          </>
        )}
        {failure && (
          <p className="set-hint sync-warning" role="alert">
            {translate(failure)}
          </p>
        )}
        {showsReset(status) && (
          <button type="button" className="danger" disabled={busy} onClick={() => setAsk('reset')}>
            {translate('sync.web.reset')}
          </button>
        )}
      </div>
      {ask === 'link' && (
        <SyncConfirm
          title={translate('sync.web.link')}
          body={translate('sync.notice')}
          confirm={translate('sync.web.linkConfirm')}
          onConfirm={() => void link()}
          onCancel={() => setAsk(null)}
        />
      )}
      {ask === 'unlink' && (
        <SyncConfirm
          title={translate('sync.web.unlink')}
          body={translate('sync.web.unlinkConfirm')}
          confirm={translate('sync.web.unlink')}
          dangerous
          onConfirm={() => void unlink()}
          onCancel={() => setAsk(null)}
        />
      )}
      {ask === 'reset' && (
        <SyncConfirm
          title={translate('sync.web.reset')}
          body={translate('sync.web.resetConfirm')}
          confirm={translate('sync.web.reset')}
          dangerous
          onConfirm={() => void reset()}
          onCancel={() => setAsk(null)}
        />
      )}
      {offer && (
        <SyncPairingDialog offer={offer} check={(id) => sync.checkLinkState(id)} onDone={() => setOffer(null)} />
      )}
    </section>
  );
}

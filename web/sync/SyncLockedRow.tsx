// The row above the chat list while synced chats are locked: one press unlocks sync and pulls.
// In other phases it shows only the catch-up progress, when there is one.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import type { SyncController } from './sync_controller';
import { unlockFailureKey } from './sync_screen_rules';
import { SyncProgress } from './SyncProgress';
import { useSyncStatus } from './use_sync_status';

export type SyncLockedRowPort = Pick<
  SyncController,
  'status' | 'onSyncStatus' | 'unlockSync' | 'pullSync' | 'lockedSyncedChatCount'
>;

export function SyncLockedRow({ sync }: { sync: SyncLockedRowPort }) {
  const status = useSyncStatus(sync);
  const [count, setCount] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const locked = status.phase === 'locked';
  useEffect(() => {
    if (!locked) return;
    let live = true;
    void sync.lockedSyncedChatCount().then((n) => {
      if (live) setCount(n);
    });
    return () => {
      live = false;
    };
  }, [locked, sync]);
  if (!locked) return <SyncProgress status={status} />;
  const unlock = async () => {
    setBusy(true);
    setFailure(null);
    const result = await sync.unlockSync();
    if (result === 'ok') await sync.pullSync();
    else setFailure(unlockFailureKey(result));
    setBusy(false);
  };
  const counted = count !== null && count > 0;
  return (
    <div className="sync-locked-row">
      <button type="button" className="sync-locked-button" disabled={busy} onClick={() => void unlock()}>
        <span className="sync-locked-title">
          {counted ? translate('sync.web.lockedRow', { count: count! }) : translate('sync.web.lockedRowPlain')}
        </span>
        {counted && <span className="sync-locked-hint muted small">{translate('sync.web.lockedRowHint')}</span>}
        <span className="sync-locked-action">{translate('sync.web.lockedRowAction')}</span>
      </button>
      {failure && (
        <p className="error-line" role="alert">
          {translate(failure)}
        </p>
      )}
    </div>
  );
}

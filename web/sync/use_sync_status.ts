// The controller's status record as React state.
import { useEffect, useState } from 'react';
import type { SyncStatus } from './sync_controller';

export interface SyncStatusSource {
  status(): SyncStatus;
  onSyncStatus(listener: (status: SyncStatus) => void): () => void;
}

export function useSyncStatus(source: SyncStatusSource): SyncStatus {
  const [status, setStatus] = useState(() => source.status());
  useEffect(() => {
    setStatus(source.status());
    return source.onSyncStatus(setStatus);
  }, [source]);
  return status;
}

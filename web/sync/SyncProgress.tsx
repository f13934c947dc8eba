// The catch-up progress line of the sync card and the locked row.
import { useEffect, useRef, useState } from 'react';
import { translate } from '../i18n/index';
import type { SyncStatus } from './sync_controller';
import { progressLine } from './sync_screen_rules';

export function SyncProgress({ status }: { status: SyncStatus }) {
  const line = progressLine(status);
  const running = !!status.catchUp && !status.catchUp.done;
  const [announce, setAnnounce] = useState('');
  const announced = useRef(false);
  useEffect(() => {
    if (running && !announced.current) {
      announced.current = true;
      setAnnounce(translate('sync.web.arrivingStart'));
    }
    if (!running) announced.current = false;
  }, [running]);
  if (!line) return null;
  return (
    <div className="sync-progress">
      <p className="sync-progress-text">{translate(line.text.key, line.text.values)}</p>
      {line.fraction !== undefined && (
        <div
          className="sync-bar"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={line.fraction === null ? undefined : Math.round(line.fraction * 100)}
          aria-label={translate(line.text.key, line.text.values)}
        >
          <div
            className={line.fraction === null ? 'sync-bar-fill indeterminate' : 'sync-bar-fill'}
            style={line.fraction === null ? undefined : { width: `${Math.round(line.fraction * 100)}%` }}
          />
        </div>
      )}
      {line.note && <p className="sync-progress-note muted small">{translate(line.note.key)}</p>}
      <span className="visually-hidden" aria-live="polite">
        {announce}
      </span>
    </div>
  );
}

// What the sync screens show, decided from the controller's status record: the texts of codes,
// each device's state line and the progress line. Pure; the screens only draw the result.
import type { DeviceStatus } from './sync_engine';
import type { SyncStatus } from './sync_controller';

export type TextRef = { key: string; values?: Record<string, string | number> };

const OFFER_TEXTS: Record<string, string> = {
  keychain: 'sync.web.keychainFailed',
  keychain_lost: 'sync.web.keychainLost',
  full: 'sync.full',
  failed: 'sync.failed',
};

export const offerFailureKey = (code: string): string => OFFER_TEXTS[code] ?? 'sync.failed';
export const unlockFailureKey = (code: string): string => OFFER_TEXTS[code] ?? 'sync.web.unlockFailed';

/** Minutes and seconds of a countdown, "2:05". */
export function countdownText(ms: number): string {
  const seconds = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

const HOUR = 3_600_000;

export function deviceNameRef(device: DeviceStatus): TextRef | string {
  if (device.me) return { key: 'sync.thisDevice' };
  return device.name || { key: `sync.kind.${['phone', 'mac', 'web'].includes(device.kind) ? device.kind : 'web'}` };
}

/** A device's state line; `format` turns an instant into the short date and hour. */
export function deviceStateRef(
  device: DeviceStatus,
  lastSyncAt: number | null,
  now: number,
  format: (ms: number) => string,
): TextRef {
  if (device.behind) return { key: 'sync.behind' };
  if (device.me && lastSyncAt) return { key: 'sync.lastSynced', values: { time: format(lastSyncAt) } };
  if (!device.lastSynced) return { key: 'sync.notYet' };
  if (now - device.lastSynced < HOUR) return { key: 'sync.syncedThisHour' };
  return { key: 'sync.lastSyncedAround', values: { time: format(device.lastSynced) } };
}

export function statusLineRef(status: SyncStatus, format: (ms: number) => string): TextRef | null {
  if (status.error === 'removed') return { key: 'sync.removed' };
  if (status.error === 'offline') return { key: 'sync.offline' };
  if (status.lastSyncAt) return { key: 'sync.syncedAt', values: { time: format(status.lastSyncAt) } };
  return null;
}

export interface ProgressLine {
  text: TextRef;
  /** 0 to 1 for a determinate bar, null for an indeterminate one, undefined for no bar. */
  fraction?: number | null;
  note?: TextRef;
}

export function progressLine(status: SyncStatus): ProgressLine | null {
  const c = status.catchUp;
  if (!c) return status.joining ? { text: { key: 'sync.web.linking' }, fraction: null } : null;
  // A catch-up that ended short of what the phone announced says how many came.
  if (c.done && c.expected !== null && c.got < c.expected)
    return { text: { key: 'sync.web.caughtUpShort', values: { got: c.got } }, fraction: 1 };
  if (c.done) return { text: { key: 'sync.web.caughtUp' }, fraction: 1 };
  const note = { key: 'sync.web.arrivingNote' };
  if (c.expected !== null && c.expected > 0)
    return {
      text: { key: 'sync.web.arriving', values: { got: c.got, total: c.expected } },
      fraction: Math.min(1, c.got / c.expected),
      note,
    };
  return { text: { key: 'sync.web.arrivingSome', values: { got: c.got } }, fraction: null, note };
}

/** What the card shows below its hints, by phase. */
export type CardBody = 'hidden' | 'link' | 'unlock' | 'devices' | 'joining';

export function cardBody(status: SyncStatus): CardBody {
  switch (status.phase) {
    case 'off':
      return 'hidden';
    case 'unlinked':
      return 'link';
    case 'linking':
      return status.joining ? 'joining' : 'link';
    case 'locked':
      return 'unlock';
    case 'on':
      return 'devices';
  }
}

export const showsReset = (status: SyncStatus): boolean => status.phase !== 'unlinked' && status.phase !== 'off';

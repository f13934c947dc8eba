// The texts the sync screens pick for codes, devices and progress.
import { describe, expect, it } from 'vitest';
import type { DeviceStatus } from './sync_engine';
import { countdownText, deviceStateRef, offerFailureKey, progressLine, unlockFailureKey } from './sync_screen_rules';

const device = (fields: Partial<DeviceStatus>): DeviceStatus => ({
  id: 'd',
  kind: 'phone',
  name: '',
  linkedAt: 0,
  lastSynced: 0,
  behind: false,
  pending: 0,
  me: false,
  ...fields,
});
const fmt = (ms: number) => `@${ms}`;

describe('sync screen rules', () => {
  it.each([
    ['keychain', 'sync.web.keychainFailed', 'sync.web.keychainFailed'],
    ['keychain_lost', 'sync.web.keychainLost', 'sync.web.keychainLost'],
    ['full', 'sync.full', 'sync.full'],
    ['failed', 'sync.failed', 'sync.failed'],
    ['other', 'sync.failed', 'sync.web.unlockFailed'],
  ])('%s reads as %s after an offer and %s after an unlock', (code, offer, unlock) => {
    expect(offerFailureKey(code)).toBe(offer);
    expect(unlockFailureKey(code)).toBe(unlock);
  });

  it.each([
    [device({ behind: true, lastSynced: 5 }), 'sync.behind'],
    [device({ me: true }), 'sync.notYet'],
    [device({ lastSynced: 0 }), 'sync.notYet'],
    [device({ lastSynced: 10_000_000 - 60_000 }), 'sync.syncedThisHour'],
    [device({ lastSynced: 1 }), 'sync.lastSyncedAround'],
  ])('device state %#', (d, key) => {
    expect(deviceStateRef(d, null, 10_000_000, fmt).key).toBe(key);
  });

  it('names the last sync of this device', () => {
    expect(deviceStateRef(device({ me: true }), 42, 100, fmt)).toEqual({
      key: 'sync.lastSynced',
      values: { time: '@42' },
    });
  });

  it.each([
    [125_000, '2:05'],
    [0, '0:00'],
    [-5, '0:00'],
    [59_001, '1:00'],
  ])('counts %i ms down as %s', (ms, text) => {
    expect(countdownText(ms)).toBe(text);
  });

  it('draws a determinate bar only for a known count', () => {
    const status = { phase: 'on' as const, devices: [], lastSyncAt: null, error: null, joining: false };
    expect(progressLine({ ...status, catchUp: { got: 1, expected: null, done: false } })?.fraction).toBeNull();
    expect(progressLine({ ...status, catchUp: { got: 1, expected: 4, done: false } })?.fraction).toBe(0.25);
    expect(progressLine({ ...status, catchUp: null, joining: true })?.text.key).toBe('sync.web.linking');
    expect(progressLine({ ...status, catchUp: null })).toBeNull();
  });

  it.each([
    [{ got: 4, expected: 4 }, 'sync.web.caughtUp', undefined],
    [{ got: 3, expected: null }, 'sync.web.caughtUp', undefined],
    [{ got: 1006, expected: 2000 }, 'sync.web.caughtUpShort', { got: 1006 }],
  ])('a catch-up done with %o ends on %s', (counts, key, values) => {
    const status = { phase: 'on' as const, devices: [], lastSyncAt: null, error: null, joining: false };
    const line = progressLine({ ...status, catchUp: { ...counts, done: true } });
    expect(line?.text).toEqual(values ? { key, values } : { key });
    expect(line?.fraction).toBe(1);
  });
});

// The engine's state record: what it holds between pulls, saved encrypted after every step that
// changes it. One parse function normalises whatever was stored.
import { parseRosterDevice, type DeviceKind, type RosterDevice } from './roster';

export const STATE_FORMAT = 5;

export interface CatchUp {
  expected: number | null;
  got: number;
  since: number;
  done: boolean;
  proj?: true;
  /** When the last chat of the catch-up arrived. */
  lastAt?: number;
}

export interface SyncState {
  v: 1;
  deviceId: string;
  kind: DeviceKind;
  name: string;
  root: RosterDevice | null;
  rosterVersion: number;
  roster: RosterDevice[];
  seen: Record<string, number>;
  tomb: Record<string, number>;
  readOnly: Record<string, true>;
  sent: Record<string, string>;
  dirty: Record<string, number>;
  format: number;
  wanted: Record<string, number>;
  snapshots: Record<string, string[]>;
  snapshotTotals: Record<string, number>;
  catchUp?: CatchUp;
  waits: Record<string, { since: number; released: number }>;
  projDirty: Record<string, 1>;
  memberDirty: Record<string, 1>;
  projAsked?: boolean;
  setDirty: Record<string, 1>;
  termDirty: Record<string, 1>;
  linkSecret?: string;
  lastSyncAt?: number;
}

export function newSyncState(fields: {
  deviceId: string;
  kind: DeviceKind;
  name: string;
  linkSecret: string;
}): SyncState {
  return {
    v: 1,
    deviceId: fields.deviceId,
    kind: fields.kind,
    name: fields.name,
    root: null,
    rosterVersion: 0,
    roster: [],
    seen: {},
    tomb: {},
    readOnly: {},
    sent: {},
    dirty: {},
    format: STATE_FORMAT,
    wanted: {},
    snapshots: {},
    snapshotTotals: {},
    waits: {},
    projDirty: {},
    memberDirty: {},
    setDirty: {},
    termDirty: {},
    linkSecret: fields.linkSecret,
  };
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function mapOf<T>(value: unknown, keep: (v: unknown) => v is T): Record<string, T> {
  const out: Record<string, T> = {};
  if (!isObject(value)) return out;
  for (const [k, v] of Object.entries(value)) if (keep(v)) out[k] = v;
  return out;
}

const isTrue = (v: unknown): v is true => v === true;
const isOne = (v: unknown): v is 1 => v === 1;
const isText = (v: unknown): v is string => typeof v === 'string';
const isIdList = (v: unknown): v is string[] => Array.isArray(v) && v.every(isText);

/** A stored state, or none unless `v` is 1 and the device id and kind are texts. */
export function parseSyncState(value: unknown): SyncState | null {
  if (!isObject(value) || value.v !== 1 || !isText(value.deviceId) || !isText(value.kind)) return null;
  if (value.kind !== 'mac' && value.kind !== 'web' && value.kind !== 'phone') return null;
  const roster = Array.isArray(value.roster)
    ? value.roster.map(parseRosterDevice).filter((d): d is RosterDevice => d !== null)
    : [];
  const state: SyncState = {
    v: 1,
    deviceId: value.deviceId,
    kind: value.kind,
    name: isText(value.name) ? value.name : '',
    root: parseRosterDevice(value.root),
    rosterVersion: Number.isInteger(value.rosterVersion) ? (value.rosterVersion as number) : 0,
    roster,
    seen: mapOf(value.seen, finite),
    tomb: mapOf(value.tomb, finite),
    readOnly: mapOf(value.readOnly, isTrue),
    sent: mapOf(value.sent, isText),
    dirty: mapOf(value.dirty, finite),
    format: Number.isInteger(value.format) ? (value.format as number) : 0,
    wanted: mapOf(value.wanted, finite),
    snapshots: mapOf(value.snapshots, isIdList),
    snapshotTotals: mapOf(value.snapshotTotals, finite),
    waits: mapOf(
      value.waits,
      (w): w is { since: number; released: number } => isObject(w) && finite(w.since) && finite(w.released),
    ),
    projDirty: mapOf(value.projDirty, isOne),
    memberDirty: mapOf(value.memberDirty, isOne),
    setDirty: mapOf(value.setDirty, isOne),
    termDirty: mapOf(value.termDirty, isOne),
  };
  const c = value.catchUp;
  if (isObject(c) && finite(c.got) && finite(c.since)) {
    state.catchUp = {
      expected: finite(c.expected) ? c.expected : null,
      got: c.got,
      since: c.since,
      done: c.done === true,
    };
    if (c.proj === true) state.catchUp.proj = true;
    if (finite(c.lastAt)) state.catchUp.lastAt = c.lastAt;
  }
  if (typeof value.projAsked === 'boolean') state.projAsked = value.projAsked;
  if (isText(value.linkSecret)) state.linkSecret = value.linkSecret;
  if (finite(value.lastSyncAt)) state.lastSyncAt = value.lastSyncAt;
  return state;
}

export const isLinked = (state: SyncState): boolean => state.root !== null && state.linkSecret === undefined;

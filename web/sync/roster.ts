// The roster the phone signs, the pairing text a new device shows, and the welcome check value
// that proves the phone read that text.
import { cutAtCodePoint } from '../lib/code_points';
import { equalBytes, fromBase64url, isDeviceId, toBase64url, utf8 } from './base64url';
import { SYNC_LABELS } from './labels';
import { isPublicKey, type SyncPrims } from './prims';

export type DeviceKind = 'phone' | 'web' | 'mac';

export interface RosterDevice {
  id: string;
  kind: DeviceKind;
  name: string;
  ecdh: string;
  sig: string;
}

export interface Roster {
  v: 1;
  root: string;
  version: number;
  devices: RosterDevice[];
}

export const ROSTER_NAME_LIMIT = 60;
const KINDS: ReadonlySet<string> = new Set(['phone', 'web', 'mac']);

const rosterSigned = (body: string): Uint8Array => utf8(`${SYNC_LABELS.roster}\n${body}`);

export function parseRosterDevice(value: unknown): RosterDevice | null {
  if (typeof value !== 'object' || value === null) return null;
  const d = value as Record<string, unknown>;
  if (!isDeviceId(d.id) || typeof d.kind !== 'string' || !KINDS.has(d.kind)) return null;
  if (typeof d.name !== 'string' || typeof d.ecdh !== 'string' || typeof d.sig !== 'string') return null;
  if (!isPublicKey(fromBase64url(d.ecdh)) || !isPublicKey(fromBase64url(d.sig))) return null;
  return {
    id: d.id,
    kind: d.kind as DeviceKind,
    name: cutAtCodePoint(d.name, ROSTER_NAME_LIMIT),
    ecdh: d.ecdh,
    sig: d.sig,
  };
}

/** The roster when every check holds; a bad roster reads as none and the held one stays. */
export async function verifyRoster(
  prims: SyncPrims,
  signed: unknown,
  root: { id: string; sig: string },
  lowestVersion: number,
): Promise<Roster | null> {
  if (typeof signed !== 'object' || signed === null) return null;
  const { body, sig } = signed as Record<string, unknown>;
  if (typeof body !== 'string' || typeof sig !== 'string') return null;
  const signature = fromBase64url(sig);
  const rootKey = fromBase64url(root.sig);
  if (!signature || !rootKey) return null;
  if (!(await prims.verify(rootKey, signature, rosterSigned(body)))) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const r = parsed as Record<string, unknown>;
  if (r.v !== 1 || r.root !== root.id) return null;
  if (!Number.isInteger(r.version) || (r.version as number) < lowestVersion) return null;
  if (!Array.isArray(r.devices)) return null;
  const devices: RosterDevice[] = [];
  const ids = new Set<string>();
  for (const entry of r.devices) {
    const device = parseRosterDevice(entry);
    if (!device || ids.has(device.id)) return null;
    ids.add(device.id);
    devices.push(device);
  }
  const phone = devices.find((d) => d.id === root.id);
  if (!phone || phone.kind !== 'phone' || phone.sig !== root.sig) return null;
  return { v: 1, root: root.id, version: r.version as number, devices };
}

export interface PairingFields {
  code: string;
  deviceId: string;
  secret: string;
  ecdh: string;
  sig: string;
  kind: DeviceKind;
}

export function pairingText(fields: PairingFields): string {
  const base = `QXS1:${fields.code}:${fields.deviceId}:${fields.secret}:${fields.ecdh}:${fields.sig}`;
  return fields.kind === 'mac' ? `${base}:mac` : base;
}

export async function welcomeValue(
  prims: SyncPrims,
  secret: Uint8Array,
  root: { id: string; ecdh: string; sig: string },
  newDeviceId: string,
): Promise<string> {
  const lines = [SYNC_LABELS.welcome, root.id, root.ecdh, root.sig, newDeviceId].join('\n');
  return toBase64url(await prims.hmac(secret, utf8(lines)));
}

export async function checkWelcomeValue(
  prims: SyncPrims,
  secret: Uint8Array,
  root: { id: string; ecdh: string; sig: string },
  newDeviceId: string,
  value: unknown,
): Promise<boolean> {
  const expected = fromBase64url(await welcomeValue(prims, secret, root, newDeviceId));
  const given = typeof value === 'string' ? fromBase64url(value) : null;
  if (!expected || !given) return false;
  return equalBytes(expected, given);
}

// A roster signed as the phone signs it: the desktop only ever verifies one.
import { toBase64url, utf8 } from '../base64url';
import { SYNC_LABELS } from '../labels';
import type { Roster } from '../roster';

export async function signRoster(
  identity: { sign(data: Uint8Array): Promise<Uint8Array> },
  roster: Roster,
): Promise<{ body: string; sig: string }> {
  const body = JSON.stringify(roster);
  return { body, sig: toBase64url(await identity.sign(utf8(`${SYNC_LABELS.roster}\n${body}`))) };
}

// `SyncEnvelope`: one fixed-size, signed and encrypted message for one recipient. The header is
// the associated data, the padded block hides the payload's length within its size class, and
// the signature covers everything before it.
import { concatBytes, deviceIdBytes, equalBytes, toBase64url, utf8 } from './base64url';
import { SYNC_LABELS, fail, succeed, type Outcome } from './labels';
import type { SyncIdentity } from './identity';
import { own, type Bytes, type SyncPrims } from './prims';

export const ENVELOPE_SIZES = [1024, 4096, 16384, 65536, 262144] as const;
export const ENVELOPE_OVERHEAD = 217;
export const MAX_PAYLOAD = ENVELOPE_SIZES[ENVELOPE_SIZES.length - 1] - ENVELOPE_OVERHEAD - 4;
const MAGIC = utf8('QXS1');
const HEADER = 137;

export function envelopeSize(payloadLength: number): number | null {
  return ENVELOPE_SIZES.find((size) => payloadLength + 4 + ENVELOPE_OVERHEAD <= size) ?? null;
}

/** The envelope key: HKDF over the ECDH secret, salted with both public keys, bound to the ids. */
export function envelopeKey(
  prims: SyncPrims,
  shared: Uint8Array,
  ephemeral: Uint8Array,
  recipientEcdh: Uint8Array,
  ids: { from: Uint8Array; to: Uint8Array; message: Uint8Array },
): Promise<Bytes> {
  return prims.hkdf(
    shared,
    concatBytes(ephemeral, recipientEcdh),
    concatBytes(utf8(SYNC_LABELS.envelope), ids.from, ids.to, ids.message),
    32,
  );
}

export async function sealEnvelope(
  prims: SyncPrims,
  sender: Pick<SyncIdentity, 'sign'>,
  senderId: string,
  recipient: { id: string; ecdhPublic: Uint8Array },
  payload: Uint8Array,
  now: number,
): Promise<Outcome<Bytes>> {
  const from = deviceIdBytes(senderId);
  const to = deviceIdBytes(recipient.id);
  if (!from || !to) return fail('device_id');
  const size = envelopeSize(payload.length);
  if (size === null) return fail('too_large');
  const block = new Uint8Array(size - ENVELOPE_OVERHEAD);
  new DataView(block.buffer).setUint32(0, payload.length);
  block.set(payload, 4);
  const message = prims.randomBytes(16);
  const nonce = prims.randomBytes(12);
  let ephemeral;
  try {
    ephemeral = await prims.ephemeralShared(recipient.ecdhPublic);
  } catch {
    return fail('key');
  }
  const key = await envelopeKey(prims, ephemeral.shared, ephemeral.publicKey, recipient.ecdhPublic, {
    from,
    to,
    message,
  });
  ephemeral.shared.fill(0);
  const header = new Uint8Array(HEADER);
  header.set(MAGIC, 0);
  header.set(from, 4);
  header.set(to, 20);
  header.set(message, 36);
  new DataView(header.buffer).setBigUint64(52, BigInt(Math.max(0, Math.floor(now))));
  header.set(ephemeral.publicKey, 60);
  header.set(nonce, 125);
  const sealed = await prims.aesGcmSeal(key, nonce, block, header);
  key.fill(0);
  const signed = concatBytes(header, sealed);
  const signature = await sender.sign(signed);
  const envelope = concatBytes(signed, signature) as Bytes;
  return envelope.length === size ? succeed(envelope) : fail('size');
}

export interface OpenedEnvelope {
  from: string;
  messageId: string;
  sentAt: number;
  payload: Bytes;
  verified: boolean;
  signed: Bytes;
  signature: Bytes;
}

/** The sender id of an envelope (bytes 4 to 20), before anything is checked. */
export function envelopeSender(bytes: Uint8Array): string | null {
  return bytes.length >= 36 ? toBase64url(bytes.subarray(4, 20)) : null;
}

export async function openEnvelope(
  prims: SyncPrims,
  own_: Pick<SyncIdentity, 'ecdhPublic' | 'shared'>,
  ownId: string,
  bytes: Uint8Array,
  senderSig: Uint8Array | null,
): Promise<Outcome<OpenedEnvelope>> {
  const size = bytes.length;
  if (!(ENVELOPE_SIZES as readonly number[]).includes(size)) return fail('size');
  if (!equalBytes(bytes.subarray(0, 4), MAGIC)) return fail('format');
  const mine = deviceIdBytes(ownId);
  if (!mine || !equalBytes(bytes.subarray(20, 36), mine)) return fail('not_mine');
  const signed = own(bytes.subarray(0, size - 64));
  const signature = own(bytes.subarray(size - 64));
  let verified = false;
  if (senderSig) {
    if (!(await prims.verify(senderSig, signature, signed))) return fail('signature');
    verified = true;
  }
  const header = bytes.subarray(0, HEADER);
  const ephemeral = own(bytes.subarray(60, 125));
  let block: Bytes;
  try {
    const shared = await own_.shared(ephemeral);
    const key = await envelopeKey(prims, shared, ephemeral, own_.ecdhPublic, {
      from: bytes.subarray(4, 20),
      to: bytes.subarray(20, 36),
      message: bytes.subarray(36, 52),
    });
    shared.fill(0);
    block = await prims.aesGcmOpen(key, bytes.subarray(125, HEADER), bytes.subarray(HEADER, size - 64), header);
    key.fill(0);
  } catch {
    return fail('decrypt');
  }
  const length = new DataView(block.buffer, block.byteOffset).getUint32(0);
  if (length > block.length - 4) return fail('format');
  const sentAt = Number(new DataView(bytes.buffer, bytes.byteOffset).getBigUint64(52));
  return succeed({
    from: toBase64url(bytes.subarray(4, 20)),
    messageId: toBase64url(bytes.subarray(36, 52)),
    sentAt,
    payload: own(block.subarray(4, 4 + length)),
    verified,
    signed,
    signature,
  });
}

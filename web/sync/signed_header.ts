// The `X-Orvane-Sync` header: the device signs the request label, the method, the path with its
// query exactly as sent, its id, the time, a fresh nonce and the hash of the body text.
import { toBase64url, toHex, utf8 } from './base64url';
import { SYNC_LABELS } from './labels';
import type { SyncPrims } from './prims';

export async function requestSignedText(
  prims: SyncPrims,
  request: { method: string; path: string; body: string; deviceId: string; time: number; nonce: string },
): Promise<string> {
  const bodyHash = toHex(await prims.sha256(utf8(request.body)));
  return [
    SYNC_LABELS.request,
    request.method,
    request.path,
    request.deviceId,
    String(request.time),
    request.nonce,
    bodyHash,
  ].join('\n');
}

export async function syncHeader(
  prims: SyncPrims,
  identity: { sign(data: Uint8Array): Promise<Uint8Array> },
  deviceId: string,
  method: string,
  path: string,
  body: string,
): Promise<string> {
  const time = Math.floor(prims.now());
  const nonce = toBase64url(prims.randomBytes(16));
  const text = await requestSignedText(prims, { method, path, body, deviceId, time, nonce });
  const signature = toBase64url(await identity.sign(utf8(text)));
  return `${deviceId}.${time}.${nonce}.${signature}`;
}

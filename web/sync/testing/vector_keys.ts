// Fixed P-256 keys for the shared vectors: each scalar is SHA-256 of its name, wrapped in the
// minimal PKCS#8 form the phone uses too.
import { fromBase64url, toBase64url, utf8 } from '../base64url';
import type { IdentityKeyMaterial } from '../identity';
import { P256, P256_SIGN, own } from '../prims';

const PKCS8_HEAD = '308141020100301306072a8648ce3d020106082a8648ce3d030107042730250201010420';

const hexBytes = (hex: string): Uint8Array => new Uint8Array(hex.match(/../g)!.map((h) => parseInt(h, 16)));

export const counting = (from: number, length: number): Uint8Array =>
  new Uint8Array(Array.from({ length }, (_, i) => from + i));

export async function vectorPkcs8(name: string): Promise<Uint8Array> {
  const scalar = new Uint8Array(await crypto.subtle.digest('SHA-256', own(utf8(name))));
  const head = hexBytes(PKCS8_HEAD);
  const out = new Uint8Array(head.length + 32);
  out.set(head);
  out.set(scalar, head.length);
  return out;
}

async function publicOf(pkcs8: Uint8Array, algorithm: typeof P256 | typeof P256_SIGN): Promise<Uint8Array> {
  const usages: KeyUsage[] = algorithm.name === 'ECDH' ? ['deriveBits'] : ['sign'];
  const key = await crypto.subtle.importKey('pkcs8', own(pkcs8), algorithm, true, usages);
  const jwk = await crypto.subtle.exportKey('jwk', key);
  const x = fromBase64url(jwk.x!)!;
  const y = fromBase64url(jwk.y!)!;
  const raw = new Uint8Array(65);
  raw[0] = 4;
  raw.set(x, 1);
  raw.set(y, 33);
  return raw;
}

export async function vectorPair(name: string, algorithm: typeof P256 | typeof P256_SIGN) {
  const pkcs8 = await vectorPkcs8(name);
  const raw = await publicOf(pkcs8, algorithm);
  const usages: KeyUsage[] = algorithm.name === 'ECDH' ? ['deriveBits'] : ['sign'];
  const privateKey = await crypto.subtle.importKey('pkcs8', own(pkcs8), algorithm, false, usages);
  const publicKey = await crypto.subtle.importKey(
    'raw',
    own(raw),
    algorithm,
    true,
    algorithm.name === 'ECDH' ? [] : ['verify'],
  );
  return { pkcs8, raw, text: toBase64url(raw), pair: { privateKey, publicKey } as CryptoKeyPair };
}

/** A device's key material from two vector names ("phone-ecdh", "phone-sig"). */
export async function vectorMaterial(ecdhName: string, sigName: string): Promise<IdentityKeyMaterial> {
  const ecdh = await vectorPair(ecdhName, P256);
  const sig = await vectorPair(sigName, P256_SIGN);
  return { ecdhPkcs8: ecdh.pkcs8, ecdhPublic: ecdh.raw, sigPkcs8: sig.pkcs8, sigPublic: sig.raw };
}

/** Randomness that hands out the given byte runs in order, then falls back to real bytes. */
export function scriptedRandom(...runs: Uint8Array[]): (n: number) => Uint8Array {
  const queue = [...runs];
  return (n) => {
    const next = queue.shift();
    if (next && next.length === n) return next;
    const out = new Uint8Array(n);
    crypto.getRandomValues(out);
    return out;
  };
}

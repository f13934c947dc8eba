// A device's sync identity: the two key pairs, kept only wrapped under a key derived from the
// device secret (the web view writes a stored CryptoKey raw to disk), and the sync store's own
// encrypted strings under the history key.
import { concatBytes, fromBase64url, fromUtf8, toBase64url, utf8 } from './base64url';
import { SYNC_LABELS, fail, succeed, type Outcome } from './labels';
import { P256, P256_SIGN, isPublicKey, own, type Bytes, type SyncPrims } from './prims';

export interface SyncKeys {
  wrap: CryptoKey;
  history: CryptoKey;
}

export interface StoredIdentity {
  v: 1;
  credentialId: string;
  ecdhPublic: string;
  sigPublic: string;
  ecdhWrapped: string;
  sigWrapped: string;
}

export interface SyncIdentity {
  ecdhPublic: Bytes;
  sigPublic: Bytes;
  shared(publicKey: Uint8Array): Promise<Bytes>;
  sign(data: Uint8Array): Promise<Bytes>;
}

export interface IdentityKeyMaterial {
  ecdhPkcs8: Uint8Array;
  ecdhPublic: Uint8Array;
  sigPkcs8: Uint8Array;
  sigPublic: Uint8Array;
}

const ZERO_SALT = new Uint8Array(32);

export async function deriveSyncKeys(prims: SyncPrims, secret: Uint8Array): Promise<Outcome<SyncKeys>> {
  if (secret.length < 32) return fail('prf');
  const [wrap, history] = await Promise.all([
    prims.hkdfKey(secret, ZERO_SALT, utf8(SYNC_LABELS.wrap)),
    prims.hkdfKey(secret, ZERO_SALT, utf8(SYNC_LABELS.history)),
  ]);
  return succeed({ wrap, history });
}

const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v.length > 0;

export function parseStoredIdentity(value: unknown): StoredIdentity | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  if (r.v !== 1) return null;
  const fields = ['credentialId', 'ecdhPublic', 'sigPublic', 'ecdhWrapped', 'sigWrapped'] as const;
  if (!fields.every((f) => nonEmptyText(r[f]))) return null;
  return {
    v: 1,
    credentialId: r.credentialId as string,
    ecdhPublic: r.ecdhPublic as string,
    sigPublic: r.sigPublic as string,
    ecdhWrapped: r.ecdhWrapped as string,
    sigWrapped: r.sigWrapped as string,
  };
}

async function wrapKey(prims: SyncPrims, wrap: CryptoKey, pkcs8: Uint8Array, aad: string): Promise<string> {
  const iv = prims.randomBytes(12);
  const sealed = await prims.aesGcmSeal(wrap, iv, pkcs8, utf8(aad));
  return toBase64url(concatBytes(iv, sealed));
}

async function unwrapKey(prims: SyncPrims, wrap: CryptoKey, text: string, aad: string): Promise<Bytes | null> {
  const bytes = fromBase64url(text);
  if (!bytes || bytes.length <= 28) return null;
  try {
    return await prims.aesGcmOpen(wrap, bytes.subarray(0, 12), bytes.subarray(12), utf8(aad));
  } catch {
    return null;
  }
}

/** Wraps given key pairs into a stored identity (the page makes fresh ones, tests fixed ones). */
export async function sealIdentity(
  prims: SyncPrims,
  keys: SyncKeys,
  credentialId: string,
  material: IdentityKeyMaterial,
): Promise<StoredIdentity> {
  return {
    v: 1,
    credentialId,
    ecdhPublic: toBase64url(material.ecdhPublic),
    sigPublic: toBase64url(material.sigPublic),
    ecdhWrapped: await wrapKey(prims, keys.wrap, material.ecdhPkcs8, 'ecdh'),
    sigWrapped: await wrapKey(prims, keys.wrap, material.sigPkcs8, 'sig'),
  };
}

export async function createIdentity(
  prims: SyncPrims,
  keys: SyncKeys,
  credentialId: string,
): Promise<{ stored: StoredIdentity; identity: SyncIdentity }> {
  const subtle = prims.subtle;
  const ecdh = await subtle.generateKey(P256, true, ['deriveBits']);
  const sig = await subtle.generateKey(P256_SIGN, true, ['sign', 'verify']);
  const material: IdentityKeyMaterial = {
    ecdhPkcs8: new Uint8Array(await subtle.exportKey('pkcs8', ecdh.privateKey)),
    ecdhPublic: new Uint8Array(await subtle.exportKey('raw', ecdh.publicKey)),
    sigPkcs8: new Uint8Array(await subtle.exportKey('pkcs8', sig.privateKey)),
    sigPublic: new Uint8Array(await subtle.exportKey('raw', sig.publicKey)),
  };
  const stored = await sealIdentity(prims, keys, credentialId, material);
  material.ecdhPkcs8.fill(0);
  material.sigPkcs8.fill(0);
  const identity = await openIdentity(prims, keys, stored);
  if (!identity.ok) throw new Error('key');
  return { stored, identity: identity.value };
}

/** Unwraps the private keys as non-extractable keys; the PKCS#8 bytes are wiped once imported. */
export async function openIdentity(
  prims: SyncPrims,
  keys: SyncKeys,
  stored: StoredIdentity,
): Promise<Outcome<SyncIdentity>> {
  const ecdhPublic = fromBase64url(stored.ecdhPublic);
  const sigPublic = fromBase64url(stored.sigPublic);
  if (!isPublicKey(ecdhPublic) || !isPublicKey(sigPublic)) return fail('key');
  const ecdhPkcs8 = await unwrapKey(prims, keys.wrap, stored.ecdhWrapped, 'ecdh');
  const sigPkcs8 = await unwrapKey(prims, keys.wrap, stored.sigWrapped, 'sig');
  if (!ecdhPkcs8 || !sigPkcs8) return fail('key');
  const subtle = prims.subtle;
  let ecdhKey: CryptoKey;
  let sigKey: CryptoKey;
  try {
    ecdhKey = await subtle.importKey('pkcs8', ecdhPkcs8, P256, false, ['deriveBits']);
    sigKey = await subtle.importKey('pkcs8', sigPkcs8, P256_SIGN, false, ['sign']);
  } catch {
    return fail('key');
  } finally {
    ecdhPkcs8.fill(0);
    sigPkcs8.fill(0);
  }
  return succeed({
    ecdhPublic: own(ecdhPublic),
    sigPublic: own(sigPublic),
    async shared(publicKey) {
      if (!isPublicKey(publicKey)) throw new Error('key');
      const theirs = await subtle.importKey('raw', own(publicKey), P256, false, []);
      return new Uint8Array(await subtle.deriveBits({ name: 'ECDH', public: theirs }, ecdhKey, 256)) as Bytes;
    },
    async sign(data) {
      return new Uint8Array(await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, sigKey, own(data))) as Bytes;
    },
  });
}

export const STORE_PREFIX = 'qxh1';

/** A sync store string: "qxh1." + IV + "." + ciphertext, bound to its label. */
export async function encryptStoreText(
  prims: SyncPrims,
  history: CryptoKey,
  text: string,
  label: string,
): Promise<string> {
  const iv = prims.randomBytes(12);
  const sealed = await prims.aesGcmSeal(history, iv, utf8(text), utf8(label));
  return `${STORE_PREFIX}.${toBase64url(iv)}.${toBase64url(sealed)}`;
}

export async function decryptStoreText(
  prims: SyncPrims,
  history: CryptoKey,
  text: unknown,
  label: string,
): Promise<Outcome<string>> {
  if (typeof text !== 'string') return fail('blob');
  const parts = text.split('.');
  if (parts.length !== 3 || parts[0] !== STORE_PREFIX) return fail('blob');
  const iv = fromBase64url(parts[1]);
  const sealed = fromBase64url(parts[2]);
  if (!iv || iv.length !== 12 || !sealed || sealed.length < 16) return fail('blob');
  try {
    const plain = fromUtf8(await prims.aesGcmOpen(history, iv, sealed, utf8(label)));
    return plain === null ? fail('blob') : succeed(plain);
  } catch {
    return fail('decrypt');
  }
}

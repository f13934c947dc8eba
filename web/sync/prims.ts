// The primitive set of the sync formats, over the web view's WebCrypto. Randomness, the clock
// and the ephemeral key pair are injected so that the formats can be checked against fixed
// vectors; the page uses the defaults.
export type Bytes = Uint8Array<ArrayBuffer>;

export interface SyncPrims {
  randomBytes(length: number): Bytes;
  now(): number;
  /** A fresh ECDH pair against the recipient's key: its raw public key and the shared secret. */
  ephemeralShared(recipient: Uint8Array): Promise<{ publicKey: Bytes; shared: Bytes }>;
  /** False, never an error, for a malformed key or signature or any failure. */
  verify(publicKey: Uint8Array, signature: Uint8Array, data: Uint8Array): Promise<boolean>;
  hkdf(secret: Uint8Array, salt: Uint8Array, info: Uint8Array, length: number): Promise<Bytes>;
  /** A non-extractable AES-256-GCM key derived with HKDF-SHA-256. */
  hkdfKey(secret: Uint8Array, salt: Uint8Array, info: Uint8Array): Promise<CryptoKey>;
  aesGcmSeal(key: CryptoKey | Uint8Array, iv: Uint8Array, data: Uint8Array, aad: Uint8Array): Promise<Bytes>;
  /** Rejects when the tag does not verify. */
  aesGcmOpen(key: CryptoKey | Uint8Array, iv: Uint8Array, data: Uint8Array, aad: Uint8Array): Promise<Bytes>;
  hmac(key: Uint8Array, data: Uint8Array): Promise<Bytes>;
  sha256(data: Uint8Array): Promise<Bytes>;
  subtle: SubtleCrypto;
}

export interface PrimsOptions {
  crypto?: Crypto;
  random?: (length: number) => Uint8Array;
  now?: () => number;
  ephemeralPair?: () => Promise<CryptoKeyPair>;
}

export const P256 = { name: 'ECDH', namedCurve: 'P-256' } as const;
export const P256_SIGN = { name: 'ECDSA', namedCurve: 'P-256' } as const;

// WebCrypto wants its own buffers; a view over a larger or shared buffer is copied.
export const own = (bytes: Uint8Array): Bytes => new Uint8Array(bytes) as Bytes;

export function isPublicKey(raw: Uint8Array | null | undefined): raw is Uint8Array {
  return !!raw && raw.length === 65 && raw[0] === 0x04;
}

export function webPrims(options: PrimsOptions = {}): SyncPrims {
  const crypto = options.crypto ?? globalThis.crypto;
  const subtle = crypto.subtle;
  const random =
    options.random ??
    ((length: number) => {
      const out = new Uint8Array(length);
      crypto.getRandomValues(out);
      return out;
    });
  const aesKey = (key: CryptoKey | Uint8Array, use: KeyUsage): Promise<CryptoKey> =>
    key instanceof Uint8Array ? subtle.importKey('raw', own(key), 'AES-GCM', false, [use]) : Promise.resolve(key);
  return {
    subtle,
    randomBytes: (length) => own(random(length)),
    now: options.now ?? Date.now,
    async ephemeralShared(recipient) {
      if (!isPublicKey(recipient)) throw new Error('key');
      const pair = options.ephemeralPair
        ? await options.ephemeralPair()
        : await subtle.generateKey(P256, true, ['deriveBits']);
      const theirs = await subtle.importKey('raw', own(recipient), P256, false, []);
      const shared = new Uint8Array(
        await subtle.deriveBits({ name: 'ECDH', public: theirs }, pair.privateKey, 256),
      ) as Bytes;
      const publicKey = new Uint8Array(await subtle.exportKey('raw', pair.publicKey)) as Bytes;
      return { publicKey, shared };
    },
    async verify(publicKey, signature, data) {
      if (!isPublicKey(publicKey) || signature.length !== 64) return false;
      try {
        const key = await subtle.importKey('raw', own(publicKey), P256_SIGN, false, ['verify']);
        return await subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, own(signature), own(data));
      } catch {
        return false;
      }
    },
    async hkdf(secret, salt, info, length) {
      const base = await subtle.importKey('raw', own(secret), 'HKDF', false, ['deriveBits']);
      const bits = await subtle.deriveBits(
        { name: 'HKDF', hash: 'SHA-256', salt: own(salt), info: own(info) },
        base,
        length * 8,
      );
      return new Uint8Array(bits) as Bytes;
    },
    async hkdfKey(secret, salt, info) {
      const base = await subtle.importKey('raw', own(secret), 'HKDF', false, ['deriveKey']);
      return subtle.deriveKey(
        { name: 'HKDF', hash: 'SHA-256', salt: own(salt), info: own(info) },
        base,
        { name: 'AES-GCM', length: 256 },
        false,
        ['encrypt', 'decrypt'],
      );
    },
    async aesGcmSeal(key, iv, data, aad) {
      const k = await aesKey(key, 'encrypt');
      const out = await subtle.encrypt({ name: 'AES-GCM', iv: own(iv), additionalData: own(aad) }, k, own(data));
      return new Uint8Array(out) as Bytes;
    },
    async aesGcmOpen(key, iv, data, aad) {
      const k = await aesKey(key, 'decrypt');
      const out = await subtle.decrypt({ name: 'AES-GCM', iv: own(iv), additionalData: own(aad) }, k, own(data));
      return new Uint8Array(out) as Bytes;
    },
    async hmac(key, data) {
      const k = await subtle.importKey('raw', own(key), { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
      return new Uint8Array(await subtle.sign('HMAC', k, own(data))) as Bytes;
    },
    async sha256(data) {
      return new Uint8Array(await subtle.digest('SHA-256', own(data))) as Bytes;
    },
  };
}

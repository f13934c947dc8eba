// The sync formats against the vectors the phone app shares, and their edge cases, with real
// WebCrypto.
import { describe, expect, it } from 'vitest';
import { fromBase64url, isDeviceId, toBase64url, toHex, utf8 } from './base64url';
import { envelopeKey, envelopeSize, openEnvelope, sealEnvelope } from './envelope';
import { decryptStoreText, deriveSyncKeys, encryptStoreText, openIdentity, sealIdentity } from './identity';
import { framePayloads, joinParts, parsePart } from './payload_parts';
import { P256, webPrims } from './prims';
import { checkWelcomeValue, pairingText, verifyRoster, welcomeValue, type Roster } from './roster';
import { requestSignedText } from './signed_header';
import { signRoster } from './testing/signed_roster';
import { counting, scriptedRandom, vectorMaterial, vectorPair } from './testing/vector_keys';

const MAC_ID = toBase64url(counting(1, 16));
const PHONE_ID = toBase64url(counting(0x11, 16));
const SENT = 1750000000000;

async function device(ecdhName: string, sigName: string, random?: (n: number) => Uint8Array) {
  const prims = webPrims({ random });
  const keys = await deriveSyncKeys(prims, counting(0x40, 32));
  if (!keys.ok) throw new Error(keys.code);
  const stored = await sealIdentity(prims, keys.value, 'cred', await vectorMaterial(ecdhName, sigName));
  const identity = await openIdentity(prims, keys.value, stored);
  if (!identity.ok) throw new Error(identity.code);
  return { prims, stored, identity: identity.value };
}

describe('vectors', () => {
  it('spells the ids and the phone signing key', async () => {
    expect(MAC_ID).toBe('AQIDBAUGBwgJCgsMDQ4PEA');
    const sig = await vectorPair('phone-sig', { name: 'ECDSA', namedCurve: 'P-256' });
    expect(sig.text.startsWith('BECHmgUoaT3N')).toBe(true);
  });

  it('gives the welcome value', async () => {
    const phone = await vectorMaterial('phone-ecdh', 'phone-sig');
    const root = { id: PHONE_ID, ecdh: toBase64url(phone.ecdhPublic), sig: toBase64url(phone.sigPublic) };
    const value = await welcomeValue(webPrims(), counting(0, 16), root, MAC_ID);
    expect(value).toBe('utV2pGBYOtMtSWN0eRzWPbtQNsW4SB0uxkL2BRcMYb0');
    expect(await checkWelcomeValue(webPrims(), counting(0, 16), root, MAC_ID, value)).toBe(true);
    expect(await checkWelcomeValue(webPrims(), counting(0, 16), root, MAC_ID, value.slice(1))).toBe(false);
    expect(await checkWelcomeValue(webPrims(), counting(0, 16), root, MAC_ID, '*')).toBe(false);
  });

  it('gives the store string', async () => {
    const prims = webPrims({ random: scriptedRandom(counting(0xc0, 12)) });
    const keys = await deriveSyncKeys(prims, counting(0, 32));
    if (!keys.ok) throw new Error(keys.code);
    const text = await encryptStoreText(prims, keys.value.history, '{"v":1}', 'state');
    expect(text).toBe('qxh1.wMHCw8TFxsfIycrL.6TaspFam0Qfe0N_Z310p1PgE0scr6eM');
    expect(await decryptStoreText(prims, keys.value.history, text, 'state')).toEqual({ ok: true, value: '{"v":1}' });
    expect(await decryptStoreText(prims, keys.value.history, text, 'settings')).toEqual({ ok: false, code: 'decrypt' });
    for (const bad of ['qxs1.a.b', 'qxh1.abc', 'plain', 42])
      expect(await decryptStoreText(prims, keys.value.history, bad, 'state')).toMatchObject({
        ok: false,
        code: 'blob',
      });
  });

  it('gives the envelope from the phone to the Mac', async () => {
    const ephemeral = await vectorPair('ephemeral', P256);
    const mac = await device('mac-ecdh', 'mac-sig');
    const phone = await device('phone-ecdh', 'phone-sig');
    const prims = webPrims({
      random: scriptedRandom(counting(0xa0, 16), counting(0xb0, 12)),
      ephemeralPair: async () => ephemeral.pair,
    });
    const sealed = await sealEnvelope(
      prims,
      phone.identity,
      PHONE_ID,
      { id: MAC_ID, ecdhPublic: mac.identity.ecdhPublic },
      utf8('{"t":"caught"}'),
      SENT,
    );
    if (!sealed.ok) throw new Error(sealed.code);
    const bytes = sealed.value;
    expect(bytes.length).toBe(1024);
    const shared = await mac.identity.shared(ephemeral.raw);
    const key = await envelopeKey(prims, shared, ephemeral.raw, mac.identity.ecdhPublic, {
      from: counting(0x11, 16),
      to: counting(1, 16),
      message: counting(0xa0, 16),
    });
    expect(toHex(key).startsWith('a7921a434b9f18b8')).toBe(true);
    expect(toHex(await prims.sha256(bytes.subarray(0, 960))).startsWith('88c3c875e7442eab')).toBe(true);
    const opened = await openEnvelope(prims, mac.identity, MAC_ID, bytes, phone.identity.sigPublic);
    expect(opened).toMatchObject({ ok: true, value: { from: PHONE_ID, sentAt: SENT, verified: true } });
    if (opened.ok) expect(new TextDecoder().decode(opened.value.payload)).toBe('{"t":"caught"}');
  });

  it('gives the signed text of a request header', async () => {
    const text = await requestSignedText(webPrims(), {
      method: 'GET',
      path: '/v1/sync/inbox?limit=64',
      body: '',
      deviceId: MAC_ID,
      time: SENT,
      nonce: toBase64url(counting(0xd0, 16)),
    });
    expect(toHex(await webPrims().sha256(utf8(text))).startsWith('654f37d85b0016f2')).toBe(true);
  });
});

describe('base64url and ids', () => {
  it.each([
    ['AQIDBAUGBwgJCgsMDQ4PEA', true],
    ['AQIDBAUGBwgJCgsMDQ4PEB', false], // same bytes, leftover bits set
    ['AQIDBAUGBwgJCgsMDQ4PE', false],
    ['AQIDBAUGBwgJCgsMDQ4PE=', false],
    ['AQIDBAUGBwgJCgsMDQ4P+A', false],
  ])('%s is a device id: %s', (id, ok) => {
    expect(isDeviceId(id)).toBe(ok);
  });

  it('refuses a length with remainder 1 and a foreign character', () => {
    expect(fromBase64url('AAAAA')).toBeNull();
    expect(fromBase64url('AA+A')).toBeNull();
    expect(toBase64url(fromBase64url('AQID')!)).toBe('AQID');
  });
});

describe('envelope edge cases', () => {
  it.each([
    [0, 1024],
    [803, 1024],
    [804, 4096],
    [261923, 262144],
    [261924, null],
  ])('a payload of %i bytes needs %s', (length, size) => {
    expect(envelopeSize(length)).toBe(size);
  });

  it('fails with the codes in order', async () => {
    const mac = await device('mac-ecdh', 'mac-sig');
    const phone = await device('phone-ecdh', 'phone-sig');
    const prims = webPrims();
    const to = { id: MAC_ID, ecdhPublic: mac.identity.ecdhPublic };
    const sealed = await sealEnvelope(prims, phone.identity, PHONE_ID, to, utf8('{}'), SENT);
    if (!sealed.ok) throw new Error(sealed.code);
    const bytes = sealed.value;
    const changed = (at: number) => {
      const copy = new Uint8Array(bytes);
      copy[at] ^= 1;
      return copy;
    };
    const open = (b: Uint8Array, sig: Uint8Array | null = phone.identity.sigPublic, id = MAC_ID) =>
      openEnvelope(prims, mac.identity, id, b, sig);
    expect(await open(bytes.subarray(0, 1000))).toMatchObject({ code: 'size' });
    expect(await open(changed(0))).toMatchObject({ code: 'format' });
    expect(await open(bytes, null, PHONE_ID)).toMatchObject({ code: 'not_mine' });
    expect(await open(changed(70))).toMatchObject({ code: 'signature' });
    expect(await open(changed(70), null)).toMatchObject({ code: 'decrypt' });
    expect(await open(bytes, null)).toMatchObject({ ok: true, value: { verified: false } });
    const large = await sealEnvelope(prims, phone.identity, PHONE_ID, to, new Uint8Array(261924), SENT);
    expect(large).toMatchObject({ code: 'too_large' });
    expect(await sealEnvelope(prims, phone.identity, 'AQIDBAUGBwgJCgsMDQ4PEB', to, utf8('{}'), SENT)).toMatchObject({
      code: 'device_id',
    });
  });
});

describe('roster', () => {
  async function signed(change: (r: Roster) => void = () => undefined) {
    const phone = await device('phone-ecdh', 'phone-sig');
    const mac = await device('mac-ecdh', 'mac-sig');
    const roster: Roster = {
      v: 1,
      root: PHONE_ID,
      version: 3,
      devices: [
        { id: PHONE_ID, kind: 'phone', name: 'Phone', ecdh: phone.stored.ecdhPublic, sig: phone.stored.sigPublic },
        { id: MAC_ID, kind: 'mac', name: 'x'.repeat(80), ecdh: mac.stored.ecdhPublic, sig: mac.stored.sigPublic },
      ],
    };
    change(roster);
    return { roster: await signRoster(phone.identity, roster), root: { id: PHONE_ID, sig: phone.stored.sigPublic } };
  }

  it('accepts a good roster and cuts names', async () => {
    const { roster, root } = await signed();
    const got = await verifyRoster(webPrims(), roster, root, 3);
    expect(got?.devices[1].name).toHaveLength(60);
  });

  it.each<[string, (r: Roster) => void, number]>([
    ['an older version', () => undefined, 4],
    ['the phone listed as a Mac', (r) => void (r.devices[0].kind = 'mac'), 1],
    ['a twice-listed id', (r) => void r.devices.push({ ...r.devices[1] }), 1],
    ['another root', (r) => void (r.root = MAC_ID), 1],
    ['a non-canonical id', (r) => void (r.devices[1].id = 'AQIDBAUGBwgJCgsMDQ4PEB'), 1],
  ])('refuses %s', async (_, change, lowest) => {
    const { roster, root } = await signed(change);
    expect(await verifyRoster(webPrims(), roster, root, lowest)).toBeNull();
  });

  it('refuses a changed body', async () => {
    const { roster, root } = await signed();
    expect(
      await verifyRoster(webPrims(), { ...roster, body: roster.body.replace('Phone', 'Phono') }, root, 1),
    ).toBeNull();
    expect(await verifyRoster(webPrims(), 'nonsense', root, 1)).toBeNull();
  });
});

describe('pairing text and parts', () => {
  it('has six fields for a browser and seven for a Mac', () => {
    const fields = { code: 'C0DE', deviceId: MAC_ID, secret: 's', ecdh: 'e', sig: 'g' };
    expect(pairingText({ ...fields, kind: 'web' }).split(':')).toHaveLength(6);
    expect(
      pairingText({ ...fields, kind: 'mac' })
        .split(':')
        .at(-1),
    ).toBe('mac');
  });

  it('cuts a change of 400,000 bytes into three pieces and joins them in any order', () => {
    const change = { t: 'chat', pad: 'a'.repeat(400_000 - 21) };
    const payloads = framePayloads(change, (n) => new Uint8Array(n));
    const expectedLength = new TextEncoder().encode(JSON.stringify(change)).length;
    expect(expectedLength).toBe(400_000);
    const parts = payloads.map((p) => parsePart(JSON.parse(new TextDecoder().decode(p)))!);
    expect(parts.map((p) => fromBase64url(p.d)!.length)).toEqual([180_000, 180_000, 40_000]);
    expect(joinParts([parts[2], parts[1]])).toBeNull();
    expect(joinParts([parts[2], parts[1], parts[1]])).toBeNull();
    expect(JSON.parse(joinParts([parts[2], parts[0], parts[1]]) as string)).toEqual(change);
  });

  it.each([
    [{ x: 'a', i: 3, n: 3, d: '' }],
    [{ x: 'a', i: -1, n: 3, d: '' }],
    [{ x: 'a', i: 0, n: 0, d: '' }],
    [{ x: 'a', i: 0, n: 1000, d: '' }],
    [{ x: '', i: 0, n: 1, d: '' }],
  ])('refuses the piece %o', (piece) => {
    expect(parsePart(piece)).toBeNull();
  });
});

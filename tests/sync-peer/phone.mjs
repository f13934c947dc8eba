// A scripted phone for the sync tests: the root of a sync group, written from the format tables
// alone in Node's WebCrypto. It imports nothing from the web client, so the two sides meet only
// in the bytes they exchange.
import { webcrypto, createHash } from 'node:crypto';
import { Agent, request } from 'node:https';
import { readFileSync } from 'node:fs';

const subtle = webcrypto.subtle;
export const LABELS = {
  envelope: 'orvane-env-key',
  roster: 'orvane-sync-roster-v1',
  welcome: 'orvane-sync-welcome-v1',
  request: 'orvane-sync-req-v1',
};
const SIZES = [1024, 4096, 16384, 65536, 262144];
const PART = 180_000;
const MAX_PAYLOAD = 262144 - 217 - 4;

export const b64u = (bytes) => Buffer.from(bytes).toString('base64url');
export const unb64u = (text) => new Uint8Array(Buffer.from(text, 'base64url'));
const utf8 = (text) => new Uint8Array(Buffer.from(text, 'utf8'));
const concat = (...parts) => new Uint8Array(Buffer.concat(parts.map((p) => Buffer.from(p))));
const random = (n) => webcrypto.getRandomValues(new Uint8Array(n));
const ECDH = { name: 'ECDH', namedCurve: 'P-256' };
const ECDSA = { name: 'ECDSA', namedCurve: 'P-256' };

export async function newKeys() {
  const ecdh = await subtle.generateKey(ECDH, true, ['deriveBits']);
  const sig = await subtle.generateKey(ECDSA, true, ['sign', 'verify']);
  return {
    ecdh,
    sig,
    ecdhRaw: new Uint8Array(await subtle.exportKey('raw', ecdh.publicKey)),
    sigRaw: new Uint8Array(await subtle.exportKey('raw', sig.publicKey)),
  };
}

async function envelopeKey(shared, ephemeral, recipientEcdh, from, to, message) {
  const base = await subtle.importKey('raw', shared, 'HKDF', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    {
      name: 'HKDF',
      hash: 'SHA-256',
      salt: concat(ephemeral, recipientEcdh),
      info: concat(utf8(LABELS.envelope), from, to, message),
    },
    base,
    256,
  );
  return subtle.importKey('raw', bits, 'AES-GCM', false, ['encrypt', 'decrypt']);
}

export async function seal(keys, fromId, to, payload, sentAt = Date.now()) {
  const size = SIZES.find((s) => payload.length + 4 + 217 <= s);
  if (!size) throw new Error('too_large');
  const block = new Uint8Array(size - 217);
  new DataView(block.buffer).setUint32(0, payload.length);
  block.set(payload, 4);
  const message = random(16);
  const nonce = random(12);
  const eph = await subtle.generateKey(ECDH, true, ['deriveBits']);
  const ephRaw = new Uint8Array(await subtle.exportKey('raw', eph.publicKey));
  const theirs = await subtle.importKey('raw', to.ecdh, ECDH, false, []);
  const shared = new Uint8Array(await subtle.deriveBits({ name: 'ECDH', public: theirs }, eph.privateKey, 256));
  const key = await envelopeKey(shared, ephRaw, to.ecdh, unb64u(fromId), unb64u(to.id), message);
  const header = new Uint8Array(137);
  header.set(utf8('QXS1'), 0);
  header.set(unb64u(fromId), 4);
  header.set(unb64u(to.id), 20);
  header.set(message, 36);
  new DataView(header.buffer).setBigUint64(52, BigInt(sentAt));
  header.set(ephRaw, 60);
  header.set(nonce, 125);
  const sealed = new Uint8Array(
    await subtle.encrypt({ name: 'AES-GCM', iv: nonce, additionalData: header }, key, block),
  );
  const signed = concat(header, sealed);
  const signature = new Uint8Array(await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, keys.sig.privateKey, signed));
  return concat(signed, signature);
}

export async function open(keys, myId, bytes, senderSig) {
  if (!SIZES.includes(bytes.length)) throw new Error('size');
  if (Buffer.from(bytes.subarray(0, 4)).toString() !== 'QXS1') throw new Error('format');
  if (b64u(bytes.subarray(20, 36)) !== myId) throw new Error('not_mine');
  const size = bytes.length;
  const vkey = await subtle.importKey('raw', senderSig, ECDSA, false, ['verify']);
  const ok = await subtle.verify(
    { name: 'ECDSA', hash: 'SHA-256' },
    vkey,
    bytes.subarray(size - 64),
    bytes.subarray(0, size - 64),
  );
  if (!ok) throw new Error('signature');
  const eph = bytes.subarray(60, 125);
  const theirs = await subtle.importKey('raw', eph, ECDH, false, []);
  const shared = new Uint8Array(await subtle.deriveBits({ name: 'ECDH', public: theirs }, keys.ecdh.privateKey, 256));
  const key = await envelopeKey(
    shared,
    eph,
    keys.ecdhRaw,
    bytes.subarray(4, 20),
    bytes.subarray(20, 36),
    bytes.subarray(36, 52),
  );
  const block = new Uint8Array(
    await subtle.decrypt(
      { name: 'AES-GCM', iv: bytes.subarray(125, 137), additionalData: bytes.subarray(0, 137) },
      key,
      bytes.subarray(137, size - 64),
    ),
  );
  const length = new DataView(block.buffer).getUint32(0);
  return {
    from: b64u(bytes.subarray(4, 20)),
    messageId: b64u(bytes.subarray(36, 52)),
    sentAt: Number(new DataView(bytes.buffer, bytes.byteOffset).getBigUint64(52)),
    change: JSON.parse(Buffer.from(block.subarray(4, 4 + length)).toString('utf8')),
  };
}

/** The payloads of one change: itself, or pieces of 180,000 bytes. */
export function frame(change) {
  const bytes = utf8(JSON.stringify(change));
  if (bytes.length <= MAX_PAYLOAD) return [bytes];
  const x = b64u(random(12));
  const n = Math.ceil(bytes.length / PART);
  return Array.from({ length: n }, (_, i) =>
    utf8(JSON.stringify({ t: 'part', x, i, n, d: b64u(bytes.subarray(i * PART, (i + 1) * PART)) })),
  );
}

export async function welcomeMac(secret, root, newId) {
  const key = await subtle.importKey('raw', secret, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
  const lines = [LABELS.welcome, root.id, root.ecdh, root.sig, newId].join('\n');
  return b64u(new Uint8Array(await subtle.sign('HMAC', key, utf8(lines))));
}

export function parsePairing(text) {
  const f = text.split(':');
  if (f[0] !== 'QXS1' || (f.length !== 6 && f.length !== 7)) throw new Error('pairing');
  return {
    code: f[1],
    deviceId: f[2],
    secret: unb64u(f[3]),
    ecdh: f[4],
    sig: f[5],
    kind: f[6] === 'mac' ? 'mac' : 'web',
  };
}

/** The phone: it talks to the stand-in with its own signed requests. */
export async function createPhone({ baseUrl, caPath, token = 'mat_phone', kind = 'phone' }) {
  const keys = await newKeys();
  const agent = new Agent({ ca: readFileSync(caPath) });
  const phone = { keys, id: '', devices: [], version: 0, received: [], sent: [] };

  function http(method, path, bodyText, headers) {
    return new Promise((resolve, reject) => {
      const req = request(
        `${baseUrl}${path}`,
        {
          method,
          agent,
          headers: { 'content-type': 'application/json', authorization: `Bearer ${token}`, ...headers },
        },
        (res) => {
          const chunks = [];
          res.on('data', (c) => chunks.push(c));
          res.on('end', () => {
            const text = Buffer.concat(chunks).toString('utf8');
            let json = {};
            try {
              json = JSON.parse(text);
            } catch {
              // not JSON: the status alone answers
            }
            resolve({ status: res.statusCode, json });
          });
        },
      );
      req.on('error', reject);
      if (bodyText) req.write(bodyText);
      req.end();
    });
  }

  phone.signed = async (method, path, body) => {
    const text = body === undefined ? '' : JSON.stringify(body);
    const time = String(Date.now());
    const nonce = b64u(random(16));
    const hash = createHash('sha256').update(text, 'utf8').digest('hex');
    const signedText = [LABELS.request, method, path, phone.id, time, nonce, hash].join('\n');
    const sig = new Uint8Array(
      await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, keys.sig.privateKey, utf8(signedText)),
    );
    const answer = await http(method, path, text, { 'x-orvane-sync': `${phone.id}.${time}.${nonce}.${b64u(sig)}` });
    if (answer.status < 200 || answer.status > 299)
      throw new Error(`phone ${method} ${path}: ${answer.status} ${JSON.stringify(answer.json)}`);
    return answer.json;
  };

  const name = kind === 'phone' ? 'Phone' : 'Tablet';
  const offered = await http(
    'POST',
    '/v1/sync/link/offer',
    JSON.stringify({ kind, name, ecdh: b64u(keys.ecdhRaw), sig: b64u(keys.sigRaw) }),
  );
  if (offered.status !== 200) throw new Error(`phone offer ${offered.status}`);
  phone.id = offered.json.device_id;
  phone.self = { id: phone.id, kind, name, ecdh: b64u(keys.ecdhRaw), sig: b64u(keys.sigRaw) };
  // Another device of the group (kind "web") shows this text for the phone to scan.
  phone.pairing = `QXS1:${offered.json.code}:${phone.id}:${b64u(random(16))}:${b64u(keys.ecdhRaw)}:${b64u(keys.sigRaw)}`;
  phone.devices = [phone.self];

  phone.signRoster = async (devices = phone.devices, version = phone.version + 1) => {
    const body = JSON.stringify({ v: 1, root: phone.id, version, devices });
    const sig = new Uint8Array(
      await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, keys.sig.privateKey, utf8(`${LABELS.roster}\n${body}`)),
    );
    phone.version = version;
    return { body, sig: b64u(sig) };
  };

  phone.publishRoster = async (devices = phone.devices) => {
    phone.devices = devices;
    const roster = await phone.signRoster(devices);
    await phone.signed('POST', '/v1/sync/roster', { roster });
    return roster;
  };

  /** Sends one change to one device as envelopes (in parts when large); `order` rearranges them. */
  phone.send = async (to, change, { order = (items) => items, sentAt } = {}) => {
    const target = phone.devices.find((d) => d.id === to);
    const blobs = [];
    for (const payload of frame(change))
      blobs.push(b64u(await seal(keys, phone.id, { id: to, ecdh: unb64u(target.ecdh) }, payload, sentAt)));
    const items = order(blobs.map((blob) => ({ to, blob })));
    for (let i = 0; i < items.length; i += 16)
      await phone.signed('POST', '/v1/sync/send', { items: items.slice(i, i + 16) });
    phone.sent.push(change);
    return items.length;
  };

  /** Links the device of a pairing text: accept, roster, welcome. */
  phone.link = async (pairing, { chats = 0 } = {}) => {
    const p = parsePairing(pairing);
    await phone.signed('POST', '/v1/sync/link/accept', { device_id: p.deviceId, code: p.code });
    const device = {
      id: p.deviceId,
      kind: p.kind,
      name: p.kind === 'mac' ? 'Orvane for Linux' : 'Browser',
      ecdh: p.ecdh,
      sig: p.sig,
    };
    const roster = await phone.publishRoster([...phone.devices.filter((d) => d.id !== device.id), device]);
    const mac = await welcomeMac(p.secret, phone.self, p.deviceId);
    await phone.send(p.deviceId, { t: 'welcome', root: phone.self, mac, roster, chats });
    return device;
  };

  /** Pulls and opens every envelope for the phone; joins parts; acknowledges. */
  phone.pull = async () => {
    const got = [];
    const answer = await phone.signed('GET', '/v1/sync/inbox?limit=64');
    const parts = new Map();
    for (const item of answer.items ?? []) {
      const bytes = unb64u(item.blob);
      const sender = phone.devices.find((d) => d.id === b64u(bytes.subarray(4, 20)));
      if (!sender) continue;
      const opened = await open(keys, phone.id, bytes, unb64u(sender.sig));
      if (opened.change.t === 'part') {
        const key = `${opened.from}\n${opened.change.x}`;
        const set = parts.get(key) ?? new Map();
        set.set(opened.change.i, opened.change);
        parts.set(key, set);
        if (set.size === opened.change.n) {
          const bytesAll = Buffer.concat(
            [...Array(opened.change.n).keys()].map((i) => Buffer.from(set.get(i).d, 'base64url')),
          );
          got.push({ ...opened, change: JSON.parse(bytesAll.toString('utf8')) });
        }
      } else got.push(opened);
    }
    const ids = (answer.items ?? []).map((i) => i.id);
    if (ids.length) await phone.signed('POST', '/v1/sync/ack', { ids });
    phone.received.push(...got);
    return got;
  };

  return phone;
}

// Device sync: the service's relay of opaque envelopes between the devices of one sync group.
// The stand-in keeps one group for the whole service (one account).
//
// Calls without the request signature (the bearer is still required):
//   GET  /v1/sync/config                 {enabled}
//   POST /v1/sync/link/offer             {kind, name, ecdh, sig} → {device_id, code, expires_in}; 409 when full.
//                                        The first device offered with kind "phone" becomes the group's root
//                                        at once (it stands in for the phone's own account link).
//   GET  /v1/sync/link/state?device=ID   {state: "waiting" | "linked" | "expired" | "unknown"}
//   POST /v1/sync/reset                  drops the whole group
// Signed calls (X-Orvane-Sync), checked in this order: the bearer (401), then the header (400):
// the device is known, its time is within ±5 min, the nonce is fresh (spent only by an accepted
// call) and the signature verifies with the key of its link offer. A known device outside the
// group gets 403.
//   GET  /v1/sync/devices                {roster, devices: [{id, kind, name, linked_at, last_synced, behind, pending}]}
//   POST /v1/sync/resync {device_id}     {started}: true once per device
//   POST /v1/sync/send {items}           {statuses}: "ok" or "gone"; at most 16 items and 2 MiB of decoded envelopes
//   GET  /v1/sync/inbox?after=&limit=    {items: [{id, blob}], more, behind}
//   POST /v1/sync/ack {ids}              {ok}
//   GET  /v1/sync/wait?seconds=1..25     {changed}, held until something arrives or the time is up
//   POST /v1/sync/leave                  the caller leaves the group
//   Phone only: POST /v1/sync/link/accept {device_id, code}; POST /v1/sync/roster {roster}.
//
// Settings (POST /__control/set):
//   sync.enabled    false turns sync off in the config answer (default true)
//   sync.maxDevices devices a group may hold (default 5)
//   sync.linkTtl    seconds a link code lives (default 180)
//   sync.behind     list of device ids reported behind (default none)
//   sync.fault.ID   faults for recipient ID, every field optional:
//     reorder: true           its inbox is listed newest first
//     duplicate: n            the next n envelopes to it are stored twice
//     drop: n                 the next n envelopes to it vanish (the sender hears "ok")
//     truncate: n             the next n envelopes to it are stored cut short
//     hold: {count, pulls}    the next `count` envelopes stay hidden from its next `pulls` inbox pulls
//     pending: n              its `pending` count in the device list
//     waitNotFound: true      its wait answers 404
//     forbidNext: true        its next signed call answers 403
// Every signed call's record carries `sync` {device, verified} for assertions.
import { webcrypto, randomBytes, createHash } from 'node:crypto';
import { parseJsonObject, sendJson } from '../router.mjs';

const REQUEST_LABEL = 'orvane-sync-req-v1';
const SKEW_MS = 5 * 60_000;
const MAX_WAIT_S = 25;
const SEND_ITEMS = 16;
const SEND_BYTES = 2 * 1024 * 1024;

const b64u = (bytes) => Buffer.from(bytes).toString('base64url');
const fromB64u = (text) => (/^[A-Za-z0-9_-]*$/.test(text) ? Buffer.from(text, 'base64url') : null);

function bearer(req) {
  const match = /^Bearer (\S+)$/.exec(req.headers.authorization ?? '');
  return match ? match[1] : '';
}

async function verifySignature(sigKey, signature, text) {
  try {
    const key = await webcrypto.subtle.importKey('raw', sigKey, { name: 'ECDSA', namedCurve: 'P-256' }, false, [
      'verify',
    ]);
    return await webcrypto.subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, signature, Buffer.from(text, 'utf8'));
  } catch {
    return false;
  }
}

export function register(router, state) {
  const family = {};
  family.reset = () => {
    family.devices = new Map(); // id → {kind, name, ecdh, sig, code, expiresAt, member, linkedAt, lastSynced, inbox, pulls, resynced}
    family.nonces = new Set();
    family.roster = null;
    family.root = null;
    family.seq = 0;
    family.waiters = new Set();
  };
  family.reset();
  state.families.sync = family;

  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);
  const faults = (id) => {
    const key = `sync.fault.${id}`;
    if (!state.settings[key] || typeof state.settings[key] !== 'object') state.settings[key] = {};
    return state.settings[key];
  };
  const members = () => [...family.devices.entries()].filter(([, d]) => d.member);
  const newDeviceId = () => b64u(randomBytes(16));
  // Inbox ids carry characters that must be URL-encoded, so a client that forgets fails here.
  const inboxId = () => `${++family.seq}/+:a`;

  function wake(id) {
    for (const waiter of family.waiters) if (waiter.id === id) waiter.wake();
  }

  function deliver(to, blob, from) {
    const device = family.devices.get(to);
    if (!device || !device.member) return 'gone';
    const f = faults(to);
    if (f.drop > 0) {
      f.drop -= 1;
      return 'ok';
    }
    let stored = blob;
    if (f.truncate > 0) {
      f.truncate -= 1;
      stored = blob.slice(0, Math.floor(blob.length / 2));
    }
    const holdFor = f.hold && f.hold.count > 0 ? (f.hold.count--, f.hold.pulls) : 0;
    const copies = f.duplicate > 0 ? (f.duplicate--, 2) : 1;
    for (let i = 0; i < copies; i++)
      device.inbox.push({ id: inboxId(), blob: stored, from, holdUntil: device.pulls + holdFor });
    wake(to);
    return 'ok';
  }

  function fail(ctx, status, detail, code) {
    sendJson(ctx, status, { detail, code });
  }

  // The bearer first, then the signed header; answers the failure itself and returns null.
  async function signedCaller(ctx) {
    if (!bearer(ctx.req).startsWith('mat_')) return (fail(ctx, 401, 'Sign in again.', 'unauthorized'), null);
    const header = String(ctx.req.headers['x-orvane-sync'] ?? '');
    const parts = header.split('.');
    ctx.record.sync = { device: parts[0] ?? '', verified: false };
    if (parts.length !== 4) return (fail(ctx, 400, 'Bad sync header.', 'sync_header'), null);
    const [id, timeText, nonce, sigText] = parts;
    const device = family.devices.get(id);
    if (!device) return (fail(ctx, 400, 'Unknown device.', 'sync_device'), null);
    const time = Number(timeText);
    if (!/^\d+$/.test(timeText) || Math.abs(Date.now() - time) > SKEW_MS)
      return (fail(ctx, 400, 'Clock skew.', 'sync_time'), null);
    if (!/^[A-Za-z0-9_-]{22}$/.test(nonce) || family.nonces.has(`${id}.${nonce}`))
      return (fail(ctx, 400, 'Nonce spent.', 'sync_nonce'), null);
    const bodyHash = createHash('sha256').update(ctx.body).digest('hex');
    const text = [REQUEST_LABEL, ctx.req.method, ctx.req.url, id, timeText, nonce, bodyHash].join('\n');
    const signature = fromB64u(sigText);
    if (!signature || !(await verifySignature(device.sig, signature, text)))
      return (fail(ctx, 400, 'Bad signature.', 'sync_signature'), null);
    const f = faults(id);
    if (f.forbidNext) {
      delete f.forbidNext;
      return (fail(ctx, 403, 'This device is not linked.', 'sync_removed'), null);
    }
    if (!device.member) return (fail(ctx, 403, 'This device is not linked.', 'sync_removed'), null);
    family.nonces.add(`${id}.${nonce}`);
    ctx.record.sync.verified = true;
    return { id, device };
  }

  const requireBearer = (ctx) => {
    if (bearer(ctx.req).startsWith('mat_')) return true;
    fail(ctx, 401, 'Sign in again.', 'unauthorized');
    return false;
  };

  router.get('/v1/sync/config', (ctx) => {
    if (!requireBearer(ctx)) return;
    sendJson(ctx, 200, { enabled: setting('sync.enabled', true) !== false });
  });

  router.post('/v1/sync/link/offer', (ctx) => {
    if (!requireBearer(ctx)) return;
    const input = parseJsonObject(ctx.body);
    const ecdh = input && typeof input.ecdh === 'string' ? fromB64u(input.ecdh) : null;
    const sig = input && typeof input.sig === 'string' ? fromB64u(input.sig) : null;
    if (
      !input ||
      !['phone', 'web', 'mac'].includes(input.kind) ||
      !ecdh ||
      ecdh.length !== 65 ||
      !sig ||
      sig.length !== 65
    )
      return fail(ctx, 400, 'Bad link offer.', 'bad_offer');
    if (members().length >= setting('sync.maxDevices', 5))
      return fail(ctx, 409, 'No more devices may be linked.', 'full');
    const id = newDeviceId();
    const ttl = setting('sync.linkTtl', 180);
    const isRoot = input.kind === 'phone' && !family.root;
    family.devices.set(id, {
      kind: input.kind,
      name: typeof input.name === 'string' ? input.name.slice(0, 60) : '',
      ecdh,
      sig,
      code: b64u(randomBytes(9)),
      expiresAt: Date.now() + ttl * 1000,
      member: isRoot,
      linkedAt: isRoot ? Date.now() : 0,
      lastSynced: 0,
      inbox: [],
      pulls: 0,
      resynced: false,
    });
    if (isRoot) family.root = id;
    const device = family.devices.get(id);
    sendJson(ctx, 200, { device_id: id, code: device.code, expires_in: ttl });
  });

  router.get('/v1/sync/link/state', (ctx) => {
    if (!requireBearer(ctx)) return;
    const device = family.devices.get(ctx.url.searchParams.get('device') ?? '');
    if (!device) return sendJson(ctx, 200, { state: 'unknown' });
    if (device.member) return sendJson(ctx, 200, { state: 'linked' });
    sendJson(ctx, 200, { state: Date.now() > device.expiresAt ? 'expired' : 'waiting' });
  });

  router.post('/v1/sync/reset', (ctx) => {
    if (!requireBearer(ctx)) return;
    family.reset();
    sendJson(ctx, 200, { ok: true });
  });

  router.post('/v1/sync/link/accept', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    if (caller.id !== family.root) return fail(ctx, 403, 'Only the phone links devices.', 'not_root');
    const input = parseJsonObject(ctx.body) ?? {};
    const device = family.devices.get(input.device_id);
    if (!device || device.code !== input.code) return fail(ctx, 404, 'Unknown link code.', 'unknown_code');
    if (Date.now() > device.expiresAt) return fail(ctx, 410, 'The link code expired.', 'expired');
    if (members().length >= setting('sync.maxDevices', 5))
      return fail(ctx, 409, 'No more devices may be linked.', 'full');
    device.member = true;
    device.linkedAt = Date.now();
    sendJson(ctx, 200, { ok: true });
  });

  router.post('/v1/sync/roster', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    if (caller.id !== family.root) return fail(ctx, 403, 'Only the phone signs the roster.', 'not_root');
    const input = parseJsonObject(ctx.body) ?? {};
    if (!input.roster || typeof input.roster.body !== 'string' || typeof input.roster.sig !== 'string')
      return fail(ctx, 400, 'Bad roster.', 'bad_roster');
    family.roster = { body: input.roster.body, sig: input.roster.sig };
    sendJson(ctx, 200, { ok: true });
  });

  router.get('/v1/sync/devices', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    const behind = new Set(setting('sync.behind', []));
    const devices = members().map(([id, d]) => {
      const f = faults(id);
      return {
        id,
        kind: d.kind,
        name: d.name,
        linked_at: Math.floor(d.linkedAt / 1000),
        last_synced: Math.floor(d.lastSynced / 1000),
        behind: behind.has(id),
        pending: typeof f.pending === 'number' ? f.pending : d.inbox.length,
      };
    });
    sendJson(ctx, 200, { roster: family.roster, devices });
  });

  router.post('/v1/sync/resync', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    const input = parseJsonObject(ctx.body) ?? {};
    const device = family.devices.get(input.device_id);
    const started = !!device && device.member && !device.resynced;
    if (started) device.resynced = true;
    sendJson(ctx, 200, { started });
  });

  router.post('/v1/sync/send', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    const input = parseJsonObject(ctx.body);
    const items = input && Array.isArray(input.items) ? input.items : null;
    if (!items || items.length > SEND_ITEMS) return fail(ctx, 400, 'Too many items.', 'too_many');
    let bytes = 0;
    for (const item of items) {
      const decoded = item && typeof item.blob === 'string' ? fromB64u(item.blob) : null;
      if (!decoded || typeof item.to !== 'string') return fail(ctx, 400, 'Bad item.', 'bad_item');
      bytes += decoded.length;
    }
    if (bytes > SEND_BYTES) return fail(ctx, 413, 'Too large.', 'too_large');
    sendJson(ctx, 200, { statuses: items.map((item) => deliver(item.to, item.blob, caller.id)) });
  });

  router.get('/v1/sync/inbox', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    const { device } = caller;
    const after = ctx.url.searchParams.get('after');
    const limit = Math.min(Math.max(Number(ctx.url.searchParams.get('limit')) || 64, 1), 256);
    if (after === null) device.pulls += 1;
    const visible = device.inbox.filter((item) => item.holdUntil < device.pulls);
    const ordered = faults(caller.id).reorder ? [...visible].reverse() : visible;
    const start = after === null ? 0 : ordered.findIndex((item) => item.id === after) + 1;
    const page = start === 0 && after !== null ? [] : ordered.slice(start, start + limit);
    device.lastSynced = Date.now();
    sendJson(ctx, 200, {
      items: page.map(({ id, blob }) => ({ id, blob })),
      more: start + page.length < ordered.length,
      behind: new Set(setting('sync.behind', [])).has(caller.id),
    });
  });

  router.post('/v1/sync/ack', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    const input = parseJsonObject(ctx.body) ?? {};
    const ids = new Set(Array.isArray(input.ids) ? input.ids.slice(0, 256) : []);
    caller.device.inbox = caller.device.inbox.filter((item) => !ids.has(item.id));
    sendJson(ctx, 200, { ok: true });
  });

  router.get('/v1/sync/wait', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    if (faults(caller.id).waitNotFound) return fail(ctx, 404, 'No long poll.', 'not_found');
    const seconds = Math.min(Math.max(Number(ctx.url.searchParams.get('seconds')) || 1, 1), MAX_WAIT_S);
    const { device } = caller;
    if (device.inbox.some((item) => item.holdUntil < device.pulls + 1)) return sendJson(ctx, 200, { changed: true });
    const changed = await new Promise((resolve) => {
      const waiter = { id: caller.id, wake: () => finish(true) };
      const timer = setTimeout(() => finish(false), seconds * 1000);
      const finish = (value) => {
        clearTimeout(timer);
        family.waiters.delete(waiter);
        resolve(value);
      };
      family.waiters.add(waiter);
      ctx.req.socket.once('close', () => finish(false));
    });
    if (!ctx.res.destroyed) sendJson(ctx, 200, { changed });
  });

  router.post('/v1/sync/leave', async (ctx) => {
    const caller = await signedCaller(ctx);
    if (!caller) return;
    caller.device.member = false;
    caller.device.inbox = [];
    sendJson(ctx, 200, { ok: true });
  });
}

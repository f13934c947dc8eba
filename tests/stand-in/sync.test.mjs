// The stand-in's sync relay: the order of its checks, link codes, the relay's paging and long
// poll, and the scripted phone's independence from the web client.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { webcrypto, createHash } from 'node:crypto';
import { scaled, startService } from './service.mjs';
import { until } from '../lib/time_scale.mjs';
import { createPhone, newKeys, b64u } from '../sync-peer/phone.mjs';

const bearer = { authorization: 'Bearer mat_test' };

async function signedHeader(keys, id, method, path, body = '', { time = Date.now(), nonce } = {}) {
  const n = nonce ?? b64u(webcrypto.getRandomValues(new Uint8Array(16)));
  const hash = createHash('sha256').update(body).digest('hex');
  const text = ['orvane-sync-req-v1', method, path, id, String(time), n, hash].join('\n');
  const sig = await webcrypto.subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, keys.sig.privateKey, Buffer.from(text));
  return `${id}.${time}.${n}.${b64u(new Uint8Array(sig))}`;
}

async function offer(svc, keys, kind = 'mac') {
  const answer = await svc.call(
    'POST',
    '/v1/sync/link/offer',
    { kind, name: 'x', ecdh: b64u(keys.ecdhRaw), sig: b64u(keys.sigRaw) },
    bearer,
  );
  return answer;
}

test('sync relay: bearer first, then the signed header; a nonce is spent only by an accepted call', async (t) => {
  const svc = await startService({ lifetime: 120 });
  t.after(() => svc.stop());
  const phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
  const path = '/v1/sync/devices';
  const good = await signedHeader(phone.keys, phone.id, 'GET', path);
  assert.equal((await svc.call('GET', path, undefined, { 'x-orvane-sync': good })).status, 401);
  const cases = [
    ['no header', {}],
    ['unknown device', { 'x-orvane-sync': good.replace(phone.id, 'AAAAAAAAAAAAAAAAAAAAAA') }],
    [
      'old time',
      { 'x-orvane-sync': await signedHeader(phone.keys, phone.id, 'GET', path, '', { time: Date.now() - 6 * 60_000 }) },
    ],
    ['other path signed', { 'x-orvane-sync': await signedHeader(phone.keys, phone.id, 'GET', '/v1/sync/inbox') }],
  ];
  for (const [name, headers] of cases) {
    const answer = await svc.call('GET', path, undefined, { ...bearer, ...headers });
    assert.equal(answer.status, 400, name);
  }
  // The header refused for its signature did not spend the nonce it shares with a good one.
  const nonce = b64u(webcrypto.getRandomValues(new Uint8Array(16)));
  const badSig = await signedHeader(phone.keys, phone.id, 'GET', '/v1/sync/inbox', '', { nonce });
  assert.equal((await svc.call('GET', path, undefined, { ...bearer, 'x-orvane-sync': badSig })).status, 400);
  const fine = await signedHeader(phone.keys, phone.id, 'GET', path, '', { nonce });
  assert.equal((await svc.call('GET', path, undefined, { ...bearer, 'x-orvane-sync': fine })).status, 200);
  assert.equal((await svc.call('GET', path, undefined, { ...bearer, 'x-orvane-sync': fine })).status, 400);
});

test('sync relay: 403 outside the group, 409 when full, link codes expire', async (t) => {
  const svc = await startService({ lifetime: 120 });
  t.after(() => svc.stop());
  const phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
  const keys = await newKeys();
  const mac = (await offer(svc, keys)).json();
  const path = '/v1/sync/inbox?limit=64';
  const header = await signedHeader(keys, mac.device_id, 'GET', path);
  assert.equal((await svc.call('GET', path, undefined, { ...bearer, 'x-orvane-sync': header })).status, 403);
  const state = async (id) =>
    (await svc.call('GET', `/v1/sync/link/state?device=${id}`, undefined, bearer)).json().state;
  assert.equal(await state(mac.device_id), 'waiting');
  await phone.signed('POST', '/v1/sync/link/accept', { device_id: mac.device_id, code: mac.code });
  assert.equal(await state(mac.device_id), 'linked');
  await svc.set('sync.maxDevices', 2);
  assert.equal((await offer(svc, await newKeys())).status, 409);
  await svc.set('sync.maxDevices', 5);
  await svc.set('sync.linkTtl', 0);
  const late = (await offer(svc, await newKeys())).json();
  // A link that lives 0 ms is expired once the clock has moved on.
  await until('the link offer to expire', async () => (await state(late.device_id)) === 'expired', scaled(2000));
  await assert.rejects(
    phone.signed('POST', '/v1/sync/link/accept', { device_id: late.device_id, code: late.code }),
    /410/,
  );
});

test('sync relay: inbox ids need URL-encoding, pages follow them, resync starts once, wait is bounded', async (t) => {
  const svc = await startService({ lifetime: 120 });
  t.after(() => svc.stop());
  const phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
  const tablet = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath, kind: 'web' });
  await phone.link(tablet.pairing);
  tablet.devices = phone.devices.slice();
  for (let i = 0; i < 3; i++) await tablet.send(phone.id, { t: 'caught' });
  const first = await phone.signed('GET', '/v1/sync/inbox?limit=2');
  assert.match(first.items[0].id, /\/\+:a$/);
  assert.equal(first.more, true);
  const after = encodeURIComponent(first.items[1].id);
  const second = await phone.signed('GET', `/v1/sync/inbox?after=${after}&limit=2`);
  assert.equal(second.items.length, 1);
  assert.equal(second.more, false);
  assert.equal((await phone.signed('POST', '/v1/sync/resync', { device_id: tablet.id })).started, true);
  assert.equal((await phone.signed('POST', '/v1/sync/resync', { device_id: tablet.id })).started, false);
  assert.equal((await tablet.signed('GET', '/v1/sync/wait?seconds=25')).changed, true);
  const started = Date.now();
  assert.equal((await phone.signed('GET', '/v1/sync/wait?seconds=1')).changed, true);
  await phone.signed('POST', '/v1/sync/ack', { ids: [...first.items, ...second.items].map((i) => i.id) });
  assert.equal((await phone.signed('GET', '/v1/sync/wait?seconds=1')).changed, false);
  assert.ok(Date.now() - started < 5000);
});

test('sync relay: a pending override, a 404 wait and a 403 on the next call', async (t) => {
  const svc = await startService({ lifetime: 120 });
  t.after(() => svc.stop());
  const phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
  await svc.set(`sync.fault.${phone.id}`, { pending: 601, waitNotFound: true, forbidNext: true });
  await assert.rejects(phone.signed('GET', '/v1/sync/devices'), /403/);
  const devices = await phone.signed('GET', '/v1/sync/devices');
  assert.equal(devices.devices[0].pending, 601);
  await assert.rejects(phone.signed('GET', '/v1/sync/wait?seconds=1'), /404/);
});

test('the scripted phone imports nothing from the web client', () => {
  const text = readFileSync(new URL('../sync-peer/phone.mjs', import.meta.url), 'utf8');
  const imports = [...text.matchAll(/^import .* from '([^']+)'/gm)].map((m) => m[1]);
  assert.ok(imports.length > 0);
  for (const source of imports) assert.ok(source.startsWith('node:'), source);
});

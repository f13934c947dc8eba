import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startService } from './service.mjs';

const s256 = (text) => createHash('sha256').update(text, 'ascii').digest('base64url');
const verifier = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk';

// The sign-in page's one-time code for this verifier's challenge.
async function signInCode(svc, state = 'st') {
  const page = await svc.call('GET', `/mac/sign-in?challenge=${s256(verifier)}&state=${state}`);
  assert.equal(page.status, 302);
  const callback = new URL(page.headers.location);
  assert.equal(`${callback.protocol}//${callback.host}`, 'orvane-mac://signed-in');
  assert.equal(callback.searchParams.get('state'), state);
  return callback.searchParams.get('code');
}

test('device session: one-time codes bound to the challenge, refresh tokens never rotate', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());

  const code = await signInCode(svc);
  assert.match(code, /^mc1_/);
  assert.equal((await svc.call('POST', '/v1/mac/session', { code, verifier: 'wrong', name: 'Mac app' })).status, 400);
  const other = await signInCode(svc);
  const exchange = await svc.call('POST', '/v1/mac/session', { code: other, verifier, name: 'Mac app' });
  assert.equal(exchange.status, 200);
  const session = exchange.json();
  assert.deepEqual(Object.keys(session), ['access_token', 'expires_in', 'refresh_token', 'device_id', 'account']);
  assert.equal(
    (await svc.call('POST', '/v1/mac/session', { code: other, verifier, name: 'Mac app' })).status,
    400,
    'a code works once',
  );

  const refreshed = await svc.call('POST', '/v1/mac/refresh', { refresh_token: session.refresh_token });
  assert.equal(refreshed.status, 200);
  assert.equal(refreshed.json().refresh_token, session.refresh_token);
  assert.notEqual(refreshed.json().access_token, session.access_token);

  const recorded = (await svc.requests()).filter((r) => r.path === '/v1/mac/session');
  assert.deepEqual(
    recorded.map((r) => r.pkce.matches),
    [false, true, true],
  );

  assert.equal((await svc.call('POST', '/v1/mac/sign-out', { refresh_token: session.refresh_token })).status, 200);
  assert.equal((await svc.call('POST', '/v1/mac/refresh', { refresh_token: session.refresh_token })).status, 401);
});

test('device session: settings shape the answers and a reset forgets every session', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  await svc.set('mac.expiresIn', 30);
  await svc.set('mac.account', null);
  await svc.set('mac.omitRefresh', true);
  const answer = (
    await svc.call('POST', '/v1/mac/session', { code: await signInCode(svc), verifier, name: 'Mac app' })
  ).json();
  assert.equal(answer.expires_in, 30);
  assert.equal('account' in answer, false);
  assert.equal('refresh_token' in answer, false);

  await svc.reset();
  const fresh = (
    await svc.call('POST', '/v1/mac/session', { code: await signInCode(svc), verifier, name: 'Mac app' })
  ).json();
  assert.equal(fresh.account, 'user@example.test');
  await svc.reset();
  assert.equal((await svc.call('POST', '/v1/mac/refresh', { refresh_token: fresh.refresh_token })).status, 401);

  await svc.set('mac.holdSignIn', true);
  const held = await svc.call('GET', `/mac/sign-in?challenge=${s256(verifier)}&state=x`);
  assert.equal(held.status, 200);
  assert.match(held.text, /href="orvane-mac:\/\/signed-in\?state=x&code=mc1_/);
});

test('device session: with --keep-state sessions and sign-outs outlive the run, in a private folder', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'orvane-kept-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const first = await startService({ lifetime: 60, stateDir: dir, keepState: true });
  const kept = await first.signInDevice();
  const left = await first.signInDevice();
  assert.equal((await first.call('POST', '/v1/mac/sign-out', { refresh_token: left.refresh_token })).status, 200);
  await first.stop();
  assert.equal(statSync(dir).mode & 0o777, 0o700);
  assert.equal(statSync(join(dir, 'kept.json')).mode & 0o777, 0o600);

  const second = await startService({ lifetime: 60, stateDir: dir, keepState: true });
  const again = await second.call('POST', '/v1/mac/refresh', { refresh_token: kept.refresh_token });
  assert.equal(again.status, 200);
  assert.equal(again.json().device_id, kept.device_id);
  assert.equal((await second.call('POST', '/v1/mac/refresh', { refresh_token: left.refresh_token })).status, 401);
  assert.equal((await second.signInDevice()).device_id, 'dev_3');
  await second.stop();

  // Without the flag the folder's sessions are not read: a test's stand-in starts empty.
  const plain = await startService({ lifetime: 60, stateDir: dir });
  t.after(() => plain.stop());
  assert.equal((await plain.call('POST', '/v1/mac/refresh', { refresh_token: kept.refresh_token })).status, 401);
});

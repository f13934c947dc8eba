import test from 'node:test';
import assert from 'node:assert/strict';
import { startService } from './service.mjs';

const bearer = (session) => ({ authorization: `Bearer ${session.access_token}` });

test('signed-in Macs: the bearer sees its own entry; removing it revokes that session', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  const mine = await svc.signInDevice();
  const other = await svc.signInDevice();

  assert.equal((await svc.call('GET', '/v1/mac/devices')).status, 401);
  const listed = (await svc.call('GET', '/v1/mac/devices', undefined, bearer(mine))).json().devices;
  assert.deepEqual(
    listed.map((d) => [d.id, d.current]),
    [
      [mine.device_id, true],
      [other.device_id, false],
    ],
  );
  assert.equal(typeof listed[0].createdAt, 'number');

  assert.equal((await svc.call('DELETE', '/v1/mac/devices/nope', undefined, bearer(mine))).status, 404);
  assert.equal((await svc.call('DELETE', `/v1/mac/devices/${other.device_id}`, undefined, bearer(mine))).status, 204);
  assert.equal((await svc.call('POST', '/v1/mac/refresh', { refresh_token: other.refresh_token })).status, 401);
  assert.equal((await svc.call('DELETE', `/v1/mac/devices/${mine.device_id}`, undefined, bearer(mine))).status, 204);
  assert.equal((await svc.call('GET', '/v1/mac/devices', undefined, bearer(mine))).status, 401, 'own entry revoked');
});

test('passkeys: config, wrong password, register, list, delete', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  const me = bearer(await svc.signInDevice());

  assert.deepEqual((await svc.call('GET', '/v1/passkeys/config', undefined, me)).json(), { enabled: true });
  assert.equal((await svc.call('POST', '/v1/passkeys/register/options', { password: 'x' }, me)).status, 401);
  const options = (await svc.call('POST', '/v1/passkeys/register/options', { password: 'correct horse' }, me)).json();
  assert.match(options.options.challenge, /^[A-Za-z0-9_-]+$/);
  const made = await svc.call('POST', '/v1/passkeys/register', { credential: { id: 'cred/1' }, name: 'Linux' }, me);
  assert.equal(made.json().passkey.name, 'Linux');
  assert.deepEqual(
    (await svc.call('GET', '/v1/passkeys', undefined, me)).json().passkeys.map((p) => p.id),
    ['cred/1'],
  );
  assert.equal((await svc.call('DELETE', `/v1/passkeys/${encodeURIComponent('cred/1')}`, undefined, me)).status, 204);
  assert.equal((await svc.call('DELETE', '/v1/passkeys/cred%2F1', undefined, me)).status, 404);

  await svc.set('passkeys.detail', 'Passkeys are paused.');
  const refused = await svc.call('POST', '/v1/passkeys/register', { credential: { id: 'c2' } }, me);
  assert.deepEqual([refused.status, refused.json()], [400, { detail: 'Passkeys are paused.' }]);
});

test('legal notice: none, set, failing, unreadable; early access takes only complete requests', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  const notice = { version: '3', digest: 'a'.repeat(64), title: 'Terms', body: 'B', effective_date: '2026-12-01' };
  const cases = [
    { settings: {}, status: 404 },
    { settings: { 'legal.notice': notice }, status: 200, body: { notice } },
    { settings: { 'legal.notice': null }, status: 200, body: { notice: null } },
    { settings: { 'legal.status': 500 }, status: 500 },
    { settings: { 'legal.body': '{"notice":' }, status: 200, text: '{"notice":' },
  ];
  for (const c of cases) {
    await svc.reset();
    for (const [key, value] of Object.entries(c.settings)) await svc.set(key, value);
    const answer = await svc.call('GET', '/v1/legal-notice');
    assert.equal(answer.status, c.status, JSON.stringify(c.settings));
    if (c.body) assert.deepEqual(answer.json(), c.body);
    if (c.text) assert.equal(answer.text, c.text);
  }

  const full = { name: 'Ann', email: 'a@b.test', industry: 'Law', consent: true };
  assert.equal((await svc.call('POST', '/v1/early-access', { ...full, consent: false })).status, 400);
  assert.equal((await svc.call('POST', '/v1/early-access', { ...full, industry: '  ' })).status, 400);
  assert.equal((await svc.call('POST', '/v1/early-access', full)).status, 200);
});

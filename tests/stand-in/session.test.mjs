import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { startService } from './service.mjs';

function getSession(svc, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = request(`${svc.baseUrl}/v1/session`, { ca: readFileSync(svc.caPath), headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () =>
        resolve({ status: res.statusCode, headers: res.headers, text: Buffer.concat(chunks).toString('utf8') }),
      );
    });
    req.on('error', reject);
    req.end();
  });
}

test('stand-in /v1/session answers SessionInfo, steerable through settings', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  const signedIn = { authorization: 'Bearer mat_abc' };
  const cases = [
    {
      name: 'no token',
      settings: {},
      headers: {},
      expected: { ok: false, required: true, turnstile_site_key: 'stand-in-turnstile', mac_min_version: '1.0.0' },
    },
    {
      name: 'a token of another form',
      settings: {},
      headers: { authorization: 'Bearer other' },
      expected: { ok: false, required: true, turnstile_site_key: 'stand-in-turnstile', mac_min_version: '1.0.0' },
    },
    {
      name: 'a stand-in access token',
      settings: {},
      headers: signedIn,
      expected: {
        ok: true,
        required: true,
        account: 'user@example.test',
        turnstile_site_key: 'stand-in-turnstile',
        mac_min_version: '1.0.0',
      },
    },
    {
      name: 'steered fields',
      settings: {
        'session.macMinVersion': '1.0.9',
        'session.account': '  a@b.test ',
        'session.required': false,
        'session.turnstileKey': null,
      },
      headers: signedIn,
      expected: { ok: true, required: false, account: '  a@b.test ', mac_min_version: '1.0.9' },
    },
    {
      name: 'ok forced off, fields left out',
      settings: {
        'session.ok': false,
        'session.required': null,
        'session.macMinVersion': null,
        'session.turnstileKey': null,
      },
      headers: signedIn,
      expected: { ok: false },
    },
    {
      name: 'ok forced on without a token',
      settings: { 'session.ok': true, 'mac.account': 'm@x.test' },
      headers: {},
      expected: {
        ok: true,
        required: true,
        account: 'm@x.test',
        turnstile_site_key: 'stand-in-turnstile',
        mac_min_version: '1.0.0',
      },
    },
  ];
  for (const c of cases) {
    await svc.reset();
    for (const [key, value] of Object.entries(c.settings)) await svc.set(key, value);
    const answer = await getSession(svc, c.headers);
    assert.equal(answer.status, 200, c.name);
    assert.deepEqual(JSON.parse(answer.text), c.expected, c.name);
  }

  await svc.reset();
  await svc.set('session.body', '<html>not json</html>');
  assert.equal((await getSession(svc)).text, '<html>not json</html>');
});

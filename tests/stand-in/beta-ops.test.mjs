import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startService } from './service.mjs';

const application = (email, extra = {}) => ({
  email,
  answers: { phone: 'iphone' },
  consents: { contact: true, privacy: true, terms: true },
  src: '',
  ...extra,
});
const owner = { authorization: 'Bearer tok-owner' };
const other = { authorization: 'Bearer tok-other' };

test('beta applications: one row per e-mail, the fake token, and the refusal modes', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  await svc.set('ops.tokens', { 'tok-owner': 'owner@example.test' });

  assert.equal((await svc.call('POST', '/v1/beta/apply', application('A@x.test'))).status, 200);
  assert.equal((await svc.call('POST', '/v1/beta/apply', application(' a@x.test ', { src: 'again' }))).status, 200);
  const withToken = await svc.call('POST', '/v1/beta/apply', application('b@x.test', { turnstile: 'stand-in-token' }));
  assert.equal(withToken.status, 200);
  const rows = (await svc.call('GET', '/ops/survey.json', undefined, owner)).json().rows;
  assert.deepEqual(
    rows.map((r) => [r.email, r.src]),
    [
      ['a@x.test', 'again'],
      ['b@x.test', ''],
    ],
  );

  const cases = [
    ['a wrong token', {}, application('c@x.test', { turnstile: 'made-up' }), 403, '{"detail":"Human check failed"}'],
    ['mode 400', { 'beta.mode': '400' }, application('c@x.test'), 400, null],
    ['mode 429', { 'beta.mode': '429' }, application('c@x.test'), 429, null],
    ['mode 403', { 'beta.mode': '403' }, application('c@x.test'), 403, '{"detail":"Human check failed"}'],
    ['mode 500', { 'beta.mode': '500' }, application('c@x.test'), 500, null],
  ];
  for (const [name, settings, body, status, text] of cases) {
    await svc.call('POST', '/__control/set', { key: 'beta.mode', value: '' });
    for (const [key, value] of Object.entries(settings)) await svc.set(key, value);
    const answer = await svc.call('POST', '/v1/beta/apply', body);
    assert.equal(answer.status, status, name);
    if (text) assert.equal(answer.text, text, name);
    if (status === 500) assert.match(answer.headers['content-type'], /text\/html/);
  }
  await svc.set('beta.mode', 'closed');
  await assert.rejects(svc.call('POST', '/v1/beta/apply', application('c@x.test')));
});

test('ops endpoints answer the owner only; the export neutralises formula cells', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  await svc.set('ops.tokens', { 'tok-owner': 'owner@example.test', 'tok-other': 'someone@example.test' });
  const signedIn = await svc.signInDevice();
  for (const [who, headers, status] of [
    ['nobody', {}, 401],
    ['an unknown token', { authorization: 'Bearer nope' }, 401],
    ['another account', other, 403],
    ['a stand-in device of another account', { authorization: `Bearer ${signedIn.access_token}` }, 403],
    ['the owner', owner, 200],
  ]) {
    for (const path of ['/ops/session.json', '/ops/overview.json', '/ops/survey.csv', '/ops/audit.json?limit=200']) {
      assert.equal((await svc.call('GET', path, undefined, headers)).status, status, `${who} ${path}`);
    }
  }
  await svc.set('ops.csv', [
    ['email', 'notes'],
    ['x@y.test', '=HYPERLINK("http://evil")'],
    ['a', '+1'],
    ['b', '-2'],
    ['c', '@d'],
    ['e', '\tf'],
    ['g', '\rh'],
    ['i', 'plain'],
  ]);
  const csv = await svc.call('GET', '/ops/survey.csv', undefined, owner);
  assert.equal(
    csv.text,
    'email,notes\r\nx@y.test,"\'=HYPERLINK(""http://evil"")"\r\na,\'+1\r\nb,\'-2\r\nc,\'@d\r\ne,\'\tf\r\ng,"\'\rh"\r\ni,plain\r\n',
  );
  const audit = (await svc.call('GET', '/ops/audit.json?limit=200', undefined, owner)).json().rows;
  assert.ok(audit.some((row) => row.action === 'beta_export'));
});

test('the public site is served from its folder, never outside it', async (t) => {
  const svc = await startService({ lifetime: 60 });
  const dir = mkdtempSync(join(tmpdir(), 'orvane-site-'));
  t.after(async () => {
    await svc.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  mkdirSync(join(dir, 'assets'));
  writeFileSync(join(dir, 'index.html'), 'start');
  writeFileSync(join(dir, 'help.html'), 'help');
  writeFileSync(join(dir, 'help-mac.html'), 'help mac');
  writeFileSync(join(dir, 'assets', 'a.js'), 'js');
  await svc.set('site.dir', dir);
  for (const [path, status, text] of [
    ['/help', 200, 'help'],
    ['/help/mac', 200, 'help mac'],
    ['/assets/a.js', 200, 'js'],
    ['/beta', 200, 'start'],
    ['/ops/survey', 200, 'start'],
    ['/assets/missing.js', 404, null],
    // The address is normalised before the lookup: this is the start page, not the system's file.
    ['/%2e%2e/%2e%2e/etc/passwd', 200, 'start'],
    ['/%2e%2e/%2e%2e/etc/hostname.txt', 404, null],
  ]) {
    const answer = await svc.call('GET', path);
    assert.equal(answer.status, status, path);
    if (text) assert.equal(answer.text, text, path);
  }
  assert.equal((await svc.call('GET', '/v1/session')).status, 200);
});

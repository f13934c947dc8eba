import test from 'node:test';
import assert from 'node:assert/strict';
import { startService } from './service.mjs';

test('stand-in service: records requests and applies faults once', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  assert.equal((await svc.call('GET', '/health')).status, 200);
  await svc.fault({ path: '/health', status: 503, times: 1 });
  assert.equal((await svc.call('GET', '/health')).status, 503);
  assert.equal((await svc.call('GET', '/health')).status, 200);
  const seen = await svc.requests();
  assert.deepEqual(
    seen.map((r) => r.path),
    ['/health', '/health', '/health'],
  );
});

test('stand-in service: /health answers the steered status and body', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  for (const [value, status, text] of [
    [undefined, 200, '{"ok":true,"context_window":4096,"system_overhead_tokens":1100,"reply_reserve_tokens":1024}'],
    [{ status: 503, body: { ok: false, reason: 'capacity' } }, 503, '{"ok":false,"reason":"capacity"}'],
    [{ body: 'not json' }, 200, 'not json'],
  ]) {
    await svc.set('health', value);
    const answer = await svc.call('GET', '/health');
    assert.equal(answer.status, status);
    assert.equal(answer.text, text);
  }
});

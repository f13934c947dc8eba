import test from 'node:test';
import assert from 'node:assert/strict';
import { startStandIn } from '../../tools/stand-in-service/client.mjs';

test('stand-in service: records requests and applies faults once', async (t) => {
  const svc = await startStandIn({ lifetime: 60 });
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

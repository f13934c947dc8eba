// Sync throughput through the stand-in service over loopback TLS: a Mac's engine pushes and
// pulls 250 and 1,000 Direct chats of about 4 KB each (the pushes as after linking, in
// batches), with the state sealed after every save as the controller stores it. Prints the
// time and the peak heap of each run, and fails when a chat is missing or 4× the chats take
// more than 5× the time. Run: node bench/sync.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';
import { startStandIn } from '../tools/stand-in-service/client.mjs';
import { createPhone } from '../tests/sync-peer/phone.mjs';

// 4× the chats may take at most 5× the time: linear growth with room for a loaded machine.
const BOUND = 5;
const server = await openWebModules();
const svc = await startStandIn({ lifetime: 900 });

function chatRecord(n) {
  const id = `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
  const text = `Notes ${n}: ${'a quiet line of planning text '.repeat(64)}`.slice(0, 1900);
  const messages = [
    { role: 'user', content: text },
    { role: 'assistant', content: `Reply ${n}` },
  ];
  return {
    version: 1,
    meta: {
      id,
      title: `Chat ${n}`,
      createdAt: '2026-01-01T10:00:00.000Z',
      updatedAt: '2026-01-01T11:00:00.000Z',
      conversationMode: 'open_research',
      kind: 'chat',
    },
    snapshot: {
      v: 1,
      conversationId: id,
      mappings: [],
      wireHistory: messages.map((m) => ({ ...m })),
      displayHistory: messages,
      viewMode: 'protected',
      extraNonRehydratable: [],
      conversationMode: 'open_research',
      bookmarkId: id,
    },
  };
}

async function measure(job) {
  global.gc?.();
  let peak = process.memoryUsage().heapUsed;
  const sampler = setInterval(() => {
    peak = Math.max(peak, process.memoryUsage().heapUsed);
  }, 5);
  const started = performance.now();
  await job();
  const ms = performance.now() - started;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().heapUsed);
  return { ms, peakMb: peak / 1024 / 1024 };
}

try {
  const { offerStandInMac } = await server.load('/web/sync/testing/standin_mac.node.ts');
  const figures = {};
  for (const count of [250, 1000]) {
    await svc.reset();
    const phone = await createPhone({ baseUrl: svc.baseUrl, caPath: svc.caPath });
    const mac = await offerStandInMac(svc);
    const records = Array.from({ length: count }, (_, i) => chatRecord(i + 1));
    for (const r of records) mac.chats.records.set(r.meta.id, r);
    await phone.link(mac.pairing);

    // Linking marks every local chat to be sent; each pull sends the next batch of them.
    const push = await measure(async () => {
      await mac.engine.pull();
      for (let i = 0; i < 100 && Object.keys(mac.engine.stateCopy().dirty).length > 0; i++) await mac.engine.pull();
    });
    let received = 0;
    while (received < count) {
      const got = await phone.pull();
      if (got.length === 0) break;
      received += got.filter((g) => g.change.t === 'chat').length;
    }

    mac.chats.records.clear();
    for (const r of records)
      await phone.send(mac.deviceId, {
        t: 'chat',
        rec: { ...r, meta: { ...r.meta, updatedAt: '2026-02-01T00:00:00.000Z' } },
        masked: false,
      });
    const pull = await measure(async () => {
      let applied = 0;
      while (applied < count) {
        const result = await mac.engine.pull();
        if (result.applied === 0) break;
        applied += result.applied;
      }
    });
    figures[count] = { push, pull, received, stored: mac.chats.records.size };
    console.log(
      `${String(count).padStart(5)} chats  push ${push.ms.toFixed(0).padStart(6)} ms  peak ${push.peakMb.toFixed(1)} MB` +
        `  (phone got ${received})  pull ${pull.ms.toFixed(0).padStart(6)} ms  peak ${pull.peakMb.toFixed(1)} MB` +
        `  (stored ${mac.chats.records.size})  state ${((mac.lastSaved()?.length ?? 0) / 1024) | 0} KB sealed`,
    );
  }
  const ratio = (k) => figures[1000][k].ms / figures[250][k].ms;
  console.log(
    `1,000 / 250 time: push ${ratio('push').toFixed(2)}x, pull ${ratio('pull').toFixed(2)}x (linear is 4x, the bound ${BOUND}x)`,
  );
  const faults = [];
  for (const count of [250, 1000]) {
    const { received, stored } = figures[count];
    if (received !== count || stored !== count)
      faults.push(`${count} chats: the phone got ${received}, stored ${stored}`);
  }
  for (const k of ['push', 'pull'])
    if (ratio(k) > BOUND) faults.push(`${k}: ${ratio(k).toFixed(2)}x is over the bound of ${BOUND}x`);
  if (faults.length) {
    console.error(`sync bench FAILED\n${faults.join('\n')}`);
    process.exitCode = 1;
  }
} finally {
  await svc.stop();
  await server.close();
}

// The name model in the application's web view: the cold load (runtime, model and first run),
// the page's longest stall meanwhile, and warm runs, next to the same warm runs in node; then the
// first Kloak send after a start beside a warm one (first_send.mjs).
// Prints figures only.   xvfb-run node bench/ner/run.mjs [--runs N] [--starts N]
import { performance } from 'node:perf_hooks';
import { launchApp, waitFor } from '../../tests/e2e/lib/harness.mjs';
import { openWebModules } from '../lib/web-modules.mjs';
import { firstSendAfterStart } from './first_send.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 30;
const startsArg = process.argv.indexOf('--starts');
const starts = startsArg > 0 ? Number(process.argv[startsArg + 1]) : 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function inWebView() {
  const app = await launchApp({ standIn: true });
  try {
    await app.waitForPage();
    await app.executeAsync(async (count) => {
      const result = { state: 'pending' };
      globalThis.__nerBench = result;
      // A timer every 5 ms: the longest gap between two ticks is the longest the page stood still.
      let last = performance.now();
      let worst = 0;
      const tick = setInterval(() => {
        const now = performance.now();
        worst = Math.max(worst, now - last);
        last = now;
      }, 5);
      const ready = globalThis.__ORVANE_NAME_FINDER_READY__;
      const started = performance.now();
      const ok = await ready();
      result.cold = performance.now() - started;
      result.coldStall = worst;
      worst = 0;
      const warm = [];
      for (let i = 0; i < count; i++) {
        const t = performance.now();
        await ready();
        warm.push(performance.now() - t);
      }
      // One more tick, so a gap that lasted to the end of the runs is counted too.
      await new Promise((r) => setTimeout(r, 20));
      clearInterval(tick);
      Object.assign(result, { ok, warm, warmStall: worst, state: 'done' });
    }, runs);
    let result;
    await waitFor(
      'the name model in the web view',
      async () => {
        result = await app.executeAsync(async () => globalThis.__nerBench);
        return result?.state === 'done';
      },
      { timeoutMs: 300000, intervalMs: 500 },
    );
    return result;
  } finally {
    await app.close();
  }
}

async function inNode() {
  const server = await openWebModules();
  try {
    const model = await server.load('/web/kloak/ner_model.ts');
    const files = await server.load('/web/kloak/testing/ner_files.ts');
    const detector = new model.OnnxNameDetector(
      new model.NerModelLoader({ 'contextual-ner': files.fileNerSources() }),
      {
        throwOnFailure: true,
      },
    );
    let t = performance.now();
    await detector.detect(model.readinessProbe);
    const cold = performance.now() - t;
    const warm = [];
    for (let i = 0; i < runs; i++) {
      t = performance.now();
      await detector.detect(model.readinessProbe);
      warm.push(performance.now() - t);
    }
    return { cold, warm };
  } finally {
    await server.close();
  }
}

const web = await inWebView();
const node = await inNode();
console.log('name model (one probe sentence per run)');
console.log(
  `  web view: model ran ${web.ok}; cold load ${web.cold.toFixed(0)} ms, longest stall ${web.coldStall.toFixed(0)} ms`,
);
console.log(
  `  web view: warm median ${median(web.warm).toFixed(1)} ms, longest stall while warm ${web.warmStall.toFixed(0)} ms`,
);
console.log(`  node:     cold load ${node.cold.toFixed(0)} ms, warm median ${median(node.warm).toFixed(1)} ms`);
console.log(`  warm web view / node: ${(median(web.warm) / median(node.warm)).toFixed(2)}x`);
await firstSendAfterStart(starts);

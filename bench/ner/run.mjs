// The name model in the application's web view: the cold load (runtime, model and first run),
// the page's longest stall meanwhile, and warm runs, next to the same warm runs in node. Then one
// full 128-token window, the web view's onnxruntime-web against onnxruntime-node, one thread
// each; then the first Kloak send after a start beside a warm one (first_send.mjs).
// Prints figures only.   xvfb-run node bench/ner/run.mjs [--runs N] [--starts N]
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { performance } from 'node:perf_hooks';
import { launchApp, waitFor } from '../../tests/e2e/lib/harness.mjs';
import { openWebModules } from '../lib/web-modules.mjs';
import { firstSendAfterStart } from './first_send.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 30;
const startsArg = process.argv.indexOf('--starts');
const starts = startsArg > 0 ? Number(process.argv[startsArg + 1]) : 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)}`;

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

// The runtime's linear memory, which only grows (the weights, the session's buffers and what its
// load needed at most): the largest of those made since this was called, in MiB.
function wasmMemoryWatch() {
  const made = [];
  WebAssembly.Memory = new Proxy(WebAssembly.Memory, {
    construct(Memory, args) {
      const memory = new Memory(...args);
      made.push(memory);
      return memory;
    },
  });
  return () => Math.max(0, ...made.map((m) => m.buffer.byteLength)) / 2 ** 20;
}

async function inNode() {
  const heapMiB = wasmMemoryWatch();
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
    return { cold, warm, heap: heapMiB() };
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
console.log(
  `  node:     cold load ${node.cold.toFixed(0)} ms, warm median ${median(node.warm).toFixed(1)} ms, the runtime's heap ${node.heap.toFixed(1)} MiB`,
);
console.log(`  warm web view / node: ${(median(web.warm) / median(node.warm)).toFixed(2)}x`);
await fullWindow();
await firstSendAfterStart(starts);

// A text of exactly one full window (126 word pieces between [CLS] and [SEP]) and its input ids.
async function fullWindowText(server) {
  const tokenizer = await server.load('/web/kloak/ner_tokenizer.ts');
  const vocab = tokenizer.parseVocabulary(readFileSync('web/kloak/ner/vocab.txt', 'utf8'));
  const sentence = 'Please ask Tamsin Quellby whether the invoice from Lyon reached Ansel Vorlanc on Monday. ';
  let words = sentence.repeat(12).trim().split(' ');
  const windowsOf = (ws) => tokenizer.modelWindows(tokenizer.wordPieces(ws.join(' '), vocab), vocab);
  while (windowsOf(words).length > 1) words = words.slice(0, -1);
  // One-piece words fill the window to its last place.
  while (windowsOf(words)[0].inputIds.length < 128) words = [...words, 'ok'];
  return { text: words.join(' '), inputIds: windowsOf(words)[0].inputIds };
}

// The web view's whole detector call on the window (the page's hook runs it) against one run of
// onnxruntime-node's session on the same ids, in turns of ten runs each.
async function fullWindow() {
  const server = await openWebModules();
  let text;
  let inputIds;
  try {
    ({ text, inputIds } = await fullWindowText(server));
  } finally {
    await server.close();
  }
  const ort = createRequire(import.meta.url)('onnxruntime-node');
  const session = await ort.InferenceSession.create('web/kloak/ner/model.int8.onnx', {
    intraOpNumThreads: 1,
    interOpNumThreads: 1,
    executionMode: 'sequential',
    graphOptimizationLevel: 'all',
  });
  const n = inputIds.length;
  const feeds = {
    input_ids: new ort.Tensor('int64', BigInt64Array.from(inputIds, BigInt), [1, n]),
    attention_mask: new ort.Tensor('int64', new BigInt64Array(n).fill(1n), [1, n]),
    token_type_ids: new ort.Tensor('int64', new BigInt64Array(n), [1, n]),
  };
  const nativeRuns = async (count) => {
    const out = [];
    for (let i = 0; i < count; i++) {
      const t = performance.now();
      await session.run(feeds);
      out.push(performance.now() - t);
    }
    return out;
  };
  await nativeRuns(5);

  const app = await launchApp({ standIn: true });
  const turns = 6;
  const web = [];
  const native = [];
  let simd = false;
  try {
    await app.waitForPage();
    // The first load may take longer than one page script may run: it is started, then awaited.
    await app.executeAsync(async () => {
      const warm = { done: false };
      globalThis.__nerWarm = warm;
      globalThis.__ORVANE_NAME_FINDER_READY__().then((ok) => Object.assign(warm, { ok, done: true }));
      return true;
    });
    await waitFor(
      'the name model loaded in the web view',
      async () => (await app.executeAsync(async () => globalThis.__nerWarm)).done,
      { timeoutMs: 300000, intervalMs: 500 },
    );
    const webRuns = (count) =>
      app.executeAsync(
        async (t, c) => {
          const ready = globalThis.__ORVANE_NAME_FINDER_READY__;
          const out = [];
          for (let i = 0; i < c; i++) {
            const started = performance.now();
            if (!(await ready(t))) return { failed: true };
            out.push(performance.now() - started);
          }
          return { out };
        },
        text,
        count,
      );
    await webRuns(5);
    for (let turn = 0; turn < turns; turn++) {
      const got = await webRuns(10);
      if (got.failed) throw new Error('the name model did not run in the web view');
      web.push(median(got.out));
      native.push(median(await nativeRuns(10)));
    }
    // The assets hold only the runtime's SIMD build, so it ran if the page compiles SIMD at all.
    simd = await app.executeAsync(async () =>
      WebAssembly.validate(
        new Uint8Array([
          0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11,
        ]),
      ),
    );
  } finally {
    await app.close();
  }
  const ratios = web.map((w, i) => w / native[i]);
  console.log(`one full window (${n} tokens), one thread each, ${turns} turns of 10 runs (median, spread of turns)`);
  const builds = readdirSync('web-dist/assets').filter((name) => /^ort-wasm.*\.wasm$/.test(name));
  console.log(`  runtime builds in the assets: ${builds.join(', ')}; the web view compiles SIMD: ${simd}`);
  console.log(`  web view (onnxruntime-web): ${median(web).toFixed(1)} ms (${spread(web)})`);
  console.log(`  onnxruntime-node:           ${median(native).toFixed(1)} ms (${spread(native)})`);
  console.log(`  web view / native: ${median(ratios).toFixed(2)}x (${spread(ratios)}, limit 2x)`);
}

// Where the web process's memory on the chat screen goes: the application signed in against
// the stand-in, its name model loaded, then, one after another in the same web process, the
// pieces of the model's worker as extra workers of the page: a worker with nothing in it, one
// that only evaluates the model reader's module (the load and the decoding, no word list), the runtime
// with its module compiled, the model's session with a few runs, and a second copy of the
// model's own worker loaded on the probe and then ended. Each piece is the growth of the web
// process's anonymous memory (its own pages, which other WebKit programs do not share), by the
// kind of mapping it lies in, after a quiet period; the last line is what ending that worker
// handed back. Prints the medians of the rounds and their spread.
//
//   node bench/startup/web_pieces.mjs [--rounds N]
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  ROOT,
  launchApp,
  processTree,
  quietPeriod,
  waitForChatScreen,
  waitForState,
} from '../../tests/e2e/lib/harness.mjs';

const roundsArg = process.argv.indexOf('--rounds');
const rounds = roundsArg > 0 ? Number(process.argv[roundsArg + 1]) : 3;
const SETTLE_MS = 6000;
const PAGE_SETTLE_MS = 20000;

// The built assets by the name they were given before their hash.
const assets = readdirSync(join(ROOT, 'web-dist/assets'));
const asset = (prefix) => {
  const name = assets.find((a) => a.startsWith(prefix));
  if (!name) throw new Error(`no asset named ${prefix}* in web-dist/assets: build the web client first`);
  return `orvane://localhost/assets/${name}`;
};
const urls = {
  reader: asset('ner_session-'),
  ort: readFileSync(join(ROOT, 'web-dist/assets', asset('ner_assets-').split('/').pop()), 'utf8').match(
    /ort\.wasm\.bundle\.min-[\w-]+\.js/,
  )?.[0],
  wasm: asset('ort-wasm-simd-threaded-'),
  model: asset('model-'),
  worker: asset('name-model-worker-'),
};
if (!urls.ort) throw new Error('the name model worker names no runtime bundle');
urls.ort = `orvane://localhost/assets/${urls.ort}`;

// Anonymous kibibytes of one process by the kind of mapping: code written at run time, blocks
// of 16 MiB and more (the runtime's linear memory lies in one), of 2 to 16 MiB, and smaller.
function anonymousByKind(pid) {
  const kinds = { code: 0, large: 0, middle: 0, small: 0 };
  let kind = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const range = /^([0-9a-f]+)-([0-9a-f]+) (\S+)/.exec(line);
    if (range) {
      const mib = (parseInt(range[2], 16) - parseInt(range[1], 16)) / 1048576;
      kind = range[3].includes('x') ? 'code' : mib >= 16 ? 'large' : mib >= 2 ? 'middle' : 'small';
      continue;
    }
    const anon = /^Anonymous:\s+(\d+)/.exec(line);
    if (anon && kind) kinds[kind] += Number(anon[1]) / 1024;
  }
  return { ...kinds, total: kinds.code + kinds.large + kinds.middle + kinds.small };
}

const commOf = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};
function webProcess(launched) {
  const program = launched.processes().find((p) => p.name === 'orvane');
  const web = program && processTree(program.pid).find((pid) => commOf(pid).startsWith('WebKitWebProces'));
  if (!web) throw new Error('the web process is not running');
  return web;
}

// A module worker of the page from the text of its module; resolves with its first message.
const startWorker = (source) =>
  new Promise((done, fail) => {
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })), {
      type: 'module',
    });
    (globalThis.__benchWorkers ??= []).push(worker);
    worker.onmessage = (e) => done(e.data);
    worker.onerror = (e) => fail(new Error(`worker failed: ${e.message}`));
  });

// The runtime as the model's worker sets it up: one thread, no proxy, its module from the assets.
const runtimeWorker = ({ ort, wasm, model }) => `
const ort = await import(${JSON.stringify(ort)});
ort.env.wasm.numThreads = 1;
ort.env.wasm.proxy = false;
ort.env.wasm.wasmPaths = { wasm: ${JSON.stringify(wasm)} };
self.onmessage = async ({ data }) => {
  try {
    if (data === 'runtime') {
      try { await ort.InferenceSession.create(new Uint8Array(0), { executionProviders: ['wasm'] }); } catch {}
    } else {
      const bytes = new Uint8Array(await (await fetch(${JSON.stringify(model)})).arrayBuffer());
      self.session = await ort.InferenceSession.create(bytes, { executionProviders: ['wasm'], graphOptimizationLevel: 'disabled', executionMode: 'sequential', enableCpuMemArena: true, enableMemPattern: true });
      for (const n of [16, 64, 126, 40]) {
        const tensor = (d) => new ort.Tensor('int64', d, [1, n]);
        const ids = new BigInt64Array(n).fill(2000n);
        ids[0] = 101n;
        ids[n - 1] = 102n;
        await self.session.run({ input_ids: tensor(ids), attention_mask: tensor(new BigInt64Array(n).fill(1n)), token_type_ids: tensor(new BigInt64Array(n)) });
      }
    }
    postMessage('ok');
  } catch (e) {
    postMessage('failed: ' + e);
  }
};
postMessage('ok');`;

const ask = (message) =>
  new Promise((done) => {
    const worker = globalThis.__benchWorkers.at(-1);
    worker.onmessage = (e) => done(e.data);
    worker.postMessage(message);
  });

const PIECES = [
  ['a module worker with nothing in it', (launched) => launched.executeAsync(startWorker, 'postMessage("ok")')],
  [
    "the model reader's module (no word list)",
    (launched) => launched.executeAsync(startWorker, `await import(${JSON.stringify(urls.reader)}); postMessage("ok")`),
  ],
  [
    'the runtime, its module compiled',
    async (launched) => {
      await launched.executeAsync(startWorker, runtimeWorker(urls));
      return launched.executeAsync(ask, 'runtime');
    },
  ],
  ["the model's session and four runs", (launched) => launched.executeAsync(ask, 'session')],
  [
    "the model's own worker, loaded",
    (launched) =>
      launched.executeAsync(
        (url) =>
          new Promise((done, fail) => {
            const worker = new Worker(url, { type: 'module', name: 'bench-name-model' });
            globalThis.__benchModelWorker = worker;
            worker.onmessage = (e) => done('spans' in e.data ? 'ok' : 'failed');
            worker.onerror = (e) => fail(new Error(`worker failed: ${e.message}`));
            worker.postMessage({ id: 1, text: 'Tamsin Quellby moved to Lyon last spring.' });
          }),
        urls.worker,
      ),
  ],
  [
    'handed back when that worker ends',
    (launched) => launched.execute(() => (globalThis.__benchModelWorker.terminate(), 'ok')),
  ],
];

const figures = PIECES.map(() => []);
const pages = [];
for (let round = 0; round < rounds; round++) {
  const launched = await launchApp({ standIn: true, keyring: true });
  try {
    await launched.waitForPage(60000);
    await waitForState(launched, 'login', 60000);
    await launched.execute(() => document.querySelector('button.login-submit').click());
    await waitForState(launched, 'open', 60000);
    await waitForChatScreen(launched);
    if (!(await launched.executeAsync(async () => globalThis.__ORVANE_NAME_FINDER_READY__())))
      throw new Error('the name model did not load');
    // The page goes on handing back what the start and the model's load left for a while.
    await quietPeriod(PAGE_SETTLE_MS);
    const web = webProcess(launched);
    let before = anonymousByKind(web);
    pages.push(before);
    for (const [i, [label, run]] of PIECES.entries()) {
      const answer = await run(launched);
      if (answer !== 'ok') throw new Error(`${label}: ${answer}`);
      await quietPeriod(SETTLE_MS);
      const after = anonymousByKind(web);
      figures[i].push(Object.fromEntries(Object.keys(after).map((k) => [k, after[k] - before[k]])));
      before = after;
    }
  } finally {
    await launched.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)}`;
const kinds = (list) =>
  ['code', 'large', 'middle', 'small'].map((k) => `${k} ${median(list.map((f) => f[k])).toFixed(1)}`).join(', ');
console.log(`web process on the chat screen, anonymous MiB, median of ${rounds} (spread)`);
console.log(
  `  ${'the page with its model loaded'.padEnd(44)}${median(pages.map((p) => p.total))
    .toFixed(1)
    .padStart(7)} (${spread(pages.map((p) => p.total))})   ${kinds(pages)}`,
);
for (const [i, [label]] of PIECES.entries()) {
  const totals = figures[i].map((f) => f.total);
  console.log(
    `  + ${label.padEnd(42)}${median(totals).toFixed(1).padStart(7)} (${spread(totals)})   ${kinds(figures[i])}`,
  );
}
console.log('  (code: written at run time; large: blocks of 16 MiB or more; middle: 2-16 MiB; small: below 2 MiB)');

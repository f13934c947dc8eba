// The name model in the application's web view: the cold load (runtime, model and first run),
// the page's longest stall meanwhile, and warm runs, next to the same warm runs in node; then
// the first Kloak send after each start of the app beside the warm send after it.
// Prints figures only.   xvfb-run node bench/ner/run.mjs [--runs N] [--starts N]
import { cpus, loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { launchApp, typeAndEnter, waitFor, waitForChatScreen, waitForState } from '../../tests/e2e/lib/harness.mjs';
import { openWebModules } from '../lib/web-modules.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = option('runs', 30);
const starts = option('starts', 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(0)}..${Math.max(...xs).toFixed(0)}`;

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

// One send in the open Kloak chat, timed in the page from the Enter key: when the user's
// message shows and when the answer does.
async function timedSend(app, text) {
  await app.execute(() => {
    const slot = { state: 'pending' };
    globalThis.__sendBench = slot;
    const count = (role) => document.querySelectorAll(`.thread-msg[data-role="${role}"]`).length;
    const users = count('user');
    const answers = count('assistant');
    let pressed;
    const onKey = (event) => {
      if (event.key === 'Enter' && pressed === undefined) pressed = performance.now();
    };
    document.addEventListener('keydown', onKey, true);
    const watch = new MutationObserver(() => {
      if (pressed === undefined) return;
      const now = performance.now();
      if (slot.shown === undefined && count('user') > users) slot.shown = now - pressed;
      if (count('assistant') > answers) {
        slot.answered = now - pressed;
        slot.state = 'done';
        watch.disconnect();
        document.removeEventListener('keydown', onKey, true);
      }
    });
    watch.observe(document.body, { childList: true, subtree: true });
  });
  await typeAndEnter(app, text);
  return waitFor(
    'the answer',
    async () => {
      const slot = await app.execute(() => globalThis.__sendBench);
      if (await app.execute(() => document.querySelector('[role="dialog"] .chip.kloak') !== null))
        throw new Error('the bench text asked for a review');
      return slot.state === 'done' ? slot : null;
    },
    { timeoutMs: 120000, intervalMs: 100 },
  );
}

// The first Kloak send right after each start (the model loading meanwhile) and a warm one
// after it, in the same chat.
async function firstSends() {
  const app = await launchApp({ standIn: true, keyring: true });
  const first = [];
  const warm = [];
  try {
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 60000);
    await waitForChatScreen(app);
    await app.execute(() => localStorage.setItem('orvane.default-research.v1', '0'));
    for (let i = 0; i < starts; i++) {
      console.error(`start ${i + 1} of ${starts}`);
      await app.restart();
      await app.waitForPage(60000);
      await waitForState(app, 'open', 60000);
      await waitForChatScreen(app);
      first.push(await timedSend(app, 'Please draft a short note about the harbour festival next week.'));
      warm.push(await timedSend(app, 'Now make the note a little shorter and friendlier.'));
    }
  } finally {
    await app.close();
  }
  return { first, warm };
}

const sends = await firstSends();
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
const answered = (xs) => xs.map((x) => x.answered);
const shown = (xs) => xs.map((x) => x.shown);
const firstMs = median(answered(sends.first));
const warmMs = median(answered(sends.warm));
console.log(
  `first Kloak send after start, ${starts} starts (median, spread), load ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`,
);
console.log(
  `  first send: answer ${firstMs.toFixed(0)} ms (${spread(answered(sends.first))}), own message shown ${median(shown(sends.first)).toFixed(0)} ms (${spread(shown(sends.first))})`,
);
console.log(
  `  warm send:  answer ${warmMs.toFixed(0)} ms (${spread(answered(sends.warm))}), own message shown ${median(shown(sends.warm)).toFixed(0)} ms (${spread(shown(sends.warm))})`,
);
console.log(
  `  first - warm: ${(firstMs - warmMs).toFixed(0)} ms (target: within 2000 ms on an idle machine), first / warm ${(firstMs / warmMs).toFixed(2)}x`,
);

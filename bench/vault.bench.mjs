// Round trip of vault_seal + vault_open through the page bridge in the real application, next to
// AES-GCM of the same data with the page's own WebCrypto. Timed inside the page once the start
// screen has settled, so neither the WebDriver round trips nor the start's own loading count.
// Seven runs, the two interleaved in each; prints the medians, the ratio and their spread over the
// runs beside the aims (1 MiB within 2 times WebCrypto, 1 KiB within 1 ms), then the floors of
// the channels a call can take. Figures only: nothing here passes or fails.
import { launchApp, waitFor } from '../tests/e2e/lib/harness.mjs';

const RUNS = 7;
const SIZES = [
  { name: '1 KiB', bytes: 1024, rounds: 100, aim: 'bridge within 1 ms' },
  { name: '1 MiB', bytes: 1024 * 1024, rounds: 5, aim: 'ratio within 2' },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs, digits) => `${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}`;
const cell = (xs, digits = 3) => `${median(xs).toFixed(digits)} (${spread(xs, digits)})`.padEnd(24);

// The start screen is up and has fetched nothing new for a second.
async function settled(app) {
  let last = -1;
  let since = Date.now();
  await waitFor(
    'the start screen to settle',
    async () => {
      const { state, resources } = await app.execute(() => ({
        state: document.querySelector('[data-start-state]')?.getAttribute('data-start-state') ?? 'loading',
        resources: performance.getEntriesByType('resource').length,
      }));
      if (resources !== last || state === 'loading') {
        last = resources;
        since = Date.now();
      }
      return Date.now() - since >= 1000;
    },
    { timeoutMs: 60000, intervalMs: 200 },
  );
}

// The floors of RUNS runs in `app`'s page.
async function channelFloors(app) {
  const floors = [];
  for (let run = 0; run < RUNS; run += 1) {
    floors.push(
      await app.executeAsync(async () => {
        const bridge = globalThis.__ORVANE_BRIDGE__;
        const bytes = globalThis.__ORVANE_BYTES__;
        const mean = async (n, call) => {
          await call();
          const start = performance.now();
          for (let i = 0; i < n; i += 1) await call();
          return (performance.now() - start) / n;
        };
        const megabyte = 'x'.repeat(1024 * 1024);
        const encoded = new TextEncoder().encode(megabyte);
        const none = new Uint8Array(0);
        const byteRoad = (text) =>
          new Promise((resolve) => {
            if (!bytes('bench_no_such_command', '', none, text, resolve)) resolve();
          });
        const refused = (args) => bridge.invoke('bench_no_such_command', args).catch(() => undefined);
        return {
          bytesEmpty: typeof bytes === 'function' ? await mean(100, () => byteRoad(none)) : NaN,
          bytesMiB: typeof bytes === 'function' ? await mean(10, () => byteRoad(encoded)) : NaN,
          empty: await mean(100, () => refused({})),
          textMiB: await mean(10, () => refused({ plain: megabyte })),
          postMiB: await mean(10, async () =>
            (await fetch('/index.html', { method: 'POST', body: megabyte })).arrayBuffer(),
          ),
        };
      }),
    );
  }
  return floors;
}

let app = await launchApp({ keyring: true });
try {
  await app.waitForPage();
  await settled(app);
  console.log(`vault round trip (seal + open), mean per round; median of ${RUNS} runs (spread)`);
  console.log(`size    ${'bridge (ms)'.padEnd(24)}${'webcrypto (ms)'.padEnd(24)}${'ratio'.padEnd(24)}aim`);
  for (const { name, bytes, rounds, aim } of SIZES) {
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      runs.push(
        await app.executeAsync(
          async (size, n) => {
            const bridge = globalThis.__ORVANE_BRIDGE__;
            const plain = 'x'.repeat(size);
            const label = 'bench';
            await bridge.invoke('vault_seal', { plain: 'warm', label }); // loads the key once
            let start = performance.now();
            for (let i = 0; i < n; i += 1) {
              const blob = await bridge.invoke('vault_seal', { plain, label });
              const back = await bridge.invoke('vault_open', { blob, label });
              if (back.length !== plain.length) throw new Error('round trip changed the text');
            }
            const viaBridge = (performance.now() - start) / n;

            const key = await crypto.subtle.importKey(
              'raw',
              crypto.getRandomValues(new Uint8Array(32)),
              'AES-GCM',
              false,
              ['encrypt', 'decrypt'],
            );
            const data = new TextEncoder().encode(plain);
            const ad = new TextEncoder().encode(label);
            start = performance.now();
            for (let i = 0; i < n; i += 1) {
              const iv = crypto.getRandomValues(new Uint8Array(12));
              const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: ad }, key, data);
              const opened = await crypto.subtle.decrypt({ name: 'AES-GCM', iv, additionalData: ad }, key, sealed);
              if (opened.byteLength !== data.byteLength) throw new Error('round trip changed the data');
            }
            return { viaBridge, inPage: (performance.now() - start) / n };
          },
          bytes,
          rounds,
        ),
      );
    }
    const bridge = runs.map((r) => r.viaBridge);
    const inPage = runs.map((r) => r.inPage);
    const ratios = runs.map((r) => r.viaBridge / r.inPage);
    console.log(`${name.padEnd(8)}${cell(bridge)}${cell(inPage)}${cell(ratios, 2)}${aim}`);
  }

  // What each channel costs with no command body behind it: a call the host refuses by name, with
  // no text and with 1 MiB of it, on the byte road (the extension's function, without the key,
  // over the page's socket) and on the script message; and the same megabyte posted to the app's
  // own scheme.
  const floors = await channelFloors(app);
  const floor = (label, key, runs = floors) => console.log(`${label.padEnd(52)}${cell(runs.map((f) => f[key]))}`);
  console.log(`channel floor, one way, mean per call (ms); median of ${RUNS} runs (spread)`);
  floor('byte road over the socket, refused call, no text', 'bytesEmpty');
  floor('byte road over the socket, refused call, 1 MiB', 'bytesMiB');
  floor('script message, refused call, no args', 'empty');
  floor('script message, refused call, 1 MiB', 'textMiB');
  floor('scheme POST, 1 MiB body', 'postMiB');
  // The byte road's user message, which calls take until the socket is up: an app whose host
  // hands the page no socket.
  await app.close().catch((err) => console.error(`cleanup: ${err.message}`));
  app = await launchApp({ keyring: true, env: { ORVANE_TEST_NO_BYTE_SOCKET: '1' } });
  await app.waitForPage();
  await settled(app);
  const byMessage = await channelFloors(app);
  floor('byte road by user message, refused call, no text', 'bytesEmpty', byMessage);
  floor('byte road by user message, refused call, 1 MiB', 'bytesMiB', byMessage);
} finally {
  // The figures are out; a profile folder that will not go away is no reason to fail.
  await app.close().catch((err) => console.error(`cleanup: ${err.message}`));
}

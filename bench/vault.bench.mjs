// Round trip of vault_seal + vault_open through the bridge in the real application, next to
// AES-GCM of the same data with the page's own WebCrypto. Timed inside the page, so the
// WebDriver round trips are not counted. Prints figures only: the ratio of the two, against the
// aim of at most 3 times WebCrypto for 1 MiB, and the 1 KiB round trip against 0.5 ms.
import { launchApp } from '../tests/e2e/lib/harness.mjs';

const SIZES = [
  { name: '1 KiB', bytes: 1024, rounds: 200, aim: 'bridge within 0.5 ms' },
  { name: '1 MiB', bytes: 1024 * 1024, rounds: 10, aim: 'ratio within 3' },
];

const app = await launchApp({ keyring: true });
try {
  await app.waitForPage();
  console.log('vault round trip (seal + open), mean per round');
  console.log('size     bridge (ms)   webcrypto (ms)   ratio   aim');
  for (const { name, bytes, rounds, aim } of SIZES) {
    const figures = await app.executeAsync(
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

        const key = await crypto.subtle.importKey('raw', crypto.getRandomValues(new Uint8Array(32)), 'AES-GCM', false, [
          'encrypt',
          'decrypt',
        ]);
        const data = new TextEncoder().encode(plain);
        const ad = new TextEncoder().encode(label);
        start = performance.now();
        for (let i = 0; i < n; i += 1) {
          const iv = crypto.getRandomValues(new Uint8Array(12));
          const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: ad }, key, data);
          const opened = await crypto.subtle.decrypt({ name: 'AES-GCM', iv, additionalData: ad }, key, sealed);
          if (opened.byteLength !== data.byteLength) throw new Error('round trip changed the data');
        }
        const inPage = (performance.now() - start) / n;
        return { viaBridge, inPage };
      },
      bytes,
      rounds,
    );
    const ratio = figures.viaBridge / figures.inPage;
    console.log(
      `${name.padEnd(8)} ${figures.viaBridge.toFixed(3).padStart(11)}   ${figures.inPage.toFixed(3).padStart(14)}` +
        `   ${ratio.toFixed(1).padStart(5)}   ${aim}`,
    );
  }
  // What the channel itself costs, with no command body behind it: a call the shell refuses by
  // name before reading its arguments, empty and with 1 MiB of text, and the same megabyte
  // posted to the app's own scheme. A seal or open cannot be cheaper than these.
  const floor = await app.executeAsync(async () => {
    const bridge = globalThis.__ORVANE_BRIDGE__;
    const mean = async (n, call) => {
      await call();
      const start = performance.now();
      for (let i = 0; i < n; i += 1) await call();
      return (performance.now() - start) / n;
    };
    const megabyte = 'x'.repeat(1024 * 1024);
    const refused = (args) => bridge.invoke('bench_no_such_command', args).catch(() => undefined);
    return {
      empty: await mean(200, () => refused({})),
      textMiB: await mean(10, () => refused({ plain: megabyte })),
      postMiB: await mean(10, async () =>
        (await fetch('/index.html', { method: 'POST', body: megabyte })).arrayBuffer(),
      ),
    };
  });
  console.log('channel floor, one way, mean per call (ms)');
  console.log(`refused call, no arguments   ${floor.empty.toFixed(3).padStart(8)}`);
  console.log(`refused call, 1 MiB of text  ${floor.textMiB.toFixed(3).padStart(8)}`);
  console.log(`scheme POST, 1 MiB body      ${floor.postMiB.toFixed(3).padStart(8)}`);
} finally {
  // The figures are out; a profile folder that will not go away is no reason to fail.
  await app.close().catch((err) => console.error(`cleanup: ${err.message}`));
}

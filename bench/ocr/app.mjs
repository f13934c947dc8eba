// Reading a photo in the running application: `read_text` over the page bridge, in the app as
// built and as installed by tools/install-user.sh, beside the `tesseract` command line on the
// same four-line page, runs interleaved so all meet the same load. The command line runs as it
// comes (its OpenMP team spins on every core, so a busy machine slows it most) and held to one
// thread, the work the app does. The app's figure is timed in the page, from the call to its
// answer. Prints figures only.   xvfb-run node bench/ocr/app.mjs [--runs N]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { APP_BINARY, ROOT, launchApp, waitFor } from '../../tests/e2e/lib/harness.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 5;
const LINES = [
  'Invoice for Tamsin Quellby',
  'Rechnung an Jörg Müller, Hauptstraße 5',
  'Due on 14 March 2025',
  'Total amount 1,240.00 EUR',
];
const best = (xs) => Math.min(...xs);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(1).padStart(8);

function cliRead(file, env = {}) {
  const started = performance.now();
  const run = spawnSync('tesseract', [file, '-', '-l', 'eng', '--oem', '1'], {
    stdio: 'ignore',
    timeout: 600000,
    env: { ...process.env, ...env },
  });
  return run.status === 0 ? performance.now() - started : null;
}

async function measure(binary, file) {
  const imageBase64 = readFileSync(file).toString('base64');
  // English alone in the app, as `-l eng` on the command line.
  const app = await launchApp({ binary, env: { LANGUAGE: 'en_US', LANG: 'en_US.UTF-8' } });
  try {
    await app.waitForPage();
    const appMs = [];
    const cliMs = [];
    const oneMs = [];
    let bytes = 0;
    for (let i = 0; i < runs; i++) {
      // Timed in the page; the result is fetched by polling, since a read held up by a
      // spinning team may outlast any one WebDriver call.
      await app.execute((b64) => {
        const slot = { state: 'pending' };
        globalThis.__ocrBench = slot;
        const started = performance.now();
        globalThis.__ORVANE_BRIDGE__.invoke('read_text', { imageBase64: b64 }).then(
          (text) => Object.assign(slot, { state: 'done', ms: performance.now() - started, text }),
          (error) => Object.assign(slot, { state: 'failed', error: String(error) }),
        );
      }, imageBase64);
      const read = await waitFor(
        'read_text',
        async () => {
          const slot = await app.execute(() => globalThis.__ocrBench);
          return slot.state === 'pending' ? null : slot;
        },
        { timeoutMs: 900000, intervalMs: 200 },
      );
      if (read.state !== 'done') throw new Error(`read_text: ${read.error}`);
      appMs.push(read.ms);
      bytes = Buffer.byteLength(read.text);
      const cli = cliRead(file);
      if (cli !== null) cliMs.push(cli);
      const one = cliRead(file, { OMP_THREAD_LIMIT: '1' });
      if (one !== null) oneMs.push(one);
    }
    return { appMs, cliMs, oneMs, bytes };
  } finally {
    await app.close();
  }
}

const work = mkdtempSync(join(tmpdir(), 'orvane-ocr-bench-'));
try {
  const made = spawnSync('/usr/bin/python3', [join(ROOT, 'tests/e2e/lib/text-images.py'), work, ...LINES], {
    encoding: 'utf8',
  });
  if (made.status !== 0) throw new Error(made.stderr);
  const png = made.stdout
    .split('\n')
    .find((l) => l.startsWith('png '))
    .slice(4);
  const prefix = join(work, 'prefix');
  const install = spawnSync(
    join(ROOT, 'tools/install-user.sh'),
    ['--root', prefix, '--binary', APP_BINARY, '--polkit-actions', join(work, 'polkit')],
    { stdio: 'ignore' },
  );
  if (install.status !== 0) throw new Error('tools/install-user.sh failed');

  console.log(
    `read_text of a four-line page in the app, ${runs} runs (best / median), load ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`,
  );
  for (const [name, binary] of [
    ['as built', APP_BINARY],
    ['as installed', join(prefix, 'bin/orvane')],
  ]) {
    const { appMs, cliMs, oneMs, bytes } = await measure(binary, png);
    console.log(`  app ${name.padEnd(17)}${ms(best(appMs))} / ${ms(median(appMs))} ms  (${bytes} bytes of text)`);
    if (cliMs.length < runs || oneMs.length < runs) {
      console.log(
        '  tesseract            not run (the `tesseract` command is missing or failed; Debian package tesseract-ocr)',
      );
      continue;
    }
    const ratio = (a, b) => `${(best(a) / best(b)).toFixed(2).padStart(8)}x / ${(median(a) / median(b)).toFixed(2)}x`;
    console.log(`  tesseract            ${ms(best(cliMs))} / ${ms(median(cliMs))} ms  (the command line, same page)`);
    console.log(`  tesseract, 1 thread  ${ms(best(oneMs))} / ${ms(median(oneMs))} ms  (OMP_THREAD_LIMIT=1)`);
    console.log(`  app / tesseract      ${ratio(appMs, cliMs)} (target: within 1.5x)`);
    console.log(`  app / 1 thread       ${ratio(appMs, oneMs)}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

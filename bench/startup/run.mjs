// Start-up benchmark: time from launch to the first contentful paint of the application's
// start page, next to the same measure for a bare WebKitGTK window serving one static page
// from a custom scheme. Prints both medians and their ratio.
//
//   node bench/startup/run.mjs [--runs N]
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 7;

function launchToPaint(binary) {
  const profile = mkdtempSync(join(tmpdir(), 'orvane-bench-'));
  const env = {
    ...process.env,
    ORVANE_BENCH_REPORT_PAINT: '1',
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    NO_AT_BRIDGE: '1',
    GDK_BACKEND: 'x11',
  };
  for (const [k, d] of [
    ['HOME', 'home'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
    ['XDG_CONFIG_HOME', 'config'],
  ]) {
    env[k] = join(profile, d);
    mkdirSync(env[k], { recursive: true });
  }
  return new Promise((res, rej) => {
    const started = Date.now();
    const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    const timer = setTimeout(() => finish(new Error(`${binary}: no paint within 30 s`)), 30000);
    let out = '';
    let done = false;
    // Settles only once the process is gone, so the next launch never meets this one.
    function finish(err, value) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      const settle = () => {
        rmSync(profile, { recursive: true, force: true });
        if (err) rej(err);
        else res(value);
      };
      if (child.exitCode !== null || child.signalCode !== null) return settle();
      child.once('exit', settle);
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
    child.stdout.on('data', (d) => {
      out += d;
      const m = /first-paint-epoch-ms ([\d.]+)/.exec(out);
      if (m) finish(null, Number(m[1]) - started);
    });
    child.once('exit', (code) => finish(new Error(`${binary} exited (${code}) before its first paint`)));
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const subjects = {
  app: join(root, 'build/test/orvane'),
  bare: join(root, 'build/test/bench/startup/bench_bare_window'),
};
const times = { app: [], bare: [] };
// Interleaved, so that a slow phase of the machine weighs on both alike.
for (let i = 0; i < runs; i++) {
  for (const name of ['bare', 'app']) times[name].push(await launchToPaint(subjects[name]));
}
const app = median(times.app);
const bare = median(times.bare);
console.log(`startup: launch to first paint, median of ${runs}`);
console.log(`  application  ${app.toFixed(1)} ms   (${times.app.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`  bare window  ${bare.toFixed(1)} ms   (${times.bare.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`  ratio        ${(app / bare).toFixed(2)}`);

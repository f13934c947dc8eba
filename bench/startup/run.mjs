// Start-up benchmark: time from launch to the first contentful paint of the application's
// start page, next to the same measure for a bare WebKitGTK window serving one static page
// from a custom scheme; then the memory both hold once settled: the proportional set size of
// the same processes on both sides (the program, its WebKit web process and its network
// process, nothing else of its tree), the bare window 8 s and 20 s after its paint, the
// application 8 s after its sign-in screen is up and 8 s and 20 s after its chat screen is up
// with the name model loaded. Prints each process, the medians, their spread and the ratios.
//
//   node bench/startup/run.mjs [--runs N] [--memory-runs N]
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp, processTree, quietPeriod, waitForChatScreen, waitForState } from '../../tests/e2e/lib/harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 7;
const memoryArg = process.argv.indexOf('--memory-runs');
const memoryRuns = memoryArg > 0 ? Number(process.argv[memoryArg + 1]) : 5;
const SETTLE_MS = 8000;
const LATER_MS = 20000;

// Launches `binary` in a profile of its own; `onPaint(child)` runs once its first paint is
// reported, and what it resolves with is the launch's result.
function launchToPaint(binary, onPaint = (child, ms) => ms) {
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
    const timer = setTimeout(() => finish(new Error(`${binary}: no paint within 60 s`)), 60000);
    let out = '';
    let done = false;
    let painted = false;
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
      if (m && !painted) {
        painted = true;
        Promise.resolve(onPaint(child, Number(m[1]) - started)).then(
          (value) => finish(null, value),
          (err) => finish(err),
        );
      }
    });
    child.once('exit', (code) => finish(new Error(`${binary} exited (${code}) before it was measured`)));
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs, digits = 1) => `${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}`;

const subjects = {
  app: process.env.ORVANE_APP_BINARY ?? join(root, 'build/test/orvane'),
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

const commOf = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

// The processes counted on both sides: the program itself and, below it, its WebKit web and
// network processes (their names are cut to 15 characters by the system). Anything else in
// its tree is named in `others` and not counted.
const KINDS = [
  ['web', (name) => name.startsWith('WebKitWebProces')],
  ['network', (name) => name.startsWith('WebKitNetworkPr')],
];
function countedProcesses(programPid) {
  const counted = [{ pid: programPid, name: 'program' }];
  const others = [];
  for (const pid of processTree(programPid).slice(1)) {
    const name = commOf(pid);
    const kind = KINDS.find(([, matches]) => matches(name))?.[0];
    if (kind) counted.push({ pid, name: kind });
    else others.push(name);
  }
  return { counted, others };
}

// Proportional set size in MiB of each counted process, by its kind, and its anonymous part:
// the libraries' pages are shared with every other WebKit program running, so on a busy
// machine the whole figure drops while the anonymous part stays the process's own. The resident
// size counts every shared page whole, so it moves with neither side's neighbours.
function pssOf({ counted, others }) {
  const byName = {};
  let anonymous = 0;
  let resident = 0;
  for (const { pid, name } of counted) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      byName[name] = (byName[name] ?? 0) + kib('Pss') / 1024;
      anonymous += kib('Pss_Anon') / 1024;
      resident += kib('Rss') / 1024;
    } catch {
      /* gone meanwhile */
    }
  }
  const kinds = counted.map((p) => p.name);
  return {
    total: Object.values(byName).reduce((a, b) => a + b, 0),
    anonymous,
    resident,
    byName,
    kinds,
    others,
  };
}

const bareMemory = () =>
  launchToPaint(subjects.bare, async (child) => {
    await quietPeriod(SETTLE_MS);
    const early = pssOf(countedProcesses(child.pid));
    await quietPeriod(LATER_MS - SETTLE_MS);
    return { early, later: pssOf(countedProcesses(child.pid)) };
  });

// The program's own process: the one named "orvane" among what the harness launched.
function appProcesses(launched) {
  const program = launched.processes().find((p) => p.name === 'orvane');
  if (!program) throw new Error('the application is not running');
  return countedProcesses(program.pid);
}

// Signed in against the stand-in; the name model loaded by its readiness check, as the chat
// screen's first Kloak text would.
async function appMemory() {
  const launched = await launchApp({ standIn: true, keyring: true });
  try {
    await launched.waitForPage(60000);
    await waitForState(launched, 'login', 60000);
    await quietPeriod(SETTLE_MS);
    const signIn = pssOf(appProcesses(launched));
    await launched.execute(() => document.querySelector('button.login-submit').click());
    await waitForState(launched, 'open', 60000);
    await waitForChatScreen(launched);
    if (!(await launched.executeAsync(async () => globalThis.__ORVANE_NAME_FINDER_READY__())))
      throw new Error('the name model did not load');
    await quietPeriod(SETTLE_MS);
    const chat = pssOf(appProcesses(launched));
    await quietPeriod(LATER_MS - SETTLE_MS);
    return { signIn, chat, chatLater: pssOf(appProcesses(launched)) };
  } finally {
    await launched.close();
  }
}

const memory = { bare: [], bareLater: [], signIn: [], chat: [], chatLater: [] };
for (let i = 0; i < memoryRuns; i++) {
  const bare = await bareMemory();
  memory.bare.push(bare.early);
  memory.bareLater.push(bare.later);
  const { signIn, chat, chatLater } = await appMemory();
  memory.signIn.push(signIn);
  memory.chat.push(chat);
  memory.chatLater.push(chatLater);
}
const totals = (list) => list.map((m) => m.total);
const parts = (list) =>
  [...new Set(list.flatMap((m) => Object.keys(m.byName)))]
    .map((name) => `${name} ${median(list.map((m) => m.byName[name] ?? 0)).toFixed(0)}`)
    .join(', ');
const ratios = (list, floor = memory.bare) => list.map((m, i) => m.total / floor[i].total);
// Which processes were counted and which of the tree were left out, as the last run saw them.
const counting = (list) => {
  const last = list.at(-1);
  const left = last.others.length ? `; not counted: ${[...new Set(last.others)].join(', ')}` : '';
  return `counted ${last.kinds.join(', ')}${left}`;
};
const anonymous = (list) => list.map((m) => m.anonymous);
const resident = (list) => list.map((m) => m.resident);
const row = (label, list) =>
  console.log(
    `  ${label.padEnd(26)}${median(totals(list)).toFixed(1).padStart(7)} MiB (${spread(totals(list))})   ${parts(list)}; anonymous ${median(anonymous(list)).toFixed(1)} (${spread(anonymous(list))}); resident ${median(resident(list)).toFixed(1)}; ${counting(list)}`,
  );
console.log(`memory: PSS after the screen is up, median of ${memoryRuns} (spread)`);
row(`bare window, ${SETTLE_MS / 1000} s`, memory.bare);
row(`bare window, ${LATER_MS / 1000} s`, memory.bareLater);
row(`application, sign-in ${SETTLE_MS / 1000} s`, memory.signIn);
row(`application, chat ${SETTLE_MS / 1000} s`, memory.chat);
row(`application, chat ${LATER_MS / 1000} s`, memory.chatLater);
console.log(
  `  ratio at sign-in      ${median(ratios(memory.signIn)).toFixed(2)} (${spread(ratios(memory.signIn), 2)})`,
);
console.log(
  `  ratio on chat, ${SETTLE_MS / 1000} s    ${median(ratios(memory.chat)).toFixed(2)} (${spread(ratios(memory.chat), 2)})   aim within 2.5`,
);
const later = ratios(memory.chatLater, memory.bareLater);
console.log(
  `  ratio on chat, ${LATER_MS / 1000} s   ${median(later).toFixed(2)} (${spread(later, 2)})   aim within 2.5`,
);
// The same ratios over the anonymous parts: the pages each side owns, which no neighbour shares,
// so a change of the application's own memory shows here and not the neighbours' comings and goings.
const anonymousRatios = (list, floor) => list.map((m, i) => m.anonymous / floor[i].anonymous);
const anonymousSignIn = anonymousRatios(memory.signIn, memory.bare);
const anonymousEarly = anonymousRatios(memory.chat, memory.bare);
const anonymousLater = anonymousRatios(memory.chatLater, memory.bareLater);
console.log(
  `  anonymous ratio         ${median(anonymousSignIn).toFixed(2)} (${spread(anonymousSignIn, 2)}) at sign-in, ${median(anonymousEarly).toFixed(2)} (${spread(anonymousEarly, 2)}) on chat at ${SETTLE_MS / 1000} s, ${median(anonymousLater).toFixed(2)} (${spread(anonymousLater, 2)}) at ${LATER_MS / 1000} s`,
);
// The same ratios over resident sizes: steady when other WebKit programs come and go meanwhile.
const residentRatios = (list, floor) => list.map((m, i) => m.resident / floor[i].resident);
const residentEarly = residentRatios(memory.chat, memory.bare);
const residentLater = residentRatios(memory.chatLater, memory.bareLater);
console.log(
  `  resident ratio on chat  ${median(residentEarly).toFixed(2)} (${spread(residentEarly, 2)}) at ${SETTLE_MS / 1000} s, ${median(residentLater).toFixed(2)} (${spread(residentLater, 2)}) at ${LATER_MS / 1000} s`,
);

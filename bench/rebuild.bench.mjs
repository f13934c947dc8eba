// What `make run` costs after a one-line C++ change, beside its floor: compiling that one
// file, archiving its library and linking the application, run as the very commands the
// build tree holds. Also `make build-test` after the same change (it relinks every test
// program), and that a new file in web-dist is embedded without configuring the tree again.
// Prints figures: the medians of 5 rounds, their spread and the ratios (aim: make run within
// 1.3 times the floor).
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const tree = path.join(root, 'build/test');
const changed = path.join(root, 'src/settings/settings.cpp');
const ROUNDS = 5;

function timed(command, args) {
  const started = process.hrtime.bigint();
  const run = spawnSync(command, args, { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20 });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} failed:\n${run.stdout}\n${run.stderr}`);
  return { ms, output: run.stdout + run.stderr };
}

const makeRun = () => timed('make', ['--no-print-directory', 'build-app']);
const makeTests = () => timed('make', ['--no-print-directory', 'build-test']);

// The commands Ninja runs for the changed file's object, its library and the program.
function floorCommands() {
  const all = execFileSync('ninja', ['-C', tree, '-t', 'commands', 'orvane'], { encoding: 'utf8' }).split('\n');
  const compile = all.find((line) => line.includes(' -c ') && line.includes(changed));
  const library = all.find(
    (line) => /\bar\b.*liborvane_settings\.a/.test(line) || line.includes('liborvane_settings.a && '),
  );
  const link = all.filter((line) => / -o orvane\b/.test(line)).pop();
  if (!compile || !link) throw new Error('the build tree holds no compile or link command for the application');
  return [compile, library, link].filter(Boolean);
}

const floor = (commands) => {
  const started = process.hrtime.bigint();
  for (const command of commands) execFileSync('sh', ['-c', command], { cwd: tree, stdio: 'ignore' });
  return { ms: Number(process.hrtime.bigint() - started) / 1e6 };
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;

const original = readFileSync(changed, 'utf8');
let round = 0;
const changeOneLine = () => writeFileSync(changed, `${original}// rebuild bench ${(round += 1)}\n`);

try {
  makeTests(); // everything up to date before the first round
  const commands = floorCommands();
  const figures = { floor: [], run: [], tests: [] };
  for (let i = 0; i < ROUNDS; i += 1) {
    changeOneLine();
    figures.floor.push(floor(commands).ms);
    changeOneLine();
    figures.run.push(makeRun().ms);
  }
  for (let i = 0; i < 3; i += 1) {
    changeOneLine();
    figures.tests.push(makeTests().ms);
  }
  const base = median(figures.floor);
  console.log('one-line C++ change            median (ms)   spread (ms)   ratio to floor');
  const row = (name, values) =>
    console.log(
      `${name.padEnd(30)} ${median(values).toFixed(0).padStart(11)}   ${spread(values).padStart(11)}   ${(median(values) / base).toFixed(2)}`,
    );
  row('floor: compile, archive, link', figures.floor);
  row('make run (build-app)', figures.run);
  row('make build-test', figures.tests);
  console.log(`aim: make run within 1.3 times the floor: ${median(figures.run) / base <= 1.3 ? 'met' : 'not met'}`);

  const probe = path.join(root, 'web-dist/rebuild-bench-probe.txt');
  writeFileSync(probe, `probe ${Date.now()}\n`);
  try {
    const { ms, output } = timed('cmake', ['--build', tree, '--target', 'orvane']);
    const configured = output.includes('Re-running CMake');
    const embedded = readFileSync(path.join(tree, 'generated/assets/embedded_assets_table.cpp'), 'utf8').includes(
      '/rebuild-bench-probe.txt',
    );
    console.log(
      `a new file in web-dist: ${ms.toFixed(0)} ms, embedded ${embedded ? 'yes' : 'NO'}, tree configured again ${configured ? 'YES' : 'no'}`,
    );
  } finally {
    rmSync(probe, { force: true });
  }
} finally {
  writeFileSync(changed, original);
  spawnSync('cmake', ['--build', tree, '--target', 'orvane'], { cwd: root, stdio: 'ignore' });
}

// The owner console's costliest views: the applicants list (filter and sort) over 1,000 and
// 4,000 applications, which should stay within 5 times; and the speed figures of a 400-turn
// answer without a summary, which should stay within 2 times the JSON.parse of that answer.
// Run: node bench/ops.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const time = (work, runs = 9) => {
  const spent = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    work();
    spent.push(performance.now() - start);
  }
  return median(spent);
};

try {
  const survey = await server.load('/web/ops/ops_survey.ts');
  const format = await server.load('/web/ops/ops_format.ts');
  const statuses = ['new', 'approved', 'declined', 'invited'];
  const applications = (count) =>
    Array.from({ length: count }, (_, i) => ({
      id: i + 1,
      email: `person${i}@example${i % 37}.test`,
      status: statuses[i % 4],
      score: (i * 37) % 101,
      answers: { phone: i % 2 ? 'iphone' : 'android', language: 'nl', country: i % 3 ? 'Netherlands' : 'Norway' },
      notes: i % 5 ? '' : 'met at a meetup',
      src: i % 7 ? 'newsletter' : '',
      created_at: 1_700_000_000 + ((i * 7919) % 100_000),
    }));
  const view = (rows) => {
    const filter = { ...survey.NO_FILTER, tab: 'all', search: 'example1', minScore: 10 };
    return survey.sortApplications(survey.filterApplications(rows, filter), { key: 'score', descending: true });
  };
  const small = applications(1000);
  const large = applications(4000);
  const a = time(() => view(small));
  const b = time(() => view(large));
  console.log(`applicants view: 1,000 ${a.toFixed(2)} ms, 4,000 ${b.toFixed(2)} ms (${(b / a).toFixed(1)}x, aim ≤ 5x)`);

  const turns = Array.from({ length: 400 }, (_, i) => ({
    ts: 1_700_000_000 + i,
    mode: i % 2 ? 'protected' : 'open_research',
    first_word_ms: i % 9 ? 600 + ((i * 131) % 2400) : 0,
    pre_ms: 40,
    wait_ms: 20,
    ttft_ms: 500 + (i % 50),
    gpu_ttft_ms: 300,
    router_ms: 12,
    search_ms: i % 4 ? 0 : 800,
    searches: i % 4 ? 0 : 2,
    total_ms: 4000,
    decode_tok_s: 41.5,
  }));
  const text = JSON.stringify({ rows: turns });
  const parse = time(() => JSON.parse(text), 21);
  const rows = JSON.parse(text).rows;
  const figures = time(() => format.speedFigures(rows, undefined), 21);
  console.log(
    `speed figures of 400 turns: ${figures.toFixed(3)} ms, JSON.parse ${parse.toFixed(3)} ms (${(figures / parse).toFixed(1)}x, aim ≤ 2x)`,
  );
} finally {
  await server.close();
}

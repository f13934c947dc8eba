// Planning costs of the reminders list: buildScheduleChanges and groupReminders over 50, 500
// and 10,000 records of the costliest rules (every:365d and n-th weekday walk up to 800 days;
// invalid rules walk and never match). Each tenfold (and twentyfold) step should stay within
// 1.2 times its factor; the cost per reminder is printed at each size.
// Run: node bench/reminders.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const model = await server.load('/web/reminders/reminder_model.ts');
  const now = new Date(2026, 5, 2, 10, 0);
  const rules = ['every:365d', 'monthly:4thu', 'monthly:-1sun', 'monthly:5mon'];
  const records = (count) =>
    Array.from({ length: count }, (_, i) => ({
      v: 1,
      id: `r${i}`,
      kind: 'reminder',
      text: `Reminder ${i}`,
      wire: '',
      mode: i % 2 ? 'kloak' : 'direct',
      due: '2026-01-15T09:00',
      repeat: rules[i % rules.length],
      state: 'scheduled',
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
    }));
  const t = (key) => key;
  const time = (work) => {
    const runs = [];
    for (let i = 0; i < 5; i += 1) {
      const start = performance.now();
      work();
      runs.push(performance.now() - start);
    }
    return median(runs);
  };
  for (const [name, work] of [
    ['buildScheduleChanges', (list) => model.buildScheduleChanges(list, [], now, t)],
    ['groupReminders', (list) => model.groupReminders(list, now)],
  ]) {
    const sizes = [50, 500, 10_000];
    const lists = sizes.map(records);
    // Every size runs once before timing, so that no figure carries the compiler's start.
    for (const list of lists) work(list);
    const figures = lists.map((list) => time(() => work(list)));
    const line = sizes.map(
      (n, i) => `${n} records ${figures[i].toFixed(1)} ms (${((figures[i] / n) * 1000).toFixed(1)} µs each)`,
    );
    const growth = sizes
      .slice(1)
      .map((n, i) => `${n}/${sizes[i]}: ${(figures[i + 1] / figures[i]).toFixed(1)}x for ${n / sizes[i]}x`);
    console.log(`${name}: ${line.join(', ')}; growth ${growth.join(', ')}`);
  }
} finally {
  await server.close();
}

// Planning costs of the reminders list: buildScheduleChanges and groupReminders over 50 and
// 500 records of the costliest rules (every:365d and n-th weekday walk up to 800 days; invalid
// rules walk and never match). The 500 figure should stay within 12 times the 50 figure.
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
    const small = records(50);
    const large = records(500);
    // Both sizes run once before timing, so that neither figure carries the compiler's start.
    work(small);
    work(large);
    const a = time(() => work(small));
    const b = time(() => work(large));
    console.log(`${name}: 50 records ${a.toFixed(1)} ms, 500 records ${b.toFixed(1)} ms (${(b / a).toFixed(1)}x)`);
  }
} finally {
  await server.close();
}

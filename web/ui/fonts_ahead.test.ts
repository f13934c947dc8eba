// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest';

// Each turn given to the page is counted, so a layout read can be placed in its task.
const turns = vi.hoisted(() => ({ count: 0 }));
vi.mock('../lib/next_task', () => ({
  nextTask: () => {
    turns.count += 1;
    return Promise.resolve();
  },
}));

const { resolveFontsAhead } = await import('./fonts_ahead');

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.style.removeProperty('--sans');
});

test('each task lays out one family of the type list at one face, then the list itself', async () => {
  document.documentElement.style.setProperty('--sans', "system-ui, 'Segoe UI', sans-serif");
  const reads: { task: number; family: string; size: string; weight: string }[] = [];
  vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
    reads.push({
      task: turns.count,
      family: this.style.fontFamily,
      size: this.style.fontSize,
      weight: this.style.fontWeight,
    });
    return 10;
  });
  await resolveFontsAhead(document, [
    { size: '1rem', weight: 400 },
    { size: '1.5rem', weight: 600 },
  ]);
  const lists = ['system-ui', '"Segoe UI"', 'sans-serif', 'var(--sans)'];
  expect(reads.map(({ family, size, weight }) => `${size} ${weight} ${family}`)).toEqual([
    ...lists.map((family) => `1rem 400 ${family}`),
    ...lists.map((family) => `1.5rem 600 ${family}`),
  ]);
  // One read per task: no task asks for two families.
  expect(new Set(reads.map((read) => read.task)).size).toBe(reads.length);
  // The hidden box is gone again.
  expect(document.body.children).toHaveLength(0);
});

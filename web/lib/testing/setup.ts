// Set-up of every Vitest file: vi.waitFor and vi.waitUntil take their budgets (one second by
// default, or the one a test names) stretched by the suite's time scale, once, here.
import { vi } from 'vitest';
import { scaled } from './time';

type WaitOptions = number | { timeout?: number; interval?: number } | undefined;

function stretched(options: WaitOptions): { timeout: number; interval?: number } {
  if (typeof options === 'number') return { timeout: scaled(options) };
  return { ...options, timeout: scaled(options?.timeout ?? 1_000) };
}

const waitFor = vi.waitFor.bind(vi);
const waitUntil = vi.waitUntil.bind(vi);
vi.waitFor = ((callback: Parameters<typeof vi.waitFor>[0], options?: WaitOptions) =>
  waitFor(callback, stretched(options))) as typeof vi.waitFor;
vi.waitUntil = ((callback: Parameters<typeof vi.waitUntil>[0], options?: WaitOptions) =>
  waitUntil(callback, stretched(options))) as typeof vi.waitUntil;

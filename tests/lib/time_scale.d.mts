// Types of time_scale.mjs for the TypeScript that reads it (vite.config.ts, the web tests).
export function timeScale(variable: string, env?: Record<string, string | undefined>): number;
export function scaleFor(variable: string): { TIME_SCALE: number; scaled: (ms: number) => number };
export function until<T>(what: string, check: () => T | Promise<T>, budgetMs: number, everyMs?: number): Promise<T>;

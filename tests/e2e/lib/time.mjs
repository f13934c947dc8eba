// Deadlines of the end-to-end tests: budgets as an idle machine needs them, stretched by
// ORVANE_E2E_TIME_SCALE (see tests/lib/time_scale.mjs).
import { scaleFor } from '../../lib/time_scale.mjs';

export const { TIME_SCALE, scaled } = scaleFor('ORVANE_E2E_TIME_SCALE');

// The pause between two looks of a wait; never a wait by itself.
export const pollPause = (ms) => new Promise((r) => setTimeout(r, ms));

// A bounded observation that nothing more happens (a stray second launch, a late event): no
// condition ends it, so it is not scaled. Say at the call what is watched.
export const quietPeriod = (ms) => new Promise((r) => setTimeout(r, ms));

// A value as a failure message shows it: short, and never an empty `{}` for an Error.
export function shown(value) {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (value === undefined) return 'nothing';
  let text;
  try {
    text = JSON.stringify(value, (_, v) => (v instanceof Error ? `${v.name}: ${v.message}` : v));
  } catch {
    text = String(value);
  }
  text ??= String(value);
  return text.length > 400 ? `${text.slice(0, 400)}…` : text;
}

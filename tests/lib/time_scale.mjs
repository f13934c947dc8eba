// Deadlines of the node test suites. Each wait names its budget as measured on an idle machine;
// a suite's scaled() stretches it by the suite's own variable (for example
// ORVANE_E2E_TIME_SCALE), else ORVANE_TIME_SCALE, else 5, so a machine busy with other builds
// gets room and no test asserts less. A wait that ends early costs nothing.
export function timeScale(variable, env = process.env) {
  for (const name of [variable, 'ORVANE_TIME_SCALE']) {
    const value = Number(env[name]);
    if (env[name] && Number.isFinite(value) && value >= 1 && value <= 100) return value;
  }
  return 5;
}

export function scaleFor(variable) {
  const scale = timeScale(variable);
  return { TIME_SCALE: scale, scaled: (ms) => Math.round(ms * scale) };
}

// Polls check() until it is truthy or the budget (already scaled) runs out; the error names
// what was waited for and the last value seen.
export async function until(what, check, budgetMs, everyMs = 50) {
  const deadline = Date.now() + budgetMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() >= deadline)
      throw new Error(`timed out after ${budgetMs} ms waiting for ${what}; last ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

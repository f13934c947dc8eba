// The first Kloak send after each start of the app, beside a warm send after it in the same
// chat: the wait from the Enter key to the answer, and to the user's own message on screen.
// The text is put in at once and Enter pressed 0.5 s after the chat screen is ready, as a user
// who pastes and sends would (typing it key by key would give the name model that time to load).
// Two kinds of start take turns: one that opens in Kloak Chat, and one that opens in Direct Chat
// and switches to Kloak Chat from the menu as soon as the screen is up.
import { setTimeout as sleep } from 'node:timers/promises';
import { cpus, loadavg } from 'node:os';
import { activateMenu, launchApp, waitFor, waitForChatScreen, waitForState } from '../../tests/e2e/lib/harness.mjs';

const ENTER_AFTER_READY_MS = 500;
// Stalls longer than this are listed with when they began, to tell which step holds the page.
const STALL_LISTED_MS = 50;
// The floor: the same watch over the settled chat screen, where the page has nothing to do, so
// what it finds is the machine's load alone.
const FLOOR_WATCH_MS = 3000;

// The whole text in the composer in one input event, as a paste gives it.
async function putText(app, text) {
  await app.execute((value) => {
    const field = document.querySelector('textarea.composer-field');
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
    setValue.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.focus();
  }, text);
}

const FIRST_TEXT = 'Please draft a short note about the harbour festival next week.';
const WARM_TEXT = 'Now make the note a little shorter and friendlier.';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(0)}..${Math.max(...xs).toFixed(0)}`;

// One send in the open chat, timed in the page from the Enter key, pressed at `enterAt` (ms of
// performance.now in node) at the earliest.
async function timedSend(app, text, enterAt = 0) {
  await app.execute(() => {
    const slot = { state: 'pending' };
    globalThis.__sendBench = slot;
    const count = (role) => document.querySelectorAll(`.thread-msg[data-role="${role}"]`).length;
    const users = count('user');
    const answers = count('assistant');
    let pressed;
    const onKey = (event) => {
      if (event.key === 'Enter' && pressed === undefined) pressed = performance.now();
    };
    document.addEventListener('keydown', onKey, true);
    const watch = new MutationObserver(() => {
      if (pressed === undefined) return;
      const now = performance.now();
      if (slot.shown === undefined && count('user') > users) slot.shown = now - pressed;
      if (count('assistant') > answers) {
        slot.answered = now - pressed;
        // On the page's clock, which starts with its load.
        slot.answeredSinceLoad = now;
        slot.state = 'done';
        watch.disconnect();
        document.removeEventListener('keydown', onKey, true);
      }
    });
    watch.observe(document.body, { childList: true, subtree: true });
  });
  await putText(app, text);
  const early = enterAt - performance.now();
  if (early > 0) await sleep(early);
  await app.session.type('textarea.composer-field', '\uE007');
  return waitFor(
    'the answer',
    async () => {
      if (await app.execute(() => document.querySelector('[role="dialog"] .chip.kloak') !== null))
        throw new Error('the bench text asked for a review');
      const slot = await app.execute(() => globalThis.__sendBench);
      return slot.state === 'done' ? slot : null;
    },
    { timeoutMs: 120000, intervalMs: 100 },
  );
}

// From the page's load until both sends are answered (the first one waits for the name model's
// load, so that load lies inside): the longest time the page's thread did not come back to a
// 10 ms timer, less the 10 ms (what a task over 100 ms looks like to a user: the window does not
// answer). WebKit has no long-task entries to read instead. Watching starts no load of its own.
async function watchStalls(app) {
  await app.execute((STALL_LISTED_MS) => {
    const watch = { longestMs: 0, stalls: [], done: false };
    globalThis.__stallBench = watch;
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      const stalled = now - last - 10;
      watch.longestMs = Math.max(watch.longestMs, stalled);
      if (stalled > STALL_LISTED_MS) watch.stalls.push({ at: last, ms: stalled });
      last = now;
      if (!watch.done) setTimeout(tick, 10);
    };
    setTimeout(tick, 10);
  }, STALL_LISTED_MS);
}

// Ends the watch and gives the longest stall and those over STALL_LISTED_MS; the model must have
// run by then (the sends were short English).
async function endStallWatch(app) {
  const watch = await app.execute(() => {
    globalThis.__stallBench.done = true;
    return globalThis.__stallBench;
  });
  if (!(await app.executeAsync(() => globalThis.__ORVANE_NAME_FINDER_READY__())))
    throw new Error('the name model did not run');
  return watch;
}

// The steps of the name model's load, the page's and its worker's, from the page's load (ms); none
// from a tree without them. The page's first paints are among them: the load must not delay them.
const modelSteps = (app) =>
  app.executeAsync(async () => [
    ...performance.getEntriesByType('paint').map((p) => ({ name: p.name, start: p.startTime, end: p.startTime })),
    ...((await globalThis.__ORVANE_NAME_MODEL_STEPS__?.()) ?? []),
  ]);

const OPENINGS = [
  { label: 'opens in Kloak', research: '0', switchToKloak: false },
  { label: 'Direct, then Kloak', research: '1', switchToKloak: true },
];

const inKloak = (app) => app.execute(() => document.querySelector('.header-reveal') !== null);

async function measure(starts) {
  const app = await launchApp({ standIn: true, keyring: true });
  const runs = OPENINGS.map(() => ({ first: [], warm: [], stalls: [], stallLists: [], floors: [], steps: [] }));
  try {
    await app.waitForPage();
    await waitForState(app, 'login');
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 60000);
    await waitForChatScreen(app);
    for (let i = 0; i < starts; i++) {
      for (const [k, opening] of OPENINGS.entries()) {
        console.error(`start ${i + 1} of ${starts}: ${opening.label}`);
        await app.execute((value) => localStorage.setItem('orvane.default-research.v1', value), opening.research);
        await app.restart();
        await app.waitForPage(60000);
        await watchStalls(app);
        await waitForState(app, 'open', 60000);
        await waitForChatScreen(app);
        const enterAt = performance.now() + ENTER_AFTER_READY_MS;
        const screenAt = await app.execute(() => performance.now());
        if (opening.switchToKloak) {
          if (await inKloak(app)) throw new Error('the start did not open in Direct Chat');
          activateMenu(app.env, 'mode-kloak');
          await waitFor('Kloak Chat', () => inKloak(app), { timeoutMs: 20000, intervalMs: 20 });
        }
        runs[k].first.push(await timedSend(app, FIRST_TEXT, enterAt));
        runs[k].warm.push(await timedSend(app, WARM_TEXT));
        const watch = await endStallWatch(app);
        runs[k].stalls.push(watch.longestMs);
        runs[k].stallLists.push(watch.stalls);
        await watchStalls(app);
        await sleep(FLOOR_WATCH_MS);
        runs[k].floors.push(await endStallWatch(app));
        const steps = await modelSteps(app);
        const first = runs[k].first.at(-1);
        const enter = first.answeredSinceLoad - first.answered;
        runs[k].steps.push([
          ...steps,
          { name: 'chat screen ready', start: screenAt, end: screenAt },
          { name: 'first send (Enter to answer)', start: enter, end: first.answeredSinceLoad },
        ]);
      }
    }
  } finally {
    await app.close();
  }
  return runs;
}

// Each step's median start and end from the page's load, and its median length, in the order
// they start; a step a start did not reach is left out of that start's figures.
function printSteps(perStart) {
  const names = [...new Set(perStart.flat().map((s) => s.name))];
  const rows = names.map((name) => {
    const seen = perStart.flatMap((steps) => steps.filter((s) => s.name === name));
    return {
      name,
      seen: seen.length,
      start: median(seen.map((s) => s.start)),
      end: median(seen.map((s) => s.end)),
      length: seen.map((s) => s.end - s.start),
    };
  });
  console.log(`    steps from the page's load (median start..end, median length and spread), ms:`);
  for (const r of rows.sort((a, b) => a.start - b.start)) {
    const length = r.length.some((x) => x > 0) ? `, ${median(r.length).toFixed(0)} (${spread(r.length)})` : '';
    const count = r.seen === perStart.length ? '' : ` [${r.seen} of ${perStart.length} starts]`;
    console.log(`      ${r.name.padEnd(30)} ${r.start.toFixed(0).padStart(6)}..${r.end.toFixed(0)}${length}${count}`);
  }
}

// Each start's stalls over STALL_LISTED_MS, as when they began from the page's load + how long.
function printStallLists(perStart) {
  console.log(`    stalls over ${STALL_LISTED_MS} ms per start (began from the page's load + length), ms:`);
  for (const stalls of perStart)
    console.log(`      ${stalls.map((s) => `${s.at.toFixed(0)}+${s.ms.toFixed(0)}`).join(', ') || 'none'}`);
}

/** Measures `starts` starts and prints the figures. */
export async function firstSendAfterStart(starts) {
  const load = loadavg()[0];
  const runs = await measure(starts);
  const answered = (xs) => xs.map((x) => x.answered);
  const shown = (xs) => xs.map((x) => x.shown);
  const line = (label, xs) =>
    `    ${label} answer ${median(answered(xs)).toFixed(0)} ms (${spread(answered(xs))}), own message shown ` +
    `${median(shown(xs)).toFixed(0)} ms (${spread(shown(xs))})`;
  console.log(
    `first Kloak send after start, ${starts} starts of each kind in turn (median, spread min..max), load ` +
      `${load.toFixed(1)} before / ${loadavg()[0].toFixed(1)} after, on ${cpus().length} cores; Enter ` +
      `${ENTER_AFTER_READY_MS} ms after the chat screen is ready`,
  );
  for (const [k, opening] of OPENINGS.entries()) {
    const { first, warm, stalls } = runs[k];
    const firstMs = median(answered(first));
    const warmMs = median(answered(warm));
    console.log(`  start that ${opening.switchToKloak ? 'opens in Direct and switches to Kloak' : 'opens in Kloak'}:`);
    console.log(line('first send:', first));
    console.log(line('warm send: ', warm));
    console.log(
      `    warm floor ${Math.min(...answered(warm)).toFixed(0)} ms; first - warm ${(firstMs - warmMs).toFixed(0)} ms; ` +
        `first / warm ${(firstMs / warmMs).toFixed(2)}x (aim within 2x)`,
    );
    const sinceLoad = first.map((x) => x.answeredSinceLoad);
    console.log(
      `    first answer from the page's load: ${median(sinceLoad).toFixed(0)} ms (${spread(sinceLoad)}; the start ` +
        `screen and sign-in come first, and a page held up by the load is ready later)`,
    );
    console.log(
      `    longest main-thread stall from the page's load to the warm answer: ${median(stalls).toFixed(0)} ms ` +
        `(${spread(stalls)}; aim no task over 100 ms)`,
    );
    const over = (watches) => watches.map((w) => w.filter((s) => s.ms > 100).length);
    const floors = runs[k].floors.map((w) => w.longestMs);
    console.log(
      `    floor, the settled chat screen watched ${FLOOR_WATCH_MS} ms after the warm answer: longest stall ` +
        `${median(floors).toFixed(0)} ms (${spread(floors)}); stalls over 100 ms per start: from the load to the ` +
        `warm answer ${spread(over(runs[k].stallLists))}, floor ${spread(over(runs[k].floors.map((w) => w.stalls)))}`,
    );
    printSteps(runs[k].steps);
    printStallLists(runs[k].stallLists);
  }
}

// Alone: xvfb-run node bench/ner/first_send.mjs [--starts N]
if (import.meta.url === `file://${process.argv[1]}`) {
  const at = process.argv.indexOf('--starts');
  await firstSendAfterStart(at > 0 ? Number(process.argv[at + 1]) : 5);
}

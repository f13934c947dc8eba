// How long the page stands still when a reply starts being read aloud: a 20,000-character reply
// beside a 240-character one, each through its reply's speak button in the application's web
// view, with a sound server, so the web view really synthesises. The web view makes an
// utterance's sound whole on the page's thread, which is why replies are spoken in pieces; the
// long reply's pause should stay within twice the short one's. Prints figures only.
//   xvfb-run node bench/voice/read_aloud.mjs [--runs N]
import { launchApp, passGates, waitFor, waitForState } from '../../tests/e2e/lib/harness.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 5;
const SIZES = [240, 20000];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Plain prose of exactly `chars` characters, ending at a full stop.
function prose(chars) {
  const sentence = 'The river runs past the old mill, and the town keeps its market on Saturday mornings. ';
  return `${sentence.repeat(Math.ceil(chars / sentence.length)).slice(0, chars - 1)}.`;
}

const speakButtons = '.thread-assistant .reply-action[aria-pressed]';

async function openChat(app) {
  await app.waitForPage();
  await waitForState(app, 'login');
  await app.session.click('button.login-submit');
  await waitForState(app, 'open', 45000);
  await waitFor('the chat screen', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  await passGates(app);
}

// Sends a prompt and waits until its reply is finished with its actions.
async function ask(app, reply, count) {
  await app.standIn.set('chat', { reply });
  await app.session.click('textarea.composer-field');
  await app.session.type('textarea.composer-field', `Tell me about the town, part ${count}.\uE007`);
  await waitFor(
    `reply ${count}`,
    () =>
      app.execute(
        (selector, n) =>
          document.querySelector('.composer-send.stop') === null && document.querySelectorAll(selector).length === n,
        speakButtons,
        count,
      ),
    { timeoutMs: 60000 },
  );
}

// One start of reading: the longest gap between 5 ms ticks from the press until a second after
// the first utterance began (or 8 s without one), then the reading is stopped again.
async function measure(app, index) {
  await app.execute(
    (selector, i) => {
      const run = { state: 'pending' };
      globalThis.__readAloudBench = run;
      if (!globalThis.__readAloudSpeak) {
        globalThis.__readAloudSpeak = speechSynthesis.speak.bind(speechSynthesis);
        speechSynthesis.speak = (utterance) => {
          const current = globalThis.__readAloudBench;
          current.utterances = (current.utterances ?? 0) + 1;
          if (current.utterances === 1)
            utterance.addEventListener('start', () => (current.startedAt ??= performance.now()));
          globalThis.__readAloudSpeak(utterance);
        };
      }
      const pressed = performance.now();
      run.pressed = pressed;
      let last = pressed;
      let worst = 0;
      const tick = setInterval(() => {
        const now = performance.now();
        worst = Math.max(worst, now - last);
        last = now;
        const waited = run.startedAt === undefined ? now - pressed > 8000 : now - run.startedAt > 1000;
        if (waited) {
          clearInterval(tick);
          Object.assign(run, { worst, state: 'done' });
        }
      }, 5);
      document.querySelectorAll(selector)[i].click();
    },
    speakButtons,
    index,
  );
  let run;
  await waitFor(
    'the reading to start',
    async () => {
      run = await app.execute(() => globalThis.__readAloudBench);
      return run?.state === 'done';
    },
    { timeoutMs: 30000, intervalMs: 200 },
  );
  await app.execute(
    (selector, i) => {
      const button = document.querySelectorAll(selector)[i];
      if (button.getAttribute('aria-pressed') === 'true') button.click();
      speechSynthesis.cancel();
    },
    speakButtons,
    index,
  );
  await waitFor('the reading to stop', () =>
    app.execute(
      (selector, i) =>
        document.querySelectorAll(selector)[i].getAttribute('aria-pressed') === 'false' && !speechSynthesis.speaking,
      speakButtons,
      index,
    ),
  );
  return {
    stall: run.worst,
    start: run.startedAt === undefined ? undefined : run.startedAt - run.pressed,
    utterances: run.utterances ?? 0,
  };
}

const app = await launchApp({ standIn: true, keyring: true, audio: true, env: { LANGUAGE: 'en' } });
const results = new Map(SIZES.map((size) => [size, []]));
try {
  await openChat(app);
  for (const [i, size] of SIZES.entries()) await ask(app, prose(size), i + 1);
  // A first reading warms the voices; then the sizes take turns, so the machine's load falls on both.
  await measure(app, 0);
  for (let r = 0; r < runs; r++) for (const [i, size] of SIZES.entries()) results.get(size).push(await measure(app, i));
} finally {
  await app.close();
}

console.log(`read aloud, longest page pause from the press to a second into the speech (${runs} runs each)`);
for (const size of SIZES) {
  const list = results.get(size);
  const starts = list.map((m) => m.start).filter((s) => s !== undefined);
  console.log(
    `  ${String(size).padStart(6)} characters: pause median ${median(list.map((m) => m.stall)).toFixed(0)} ms, ` +
      `worst ${Math.max(...list.map((m) => m.stall)).toFixed(0)} ms; speech began after ` +
      (starts.length ? `${median(starts).toFixed(0)} ms (median)` : 'no start event') +
      `; ${list[0].utterances} utterances queued`,
  );
}
const ratio = median(results.get(20000).map((m) => m.stall)) / median(results.get(240).map((m) => m.stall));
console.log(`  20,000 / 240 pause: ${ratio.toFixed(2)}x (target within 2)`);

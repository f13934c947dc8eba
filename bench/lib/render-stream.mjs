// The streaming path of an answer, end to end: pieces are paced, each animation frame works out
// the display runs, parses, filters links and commits into a happy-dom page, and the end is
// committed as the stored answer. Compared with rendering the finished answer once, at 20,000
// and 80,000 characters in pieces of 2, in Direct Chat and in Kloak Chat with the reveal.
// A frame is one turn of the event loop here (a piece arrives per turn), so a frame may cover
// several paced portions, as a real one does. Then the paced case: pieces of 2 characters about
// 1 ms apart through the screen's own way (the text so far cleaned, the screen's state, the
// streaming answer, the committed one in its place), frames every 16 ms and pacing's own pauses
// kept, as a user meets a fast reply; its cost is the time the reply's own work held the thread
// (every piece taken, every frame and timer it asked for, the committed answer), timed the same
// way as its floor, rendering the committed answer once, in the same rounds.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { createElement as h, useSyncExternalStore } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';

const texts = {
  photo: 'Photo',
  openPhoto: 'Open photo',
  madeElsewhere: 'This picture is kept on the device that made it.',
  reportProblem: 'Report a problem',
  saveFailed: 'Couldn’t save the picture.',
  saved: 'Saved to Downloads.',
  sources: (n) => `${n} ${n === 1 ? 'source' : 'sources'}`,
  pillType: (type) => type,
};

function section(n) {
  return [
    `## Week ${n}: the plan`,
    `[TOKEN_1] plans the week ahead with care. She starts on Monday at 9:00, walks to the market, and buys tea, bread and fruit for the days to come. The forecast for Leeds says rain on Tuesday, so the long walk moves to Wednesday; see [the forecast](https://weather.example.com/leeds/${n}) for details. **Bring a coat** and *an umbrella*, and check the bus times at https://buses.example.org/times before leaving.`,
    '',
    `1. Monday: market, tea at 4 and a short walk — 😀 then rest.`,
    `1. Tuesday: reading at home, letters and a call with Tamsin Quellby about the bank.`,
    `1. Wednesday: the long walk along the river, about ${n + 10} km.`,
    '',
    '| Day | Plan | Hours |',
    '|---|---|---:|',
    `| Monday | Market | ${n % 7} |`,
    `| Tuesday | Home | 5 |`,
    '',
    `Prices went up by ${n % 9}% this month【${n}†source】, which matters for a budget of \\(\\frac{a+b}{2}\\) per day.`,
    '',
  ].join('\n');
}

export function benchReply(length) {
  let text = '';
  for (let n = 1; text.length < length; n++) text += `${section(n)}\n`;
  return text.slice(0, length);
}

// The tree whose web/ is measured, as bench/lib/web-modules.mjs loads it.
const benchedTree = process.env.ORVANE_BENCH_ROOT ?? fileURLToPath(new URL('../..', import.meta.url));

// Pieces of 2 characters, as a fast service sends them; the target is a ratio to rendering once.
const pieceLength = 2;
const target = 8;

const pacedLength = 20_000;
const pieceGapMs = 1;
const frameMs = 16;

// `pacedOnly` runs the paced case alone (node bench/chat.bench.mjs --paced).
export async function renderFigures(server, median, runs = 5, pacedRuns = 7, pacedOnly = false) {
  const display = await server.load('/web/chat/display_runs.ts');
  const kloak = await server.load('/web/kloak/index.ts');
  const { RichReply } = await server.load('/web/chat/RichReply.tsx');
  const { PacedReply } = await server.load('/web/chat/paced_reply.ts');

  const vault = new kloak.PlaceholderVault('bench-render');
  vault.put({
    placeholder: '[TOKEN_1]',
    original: 'Tamsin Quellby',
    type: 'PERSON_NAME',
    rehydratable: true,
    confidence: 0.9,
  });
  const settings = kloak.defaultViewSettings;
  const modes = {
    Direct: {
      stream: { kind: 'direct', vault },
      committed: (text) => display.displayRuns(text, settings, vault, undefined, 'open_research'),
    },
    'Kloak with reveal': {
      stream: { kind: 'kloak', vault, settings, reveal: true },
      committed: (text) => display.displayRuns(text, settings, vault),
    },
  };
  const clock = {
    requestFrame(callback) {
      const id = setImmediate(callback);
      return () => clearImmediate(id);
    },
    setTimer(callback, ms) {
      const id = setTimeout(callback, ms);
      return () => clearTimeout(id);
    },
    hidden: () => false,
    now: () => performance.now(),
  };

  const mount = () => {
    const host = document.createElement('div');
    document.body.append(host);
    const root = createRoot(host);
    const draw = (props) => flushSync(() => root.render(h(RichReply, { images: true, texts, ...props })));
    return {
      root,
      draw,
      close() {
        flushSync(() => root.unmount());
        host.remove();
      },
    };
  };

  const renderOnce = (reply, mode) => {
    const page = mount();
    const start = performance.now();
    page.draw({ spans: mode.committed(reply), writing: false });
    const ms = performance.now() - start;
    page.close();
    return ms;
  };

  // The screen's own path (`PacedReply`): the whole text so far is offered piece by piece, as
  // the sender hands it over. The pauses are none, so pacing catches up within each turn;
  // the last frame draws the end, and the committed answer replaces it.
  const streamed = async (reply, pieceCount, mode) => {
    const page = mount();
    let draws = 0;
    const size = Math.ceil(reply.length / pieceCount);
    const turn = () => new Promise((resolve) => setImmediate(resolve));
    const start = performance.now();
    const pacedReply = new PacedReply(
      mode.stream,
      (spans) => {
        draws += 1;
        page.draw({ spans, writing: true });
      },
      { clock, pause: () => 0 },
    );
    // The sender builds its text afresh for every piece; a slice stands for that without a copy.
    let sent = '';
    for (let at = 0; at < reply.length; at += size) {
      sent = reply.slice(0, at + size);
      pacedReply.offer(sent);
      await turn();
    }
    await turn();
    pacedReply.close();
    page.draw({ spans: mode.committed(sent), writing: false });
    const ms = performance.now() - start;
    page.close();
    return { ms, draws };
  };

  // At a real pace, the way the screen meets a reply: the sender's pieces come about 1 ms apart,
  // and each one goes the way the send flow and the screen take it: the screen's text so far
  // (the reply cleaned, no writing hint, as the service sends none) reaches the thread's
  // `StreamingBody`; pacing keeps its pauses, frames come 16 ms apart, and at the end the
  // committed answer (`ReplyBody`) takes the streaming one's place, as in the thread. Each tree
  // goes its own way, as its conversation does: the text handed to the streaming answer itself
  // (web/chat/framed_text.ts `StreamedText`), the screen's state set once per frame
  // (`FramedText`), or every piece; the text cleaned whole or line by line (screen_text.ts).
  // What it costs is the time its own work held the thread, not the wait: each turn the reply's
  // way takes (a piece handed on, a frame, a timer) is timed as the floor's render is, and the
  // times are added up. The event loop's busy time, less the sender's own turns measured apart,
  // is printed beside it; on a busy machine the sender's turns swing by more than the reply's
  // whole cost, so the ratio is taken from the timed turns.
  const { StreamingBody, ReplyBody } = await server.load('/web/chat/ReplyBody.tsx');
  const { cleanReplyForWire } = await server.load('/web/chat/reply_text.ts');
  const { formatByWritingHint } = await server.load('/web/chat/writing.ts');
  const framedPath = '/web/chat/framed_text.ts';
  const framed = existsSync(join(benchedTree, framedPath)) ? await server.load(framedPath) : undefined;
  // The send flow's own way to the screen's text where the tree has one (web/chat/screen_text.ts,
  // one per reply); an older tree cleans the whole reply for every frame.
  const screenTextPath = '/web/chat/screen_text.ts';
  const screenTexts = existsSync(join(benchedTree, screenTextPath)) ? await server.load(screenTextPath) : undefined;
  const screenTextOf = () => {
    if (screenTexts) {
      const text = new screenTexts.ScreenText();
      return (reply) => text.of(reply, undefined);
    }
    return (reply) => cleanReplyForWire(formatByWritingHint(reply, undefined, false));
  };
  // The reply's own work so far, timed turn by turn: the pieces handed on, the frames and timers
  // it asked for, and the committed answer at the end.
  const work = { pieces: 0, frames: 0, commit: 0 };
  const timed = (run, part = 'frames') => {
    const start = performance.now();
    try {
      return run();
    } finally {
      work[part] += performance.now() - start;
    }
  };
  const pacedClock = {
    ...clock,
    requestFrame(callback) {
      const id = setTimeout(() => timed(callback), frameMs);
      return () => clearTimeout(id);
    },
    setTimer(callback, ms) {
      const id = setTimeout(() => timed(callback), ms);
      return () => clearTimeout(id);
    },
  };
  const pieceFrames = {
    requestFrame: pacedClock.requestFrame,
    after(ms, callback) {
      const id = setTimeout(() => timed(callback), ms);
      return { cancel: () => clearTimeout(id) };
    },
  };
  // The screen's state and the thread's part of it: the streaming answer, then the committed one.
  const screenState = () => {
    let state = { streaming: framed?.StreamedText ? undefined : '' };
    const listeners = new Set();
    return {
      snapshot: () => state,
      subscribe(listener) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      set(patch) {
        state = { ...state, ...patch };
        for (const listener of listeners) listener();
      },
    };
  };
  const options = { clock: pacedClock };
  function Thread({ screen, mode }) {
    const view = useSyncExternalStore(screen.subscribe, screen.snapshot);
    if (view.committed) return h(ReplyBody, { spans: view.committed, images: true });
    // A tree whose streaming answer takes the text from the reply itself mounts it once.
    if (framed?.StreamedText)
      return view.streaming
        ? h(StreamingBody, { source: view.streaming, mode: mode.stream, images: true, options })
        : null;
    return h(StreamingBody, { text: view.streaming, mode: mode.stream, images: true, options });
  }
  const committedOnce = (reply, mode) => {
    const page = mount();
    const start = performance.now();
    flushSync(() => page.root.render(h(ReplyBody, { spans: mode.committed(reply), images: true })));
    const ms = performance.now() - start;
    page.close();
    return ms;
  };
  // The sender's own turns (a timer per piece), counted the same way with nothing listening:
  // subtracted, so the figure is what the reply's way to the screen costs.
  const senderOnly = async (reply) => {
    const gap = () => new Promise((resolve) => setTimeout(resolve, pieceGapMs));
    const before = performance.eventLoopUtilization();
    let sent = '';
    for (let at = 0; at < reply.length; at += pieceLength) {
      sent = reply.slice(0, at + pieceLength);
      await gap();
    }
    return sent.length > 0 ? performance.eventLoopUtilization(performance.eventLoopUtilization(), before).active : 0;
  };
  const pacedStream = async (reply, mode) => {
    const page = mount();
    const screen = screenState();
    let draws = 0;
    screen.subscribe(() => {
      draws += 1;
    });
    flushSync(() => page.root.render(h(Thread, { screen, mode })));
    const show = (streaming) => screen.set({ streaming });
    const frames = framed?.FramedText ? new framed.FramedText(show, pieceFrames) : undefined;
    const streamed = framed?.StreamedText ? new framed.StreamedText() : undefined;
    const screenText = screenTextOf();
    const gap = () => new Promise((resolve) => setTimeout(resolve, pieceGapMs));
    work.pieces = work.frames = work.commit = 0;
    const before = performance.eventLoopUtilization();
    const started = performance.now();
    let sent = '';
    for (let at = 0; at < reply.length; at += pieceLength) {
      sent = reply.slice(0, at + pieceLength);
      const piece = sent;
      timed(() => {
        if (streamed) {
          // The screen is drawn as the reply begins; the answer takes every later text.
          streamed.push(() => screenText(piece));
          if (!screen.snapshot().streaming) show(streamed);
        } else if (frames) frames.push(() => screenText(piece));
        else show(screenText(piece));
      }, 'pieces');
      await gap();
    }
    timed(() => {
      frames?.cancel();
      streamed?.end();
      flushSync(() => screen.set({ committed: mode.committed(sent) }));
    }, 'commit');
    const busy = performance.eventLoopUtilization(performance.eventLoopUtilization(), before).active;
    const wall = performance.now() - started;
    const own = work.pieces + work.frames + work.commit;
    page.close();
    return { own, ...work, busy, wall, draws };
  };

  // Every mode and size is warmed before any is measured: the process runs faster as it warms,
  // so the mode measured first would otherwise have a slower floor than the one after it. Each
  // run then streams and renders once in both modes at both sizes, side by side, so that the
  // ratios of a run share its machine load; the spread over runs is printed beside the medians.
  const spread = (values, digits = 1) =>
    `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;
  const cases = Object.entries(modes)
    .filter(([name]) => !process.env.BENCH_MODE || process.env.BENCH_MODE === name)
    .map(([name, mode]) => ({
      name,
      mode,
      sizes: [20_000, 80_000].map((length) => ({
        length,
        reply: benchReply(length),
        pieces: length / pieceLength,
        once: [],
        stream: [],
        ratio: [],
        draws: 0,
      })),
    }));
  for (let warm = 0; warm < (pacedOnly ? 1 : 2); warm++) {
    for (const { mode, sizes } of cases) {
      for (const size of sizes) {
        renderOnce(size.reply, mode);
        await streamed(size.reply, size.pieces, mode);
      }
    }
  }
  for (let run = 0; run < (pacedOnly ? 0 : runs); run++) {
    for (const { mode, sizes } of cases) {
      for (const size of sizes) {
        // A single render of the floor swings by a factor of 3 on a busy machine; its median of
        // three keeps one lucky render from making the run's ratio.
        const once = median([0, 1, 2].map(() => renderOnce(size.reply, mode)));
        const r = await streamed(size.reply, size.pieces, mode);
        size.once.push(once);
        size.stream.push(r.ms);
        size.ratio.push(r.ms / once);
        size.draws = r.draws;
      }
    }
  }
  for (const { name, sizes } of pacedOnly ? [] : cases) {
    for (const size of sizes) {
      console.log(
        `${name}: stream ${size.length.toLocaleString('en')} characters in ${size.pieces.toLocaleString('en')} pieces of ` +
          `${pieceLength}: ${spread(size.stream)} ms over ${size.draws} draws; floor: render once ` +
          `${spread(size.once)} ms; ratio ${spread(size.ratio)} (target within ${target}; median, min-max over ${runs} runs)`,
      );
    }
    const growth = sizes[1].stream.map((ms, k) => ms / sizes[0].stream[k]);
    console.log(`${name}: stream 80,000 / 20,000: ${spread(growth, 2)} (linear is 4; min-max over ${runs} runs)`);
  }

  const reply = benchReply(pacedLength);
  const paced = cases.map(({ name, mode }) => ({
    name,
    mode,
    own: [],
    pieces: [],
    frames: [],
    commit: [],
    busy: [],
    sender: [],
    wall: [],
    once: [],
    ratio: [],
    draws: 0,
  }));
  // The paced path (the streaming answer drawn in place, the screen's text) warmed in each mode
  // on a shorter reply, so that the first round is not the only one to pay for it.
  const warmReply = benchReply(pacedLength / 5);
  for (const entry of paced) {
    committedOnce(warmReply, entry.mode);
    await pacedStream(warmReply, entry.mode);
  }
  // Each round renders the floor before and after its streams, so the floor shares their load
  // and one lucky or unlucky render does not make the round's ratio.
  for (let run = 0; run < pacedRuns; run++) {
    for (const entry of paced) {
      const renders = [0, 1, 2].map(() => committedOnce(reply, entry.mode));
      const sender = await senderOnly(reply);
      const r = await pacedStream(reply, entry.mode);
      renders.push(committedOnce(reply, entry.mode), committedOnce(reply, entry.mode));
      const once = median(renders);
      entry.once.push(once);
      entry.own.push(r.own);
      entry.pieces.push(r.pieces);
      entry.frames.push(r.frames);
      entry.commit.push(r.commit);
      entry.sender.push(sender);
      entry.busy.push(r.busy - sender);
      entry.wall.push(r.wall);
      entry.ratio.push(r.own / once);
      entry.draws = r.draws;
    }
  }
  for (const { name, own, pieces, frames, commit, busy, sender, wall, once, ratio, draws } of paced) {
    console.log(
      `${name}: paced stream ${pacedLength.toLocaleString('en')} characters, pieces of ${pieceLength} ` +
        `${pieceGapMs} ms apart, frames every ${frameMs} ms: own work ${spread(own)} ms (pieces handed on ` +
        `${spread(pieces)}, frames ${spread(frames)}, commit ${spread(commit)}) of ${spread(wall, 0)} ms ` +
        `over ${draws} screen updates (event loop busy ${spread(busy)} ms less the sender's own turns ` +
        `${spread(sender)} ms); floor: render once ${spread(once)} ms (median of 5 a round, before and after); ` +
        `ratio ${spread(ratio)} (target within ${target}; median, min-max over ${pacedRuns} rounds)`,
    );
  }
}

// Chat reply costs: parsing the chat event stream at 1 MB and 4 MB (should grow linearly);
// pacing plus display runs of a 20,000-character reply streamed in 2,000 pieces next to working
// them out once; and the whole streaming path (pace, runs, parse, filter, commit into a page)
// at 20,000 and 80,000 characters next to rendering the answer once, offered at once and at a
// real pace (2-character pieces about 1 ms apart, frames every 16 ms).
// Run: node bench/chat.bench.mjs (--paced: the paced case alone; BENCH_MODE=Direct or
// 'Kloak with reveal': one mode)
import { performance } from 'node:perf_hooks';
import { Window } from 'happy-dom';
import { openWebModules } from './lib/web-modules.mjs';

// React's production build, as the application ships, and a page before React loads (it looks
// for one then); so the render figures' module is loaded only after both are set.
process.env.NODE_ENV = 'production';
const page = new Window();
Object.assign(globalThis, { window: page, document: page.document, navigator: page.navigator });
const { renderFigures } = await import('./lib/render-stream.mjs');

const server = await openWebModules();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const pacedOnly = process.argv.includes('--paced');

// The event stream's parse and the display runs alone, before the rendering figures.
async function streamFigures() {
  const events = await server.load('/web/chat/events.ts');
  const pacing = await server.load('/web/chat/pacing.ts');
  const display = await server.load('/web/chat/display_runs.ts');
  const streaming = await server.load('/web/chat/render/streaming_runs.ts');
  const kloak = await server.load('/web/kloak/index.ts');

  const words = 'Grüße naïve café [TOKEN_1] plans the week ahead, with tea at 4 and a walk — 😀 then rest. ';
  const streamOf = (bytes) => {
    const parts = ['event: status\ndata: {"phase":"thinking"}\n\n'];
    let size = parts[0].length;
    for (let i = 0; size < bytes; i++) {
      const line =
        i % 50 === 0
          ? 'event: writing\r\ndata: {"shape":"prose","client":true,"locale":"en"}\r\n\r\n'
          : `data: ${JSON.stringify({ choices: [{ delta: { content: words.slice(i % 20) } }] })}\n\n`;
      parts.push(line);
      size += Buffer.byteLength(line);
    }
    const all = new TextEncoder().encode(parts.join(''));
    const chunks = [];
    for (let at = 0; at < all.length; at += 16 * 1024) chunks.push(all.subarray(at, at + 16 * 1024));
    return chunks;
  };
  const parse = async (chunks) => {
    const start = performance.now();
    let n = 0;
    for await (const piece of events.readChatEvents(chunks, {})) n += piece.length;
    return { ms: performance.now() - start, n };
  };
  const figures = {};
  for (const mb of [1, 4]) {
    const chunks = streamOf(mb * 1024 * 1024);
    await parse(chunks);
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push((await parse(chunks)).ms);
    figures[mb] = median(runs);
    console.log(`parse ${mb} MB event stream: ${figures[mb].toFixed(1)} ms (median of 5)`);
  }
  console.log(`parse ratio 4 MB / 1 MB: ${(figures[4] / figures[1]).toFixed(2)} (linear is 4.0)`);

  const vault = new kloak.PlaceholderVault('bench');
  vault.put({
    placeholder: '[TOKEN_1]',
    original: 'Tamsin Quellby',
    type: 'PERSON_NAME',
    rehydratable: true,
    confidence: 0.9,
  });
  const reply = words.repeat(Math.ceil(20_000 / words.length)).slice(0, 20_000);
  const settings = kloak.defaultViewSettings;
  // Every piece is let out in the same turn, portion by portion, as if its pauses were over.
  const paced = () => {
    let updates = 0;
    const runs = new streaming.StreamingRuns({ kind: 'kloak', vault, settings, reveal: true });
    const pacer = new pacing.Pacer(() => 0);
    let shown = '';
    const start = performance.now();
    for (let at = 0; at < reply.length; at += 10) {
      pacer.add(reply.slice(at, at + 10), 0);
      const added = pacer.release(0);
      if (!added) continue;
      updates += 1;
      shown += added;
      runs.update(shown, false);
    }
    return { ms: performance.now() - start, updates };
  };
  const once = () => {
    const start = performance.now();
    display.displayRuns(reply, settings, vault);
    return performance.now() - start;
  };
  paced();
  const pacedRuns = [];
  let updates = 0;
  for (let i = 0; i < 3; i++) {
    const r = paced();
    pacedRuns.push(r.ms);
    updates = r.updates;
  }
  const onceRuns = [];
  for (let i = 0; i < 5; i++) onceRuns.push(once());
  console.log(
    `pace + display 20,000 characters in 2,000 pieces: ${median(pacedRuns).toFixed(1)} ms over ${updates} updates (pauses over at once)`,
  );
  console.log(`display the same reply once: ${median(onceRuns).toFixed(2)} ms`);
}

try {
  if (!pacedOnly) await streamFigures();
  await renderFigures(server, median, 5, 7, pacedOnly);
} finally {
  await server.close();
}

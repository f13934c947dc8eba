// Whether a session option of the name model's runtime changes what the model finds: every
// message of the Kloak class corpus (tuning and held-out) through the model only, once with the
// page's own session and once with the option on top, window by window. Prints, per part, how
// many windows' logits differ (and by how much at most), and how many messages' decoded spans
// differ: raw (label, offsets, confidence) and as the detector keeps them. Nothing per message.
// Run: node tools/ner/same-spans.mjs OPTION...   (OPTION: one of the names below)
import { performance } from 'node:perf_hooks';
import { buildClassCorpus } from '../kloak-corpus/classes.mjs';

const OPTIONS = {
  'no-prepacking': { extra: { session: { disable_prepacking: '1' } } },
  'no-mem-pattern': { enableMemPattern: false },
  'no-arena': { enableCpuMemArena: false },
  'optimise-basic': { graphOptimizationLevel: 'basic' },
  'optimise-extended': { graphOptimizationLevel: 'extended' },
  'optimise-all': { graphOptimizationLevel: 'all' },
};

const chosen = process.argv.slice(2);
if (chosen.length === 0 || chosen.some((name) => !OPTIONS[name])) {
  console.error(`usage: node tools/ner/same-spans.mjs ${Object.keys(OPTIONS).join('|')}...`);
  process.exit(2);
}

const { openWebModules } = await import('../../bench/lib/web-modules.mjs');
const server = await openWebModules();

// The page's load with `change` laid over the options it asks for.
async function loadWith(model, files, change) {
  const runtime = await files.nodeOrt();
  const create = runtime.InferenceSession.create.bind(runtime.InferenceSession);
  const changed = {
    ...runtime,
    InferenceSession: {
      create: (bytes, options) => {
        const merged = { ...options, ...change };
        if (change.extra) merged.extra = { ...options.extra, session: { ...change.extra.session } };
        return create(bytes, merged);
      },
    },
  };
  const started = performance.now();
  const loaded = await new model.NerModelLoader({
    'contextual-ner': files.fileNerSources({ runtime: async () => changed }),
  }).load('contextual-ner');
  if (!loaded) throw new Error('the model did not load');
  return { loaded, createMs: performance.now() - started };
}

async function logitsOf(loaded, inputIds) {
  const n = inputIds.length;
  const tensor = (data) => new loaded.runtime.Tensor('int64', data, [1, n]);
  const out = await loaded.session.run({
    input_ids: tensor(BigInt64Array.from(inputIds, BigInt)),
    attention_mask: tensor(new BigInt64Array(n).fill(1n)),
    token_type_ids: tensor(new BigInt64Array(n)),
  });
  return out.logits.data;
}

// Every confidence the engine compares a span's with (ner_decode, types, collect, review,
// company_after_person).
const THRESHOLDS = [0.7, 0.72, 0.75, 0.85, 0.86, 0.9];
// A span three ways: where and what it is; with the side of every threshold its confidence is
// on; and with every bit of its confidence.
const placed = (s) => `${s.type}:${s.start}-${s.end}`;
const KEYS = {
  placed,
  sides: (s) => `${placed(s)}:${THRESHOLDS.map((t) => (s.confidence >= t ? 1 : 0)).join('')}`,
  exact: (s) => `${placed(s)}:${s.confidence}`,
};
const keyed = (spans) => ({
  spans,
  ...Object.fromEntries(Object.entries(KEYS).map(([k, f]) => [k, spans.map(f).join('|')])),
});
const differing = (a, b) => Object.keys(KEYS).filter((k) => a[k] !== b[k]);
// The largest difference of confidence between spans found in the same places.
const confidenceMoved = (a, b) =>
  a.placed !== b.placed ? 0 : Math.max(0, ...a.spans.map((s, i) => Math.abs(s.confidence - b.spans[i].confidence)));

try {
  const model = await server.load('/web/kloak/ner_model.ts');
  const tokenizer = await server.load('/web/kloak/ner_tokenizer.ts');
  const decode = await server.load('/web/kloak/ner_decode.ts');
  const rules = await server.load('/web/kloak/ner_span_rules.ts');
  const files = await server.load('/web/kloak/testing/ner_files.ts');
  const base = await loadWith(model, files, {});
  const others = [];
  for (const name of chosen) others.push({ name, ...(await loadWith(model, files, OPTIONS[name])) });
  console.log(`session build in this process: page's ${base.createMs.toFixed(0)} ms (the first, cold)`);
  for (const o of others) console.log(`  with ${o.name}: ${o.createMs.toFixed(0)} ms`);

  for (const part of /** @type {const} */ (['tuning', 'held-out'])) {
    const messages = buildClassCorpus(part);
    const counts = () => Object.fromEntries(Object.keys(KEYS).map((k) => [k, 0]));
    const tally = others.map(() => ({ windows: 0, floats: 0, maxDiff: 0, moved: 0, raw: counts(), kept: counts() }));
    let windows = 0;
    for (const { text } of messages) {
      const pieces = tokenizer.modelWindows(tokenizer.wordPieces(text, base.loaded.vocab), base.loaded.vocab);
      const spansOf = async (loaded) => {
        const raw = [];
        const logits = [];
        for (const w of pieces) {
          const l = await logitsOf(loaded, w.inputIds);
          logits.push(l);
          raw.push(...decode.decodeWindow(text, w.pieces, l, loaded.labels));
        }
        const kept = raw.flatMap((s) => rules.keptModelSpan(text, s, 'contextual-ner', loaded.vocab) ?? []);
        return { logits, raw: keyed(raw), kept: keyed(kept) };
      };
      const seen = await spansOf(base.loaded);
      windows += pieces.length;
      for (const [k, o] of others.entries()) {
        const other = await spansOf(o.loaded);
        const t = tally[k];
        for (const [w, l] of other.logits.entries()) {
          let differs = false;
          for (let i = 0; i < l.length; i++) {
            const d = Math.abs(l[i] - seen.logits[w][i]);
            if (d > 0) {
              differs = true;
              t.floats += 1;
              t.maxDiff = Math.max(t.maxDiff, d);
            }
          }
          if (differs) t.windows += 1;
        }
        t.moved = Math.max(t.moved, confidenceMoved(other.raw, seen.raw));
        for (const k of differing(other.raw, seen.raw)) t.raw[k] += 1;
        for (const k of differing(other.kept, seen.kept)) t.kept[k] += 1;
      }
    }
    console.log(`${part}: ${messages.length} messages, ${windows} windows`);
    for (const [k, o] of others.entries()) {
      const t = tally[k];
      console.log(
        `  ${o.name}: windows with other logits ${t.windows} (${t.floats} floats, largest difference ` +
          `${t.maxDiff.toExponential(2)}); messages with other spans (placed / confidence across a threshold / any bit of ` +
          `a confidence): raw ${Object.values(t.raw).join(' / ')}, kept ${Object.values(t.kept).join(' / ')}; ` +
          `largest confidence moved ${t.moved.toExponential(2)}`,
      );
    }
  }
} finally {
  await server.close();
}

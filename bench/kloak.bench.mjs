// Throughput of the masking engine: collect + applyAndSeal over realistic mixed prose with
// personal data, for texts of 2,000, 16,000 (largest full pipeline) and 40,000 characters
// (read in overlapping pieces) against the pattern rows alone; then, per language of the
// fixed-seed corpus, how many names are masked whole (recall), how much of the text that must
// stay is kept (precision) and how many masked stretches are no finding at all, with the rules
// alone and with rules plus the name model. Long texts (16,000 and 84,000 characters) go the
// whole outgoing path beside a peer masking library; last, the class corpus's tuning and held-out
// parts per class and language. Run: node bench/kloak.bench.mjs [--classes [--detail] | --long]
// (--classes: only the class corpus; --detail: also what its tuning part missed; --long: only
// the long texts, 16,000 and 84,000 characters in turn in one process, and their growth).
import { performance } from 'node:perf_hooks';
import { buildCorpus, LANGUAGES } from '../tools/kloak-corpus/corpus.mjs';
import { OpenRedaction } from '@openredaction/openredaction';
import { openWebModules } from './lib/web-modules.mjs';
import { printClassFigures, stretches } from './lib/kloak-classes.mjs';

const server = await openWebModules();

// The personal values of the bench paragraphs; a value counts as masked when it no longer stands
// whole in the output.
const personalValues = [
  'Tamsin Quellby',
  'tamsin.quellby@example.org',
  '+49 30 12345678',
  'DE89 3704 0044 0532 0130 00',
  '4111 1111 1111 1111',
  '123-45-6789',
  'X1234567',
  '221B Baker Street',
  'Hauptstraße 5',
  'Ansel Vorlanc',
  '12-34-56',
];
const occurrences = (text, value) => text.split(value).length - 1;
function recallOn(input, output) {
  let found = 0;
  let all = 0;
  for (const v of personalValues) {
    const n = occurrences(input, v);
    all += n;
    found += n - Math.min(n, occurrences(output, v));
  }
  return found / all;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(2)}-${Math.max(...xs).toFixed(2)}`;

// Long texts through the whole outgoing path (scrubWithDetector with the router and the name
// model, as a chat sends them) against the text length and against a peer masking library on
// the same text; rounds take each measure in turn, so a busy machine slows all of them alike.
async function longTexts(kloak, model, textOf) {
  const detector = new kloak.ContextualDetector(model);
  const peer = new OpenRedaction();
  const ours = async (text) => {
    const vault = new kloak.PlaceholderVault('bench-long');
    const payload = await new kloak.Scrubber().scrubWithDetector(text, vault, kloak.defaultViewSettings, detector, {
      failClosed: false,
    });
    return payload.scrubbed;
  };
  const theirs = async (text) => (await peer.detect(text)).redacted;
  const timed = async (fn, text) => {
    const started = performance.now();
    await fn(text);
    return performance.now() - started;
  };
  const sizes = [16_000, 84_000];
  const texts = new Map(sizes.map((n) => [n, textOf(n)]));
  const rows = new Map(sizes.map((n) => [n, { ours: [], theirs: [], patterns: [] }]));
  for (const text of texts.values()) for (let i = 0; i < 2; i++) await Promise.all([ours(text), theirs(text)]);
  // The sizes take turns, and which goes first alternates, so neither always runs after the
  // other's garbage.
  for (let round = 0; round < 7; round++) {
    const order = round % 2 === 0 ? [...texts] : [...texts].reverse();
    for (const [n, text] of order) {
      rows.get(n).ours.push(await timed(ours, text));
      rows.get(n).theirs.push(await timed(theirs, text));
      rows.get(n).patterns.push(await timed(async (t) => kloak.runPatterns(t), text));
    }
  }
  console.log('\nscrubWithDetector on long texts (7 rounds; median, spread min-max)');
  for (const [n, text] of texts) {
    const { ours: a, theirs: b, patterns: p } = rows.get(n);
    const perChar = a.map((x, i) => x / b[i]);
    const overRows = a.map((x, i) => x / p[i]);
    const recallOurs = recallOn(text, await ours(text));
    const recallTheirs = recallOn(text, await theirs(text));
    console.log(
      `${String(n).padStart(6)} chars: ours ${median(a).toFixed(1)} ms (${spread(a)}), peer ${median(b).toFixed(1)} ms (${spread(b)}); ours / peer ${median(perChar).toFixed(2)}x (${spread(perChar)}, limit 1.2x); values masked: ours ${(100 * recallOurs).toFixed(1)}%, peer ${(100 * recallTheirs).toFixed(1)}%`,
    );
    console.log(
      `${' '.repeat(13)}pattern rows alone ${median(p).toFixed(1)} ms (${spread(p)}); ours / pattern rows ${median(overRows).toFixed(2)}x (${spread(overRows)})`,
    );
  }
  const [small, large] = sizes.map((n) => rows.get(n).ours);
  const growth = large.map((x, i) => x / small[i]);
  console.log(
    `84,000 / 16,000 chars (${(84 / 16).toFixed(2)}x the text): ${median(growth).toFixed(2)}x the time (${spread(growth)}, limit 6x)`,
  );
}

async function nameModel() {
  const { fileNerSources } = await server.load('/web/kloak/testing/ner_files.ts');
  const { NerModelLoader, OnnxNameDetector } = await server.load('/web/kloak/ner_model.ts');
  return new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), { throwOnFailure: true });
}

async function classFigures(kloak) {
  const { replacedCharacters } = await server.load('/web/kloak/testing/replaced_characters.ts');
  const finders = [
    ['rules', new kloak.ContextualDetector()],
    ['rules + model', new kloak.ContextualDetector(await nameModel())],
  ];
  await printClassFigures(kloak, replacedCharacters, finders, { detail: process.argv.includes('--detail') });
}

try {
  const kloak = await server.load('/web/kloak/index.ts');
  if (process.argv.includes('--classes')) {
    await classFigures(kloak);
    process.exit(0);
  }
  const paragraphs = [
    'Hi team, following up on the lease for the flat. Tenant: Tamsin Quellby, reachable at tamsin.quellby@example.org or +49 30 12345678.',
    'Please wire the deposit to DE89 3704 0044 0532 0130 00 (BIC COBADEFFXXX) before the 3rd; the card on file is 4111 1111 1111 1111.',
    'Her SSN for the background check is 123-45-6789 and the passport no: X1234567 expires next spring.',
    'The viewing is at 221B Baker Street, London NW1 6XE, and the second one at Hauptstraße 5, 10115 Berlin.',
    'We spoke with Dr Ansel Vorlanc from Acme Widgets Ltd about the invoice; he said the sort code 12-34-56 and account 12345678 are right.',
    'Nothing else is needed from you today, thanks for sorting the paperwork so quickly and for keeping everyone in the loop.',
    'Reminder: the quarterly review moves to Thursday, and the meeting notes go to the shared folder once they are final.',
  ];
  const textOf = (length) => {
    let out = '';
    for (let i = 0; out.length < length; i++) out += `${paragraphs[i % paragraphs.length]}\n`;
    return out.slice(0, length);
  };
  if (process.argv.includes('--long')) {
    await longTexts(kloak, await nameModel(), textOf);
    process.exit(0);
  }

  const scrubOnce = (text) => {
    const vault = new kloak.PlaceholderVault('bench');
    const publicLit = kloak.isPublicLiterature(text);
    const findings = kloak
      .collect(text, vault, kloak.defaultViewSettings)
      .filter((f) => kloak.acceptFinding(f, { publicLit }));
    return kloak.applyAndSeal(text, findings, vault, kloak.defaultViewSettings);
  };

  const timeOf = (fn, length) => {
    for (let i = 0; i < 3; i++) fn();
    const runs = Math.max(5, Math.round(200_000 / length));
    const started = performance.now();
    for (let i = 0; i < runs; i++) fn();
    return (performance.now() - started) / runs;
  };
  // Every measure in alternating rounds, so a busy spell slows all of them alike; medians and
  // the spread over the rounds.
  const lengths = [2_000, 16_000, 40_000];
  const texts = new Map(lengths.map((n) => [n, textOf(n)]));
  const text16 = texts.get(16_000);
  const times = { full: new Map(lengths.map((n) => [n, []])), patterns: [], rows: [] };
  for (let round = 0; round < 7; round++) {
    for (const [n, text] of texts) times.full.get(n).push(timeOf(() => scrubOnce(text), n));
    times.patterns.push(timeOf(() => kloak.runPatterns(text16), 16_000));
    times.rows.push(timeOf(() => [kloak.runPatterns(text16), kloak.labelCues(text16)], 16_000));
  }
  console.log('kloak collect + applyAndSeal (7 alternating rounds; median, spread min-max)');
  for (const [n, text] of texts) {
    const ms = median(times.full.get(n));
    const perSecond = Math.round((n / ms) * 1000);
    console.log(
      `${String(n).padStart(6)} chars: ${ms.toFixed(2).padStart(8)} ms/scrub (${spread(times.full.get(n))}), ${perSecond.toLocaleString('en-US')} chars/s, ${scrubOnce(text).mappings.length} mappings`,
    );
  }
  const full16 = times.full.get(16_000);
  const over = (floor) => full16.map((x, i) => x / floor[i]);
  const growth = times.full.get(40_000).map((x, i) => x / full16[i]);
  console.log(
    `pattern rows alone on 16,000 chars: ${median(times.patterns).toFixed(2)} ms (${spread(times.patterns)}); full pipeline ${median(over(times.patterns)).toFixed(2)}x (${spread(over(times.patterns))}, limit 2x)`,
  );
  console.log(
    `pattern and label-cue rows on 16,000 chars: ${median(times.rows).toFixed(2)} ms (${spread(times.rows)}); full pipeline ${median(over(times.rows)).toFixed(2)}x (${spread(over(times.rows))})`,
  );
  console.log(`40,000 chars: ${median(growth).toFixed(2)}x of 16,000 (${spread(growth)}, limit 3x)`);

  const { replacedCharacters } = await server.load('/web/kloak/testing/replaced_characters.ts');
  const model = await nameModel();
  await longTexts(kloak, model, textOf);

  const finders = [
    ['rules', new kloak.ContextualDetector()],
    ['rules + model', new kloak.ContextualDetector(model)],
  ];
  const corpus = buildCorpus(1729, 200);
  const scores = new Map();
  for (const [finder, detector] of finders) {
    for (const message of corpus) {
      const vault = new kloak.PlaceholderVault(`bench-${message.lang}`);
      const payload = await new kloak.Scrubber().scrubWithDetector(
        message.text,
        vault,
        kloak.defaultViewSettings,
        detector,
        { failClosed: false },
      );
      const originals = new Map(vault.all().map((m) => [m.placeholder, m.original]));
      const replaced = replacedCharacters(message.text, payload.scrubbed, originals);
      const key = `${finder}:${message.lang}`;
      const t = scores.get(key) ?? { names: 0, whole: 0, kept: 0, keep: 0, falseStretches: 0 };
      for (const span of message.gold.filter((g) => g.type === 'PERSON_NAME')) {
        t.names += 1;
        if (replaced.subarray(span.start, span.end).every((c) => c === 1)) t.whole += 1;
      }
      for (const span of message.keep) {
        t.keep += 1;
        if (replaced.subarray(span.start, span.end).every((c) => c === 0)) t.kept += 1;
      }
      for (const [start, end] of stretches(replaced))
        if (!message.gold.some((g) => g.start < end && start < g.end)) t.falseStretches += 1;
      scores.set(key, t);
    }
  }
  const percent = (a, b) => `${(b === 0 ? 100 : (100 * a) / b).toFixed(1)}%`.padStart(6);
  console.log(`\nper language (corpus seed 1729, ${corpus.length} messages):`);
  console.log('names recall / kept-words precision / masked stretches that are no finding');
  console.log(`lang ${finders.map(([name]) => name.padStart(26)).join(' ')}`);
  for (const lang of LANGUAGES) {
    const cells = finders.map(([finder]) => {
      const t = scores.get(`${finder}:${lang}`);
      return `${percent(t.whole, t.names)} / ${percent(t.kept, t.keep)} / ${String(t.falseStretches).padStart(4)}`;
    });
    console.log(`${lang.padEnd(4)} ${cells.map((c) => c.padStart(26)).join(' ')}`);
  }
  await classFigures(kloak);
} finally {
  await server.close();
}

// Throughput of the masking engine: collect + applyAndSeal over realistic mixed prose with
// personal data, for texts of 2,000, 16,000 (largest full pipeline) and 40,000 characters
// (read in overlapping pieces) against the pattern rows alone; then, per language of the
// fixed-seed corpus, how many names are masked whole (recall), how much of the text that must
// stay is kept (precision) and how many masked stretches are no finding at all, with the rules
// alone and with rules plus the name model. Run: node bench/kloak.bench.mjs
import { performance } from 'node:perf_hooks';
import { buildCorpus, LANGUAGES } from '../tools/kloak-corpus/corpus.mjs';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();

try {
  const kloak = await server.load('/web/kloak/index.ts');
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
  console.log('kloak collect + applyAndSeal');
  const full = new Map();
  for (const length of [2_000, 16_000, 40_000]) {
    const text = textOf(length);
    const mappings = scrubOnce(text).mappings.length;
    const ms = timeOf(() => scrubOnce(text), length);
    full.set(length, ms);
    const perSecond = Math.round((length / ms) * 1000);
    console.log(
      `${String(length).padStart(6)} chars: ${ms.toFixed(2).padStart(8)} ms/scrub, ${perSecond.toLocaleString('en-US')} chars/s, ${mappings} mappings`,
    );
  }
  const text16 = textOf(16_000);
  const patternsOnly = timeOf(() => kloak.runPatterns(text16), 16_000);
  const rowsOnly = timeOf(() => [kloak.runPatterns(text16), kloak.labelCues(text16)], 16_000);
  console.log(
    `pattern rows alone on 16,000 chars: ${patternsOnly.toFixed(2)} ms; full pipeline ${(full.get(16_000) / patternsOnly).toFixed(2)}x (limit 2x)`,
  );
  console.log(
    `pattern and label-cue rows on 16,000 chars: ${rowsOnly.toFixed(2)} ms; full pipeline ${(full.get(16_000) / rowsOnly).toFixed(2)}x`,
  );
  console.log(`40,000 chars: ${(full.get(40_000) / full.get(16_000)).toFixed(2)}x of 16,000 (limit 3x)`);

  const { replacedCharacters } = await server.load('/web/kloak/testing/replaced_characters.ts');
  const { fileNerSources } = await server.load('/web/kloak/testing/ner_files.ts');
  const { NerModelLoader, OnnxNameDetector } = await server.load('/web/kloak/ner_model.ts');
  const model = new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), {
    throwOnFailure: true,
  });
  const finders = [
    ['rules', new kloak.ContextualDetector()],
    ['rules + model', new kloak.ContextualDetector(model)],
  ];
  const corpus = buildCorpus(1729, 200);
  // Stretches of replaced characters: [start, end) each.
  const stretches = (replaced) => {
    const out = [];
    for (let i = 0; i < replaced.length; i++) {
      if (replaced[i] !== 1) continue;
      const start = i;
      while (i < replaced.length && replaced[i] === 1) i++;
      out.push([start, i]);
    }
    return out;
  };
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
} finally {
  await server.close();
}

// Throughput of the masking engine: collect + applyAndSeal over realistic mixed prose with
// personal data, for texts of 2,000, 16,000 (largest full pipeline) and 40,000 characters
// (reduced pipeline, pattern windows); then, per language of the fixed-seed corpus, how many
// names are masked whole (recall) and how many masked stretches are something to mask
// (precision), with the rules alone and with rules plus the name model. Run: node bench/kloak.bench.mjs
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

  console.log('kloak collect + applyAndSeal');
  for (const length of [2_000, 16_000, 40_000]) {
    const text = textOf(length);
    for (let i = 0; i < 3; i++) scrubOnce(text);
    const runs = Math.max(5, Math.round(200_000 / length));
    const started = performance.now();
    let mappings = 0;
    for (let i = 0; i < runs; i++) mappings = scrubOnce(text).mappings.length;
    const ms = (performance.now() - started) / runs;
    const perSecond = Math.round((length / ms) * 1000);
    console.log(
      `${String(length).padStart(6)} chars: ${ms.toFixed(2).padStart(8)} ms/scrub, ${perSecond.toLocaleString('en-US')} chars/s, ${mappings} mappings`,
    );
  }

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
      const t = scores.get(key) ?? { names: 0, whole: 0, masked: 0, wanted: 0 };
      for (const span of message.gold.filter((g) => g.type === 'PERSON_NAME')) {
        t.names += 1;
        if (replaced.subarray(span.start, span.end).every((c) => c === 1)) t.whole += 1;
      }
      for (const [start, end] of stretches(replaced)) {
        t.masked += 1;
        if (message.gold.some((g) => g.start < end && start < g.end)) t.wanted += 1;
      }
      scores.set(key, t);
    }
  }
  const percent = (a, b) => `${(b === 0 ? 100 : (100 * a) / b).toFixed(1)}%`.padStart(7);
  console.log('\nnames per language (corpus seed 1729): recall / precision');
  console.log(`lang ${finders.map(([name]) => name.padStart(17)).join(' ')}`);
  for (const lang of LANGUAGES) {
    const cells = finders.map(([finder]) => {
      const t = scores.get(`${finder}:${lang}`);
      return `${percent(t.whole, t.names)} / ${percent(t.wanted, t.masked)}`;
    });
    console.log(`${lang.padEnd(4)} ${cells.map((c) => c.padStart(17)).join(' ')}`);
  }
} finally {
  await server.close();
}

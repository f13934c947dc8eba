// Prints every finding the masking engine makes on the project's corpora and on the texts the
// Kloak tests use, as stable JSON: for each text, collect's findings and the outgoing payload of
// scrubWithDetector with the rules alone and with the name model. Two dumps of the same tree
// compare equal; a move of code that keeps behaviour keeps the dump.
// Run: node tools/kloak-corpus/findings-dump.mjs > before.json
//      node tools/kloak-corpus/findings-dump.mjs --compare before.json after.json
import { readdirSync, readFileSync } from 'node:fs';
import { buildCorpus, buildLongTexts } from './corpus.mjs';
import { buildClassCorpus, PARTS } from './classes.mjs';

function compare(beforePath, afterPath) {
  const before = JSON.parse(readFileSync(beforePath, 'utf8'));
  const after = JSON.parse(readFileSync(afterPath, 'utf8'));
  let texts = 0;
  let findings = 0;
  let differences = 0;
  // A test text only one tree holds (a test's own wording changed) is listed, not compared.
  const alone = [];
  for (const key of new Set([...Object.keys(before), ...Object.keys(after)])) {
    const a = before[key];
    const b = after[key];
    if (!a || !b) {
      if (!key.startsWith('test:')) differences += 1;
      alone.push(`only in ${a ? 'before' : 'after'}: ${key}`);
      continue;
    }
    texts += 1;
    findings += a.collect.length + a.rules.findings.length + (a.model?.findings.length ?? 0);
    if (JSON.stringify(a) !== JSON.stringify(b)) {
      differences += 1;
      if (differences <= 20)
        console.log(`differs: ${key}\n  before ${JSON.stringify(a)}\n  after  ${JSON.stringify(b)}`);
    }
  }
  for (const line of alone) console.log(line);
  console.log(`${texts} texts in both, ${findings} findings compared, ${differences} differences`);
  process.exit(differences === 0 ? 0 : 1);
}

// String literals of the Kloak tests long enough to hold a finding, each once and named by
// itself: a test file that moves or is renamed keeps its texts.
function testTexts() {
  const dir = new URL('../../web/kloak/', import.meta.url);
  const out = [];
  const files = readdirSync(dir, { recursive: true })
    .filter((f) => String(f).endsWith('.test.ts'))
    .sort();
  const literal = /'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)"|`((?:[^`\\$]|\\.|\$(?!\{))*)`/g;
  for (const file of files) {
    const source = readFileSync(new URL(String(file), dir), 'utf8');
    // Import lines name modules, not texts.
    const withoutImports = source.replace(/^import [^;]*;$/gm, '');
    for (const m of withoutImports.matchAll(literal)) {
      const raw = m[1] ?? m[2] ?? m[3];
      if (raw.length < 3 || !/\p{L}|\d/u.test(raw)) continue;
      let text;
      try {
        text =
          m[3] !== undefined
            ? raw.replace(/\\`/g, '`')
            : JSON.parse(`"${raw.replace(/\\'/g, "'").replace(/"/g, '\\"')}"`);
      } catch {
        text = raw;
      }
      out.push([`test:${text}`, text]);
    }
  }
  return out;
}

function texts() {
  const out = [];
  for (const seed of [1729, 4261, 90217])
    for (const [i, m] of /** @type {Array<{ text: string }>} */ (buildCorpus(seed, 200)).entries())
      out.push([`corpus:${seed}:${i}`, m.text]);
  for (const [i, m] of /** @type {Array<{ text: string }>} */ (buildLongTexts()).entries())
    out.push([`long:${i}`, m.text]);
  for (const part of /** @type {const} */ (['tuning', 'held-out'])) {
    const seed = PARTS[part];
    for (const [i, m] of buildClassCorpus(part).entries()) out.push([`classes:${part}:${seed}:${i}`, m.text]);
  }
  out.push(...testTexts());
  return out;
}

const shown = (f) => [f.start, f.end, f.type, f.original, f.source, f.confidence, f.placeholder ?? null];

async function dump() {
  const { openWebModules } = await import('../../bench/lib/web-modules.mjs');
  const server = await openWebModules();
  try {
    const kloak = await server.load('/web/kloak/index.ts');
    const { fileNerSources } = await server.load('/web/kloak/testing/ner_files.ts');
    const { NerModelLoader, OnnxNameDetector } = await server.load('/web/kloak/ner_model.ts');
    const model = new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), {
      throwOnFailure: true,
    });
    const finders = [
      ['rules', new kloak.ContextualDetector()],
      ['model', new kloak.ContextualDetector(model)],
    ];
    const out = {};
    const seen = new Map();
    for (const [where, text] of texts()) {
      if (where.startsWith('test:') && seen.has(where)) continue;
      const n = seen.get(where) ?? 0;
      seen.set(where, n + 1);
      const key = `${where}#${n}`;
      const entry = {
        text,
        collect: kloak.collect(text, new kloak.PlaceholderVault('dump'), kloak.defaultViewSettings).map(shown),
      };
      for (const [name, detector] of finders) {
        if (
          name === 'model' &&
          !where.startsWith('corpus') &&
          !where.startsWith('classes') &&
          !where.startsWith('long')
        )
          continue;
        const vault = new kloak.PlaceholderVault(`dump-${name}`);
        const payload = await new kloak.Scrubber().scrubWithDetector(text, vault, kloak.defaultViewSettings, detector, {
          failClosed: false,
        });
        entry[name] = {
          scrubbed: payload.scrubbed,
          findings: vault.all().map((m) => [m.placeholder, m.original, m.type, m.rehydratable, m.confidence]),
        };
      }
      out[key] = entry;
    }
    process.stdout.write(`${JSON.stringify(out, null, 1)}\n`);
  } finally {
    await server.close();
  }
}

if (process.argv[2] === '--compare') compare(process.argv[3], process.argv[4]);
else await dump();

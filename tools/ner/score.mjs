// Scores a name model on a split the way the page uses it: the web client's tokenizer, decoder
// and span filter, whole person spans compared exactly.
//   node tools/ner/score.mjs tools/ner/out/model.onnx [tools/ner/out/dev.jsonl] [--misses 20]
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openWebModules } from '../../bench/lib/web-modules.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const [modelFile, splitFile = join(root, 'tools/ner/out/dev.jsonl')] = process.argv
  .slice(2)
  .filter((a) => !/^--|^\d+$/.test(a));
const at = process.argv.indexOf('--misses');
const misses = at > 0 ? Number(process.argv[at + 1]) : 0;

const server = await openWebModules();
try {
  const { NerModelLoader, OnnxNameDetector } = await server.load('/web/kloak/ner_model.ts');
  const { fileNerSources } = await server.load('/web/kloak/testing/ner_files.ts');
  const bytes = new Uint8Array(readFileSync(modelFile));
  const sources = fileNerSources({
    model: async () => bytes,
    modelSha256: createHash('sha256').update(bytes).digest('hex'),
  });
  const detector = new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': sources }), { throwOnFailure: true });
  // Each line is one window of a text; the texts here are one window long.
  let texts = 0;
  let hit = 0;
  let gold = 0;
  let found = 0;
  const wrong = [];
  for (const line of readFileSync(splitFile, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const { text, spans } = JSON.parse(line);
    texts += 1;
    const want = new Set(spans.filter((s) => s.label === 'PERSON').map((s) => `${s.start}:${s.end}`));
    const got = (await detector.detect(text)).filter((s) => s.type === 'PERSON_NAME').map((s) => `${s.start}:${s.end}`);
    gold += want.size;
    found += got.length;
    hit += got.filter((s) => want.has(s)).length;
    const show = (keys) => [...keys].map((k) => text.slice(...k.split(':').map(Number)));
    if (wrong.length < misses && (got.length !== want.size || got.some((s) => !want.has(s))))
      wrong.push(`${JSON.stringify(text)}\n    gold ${JSON.stringify(show(want))} found ${JSON.stringify(show(got))}`);
  }
  for (const w of wrong) console.log(w);
  console.log(
    `${splitFile}: ${texts} texts, person recall ${(hit / gold).toFixed(3)} precision ${(hit / found).toFixed(3)}`,
  );
} finally {
  await server.close();
}

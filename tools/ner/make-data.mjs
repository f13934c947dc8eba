// Writes the name model's training, development and evaluation data and the held-out shapes
// (tools/ner/out/*.jsonl):
// English texts labelled per word piece with the web client's own tokenizer. Regenerated from the
// seed, never committed.   node tools/ner/make-data.mjs --seed 1729
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { allLocales } from '@faker-js/faker';
import { openWebModules } from '../../bench/lib/web-modules.mjs';
import { defaultCounts, pieceLabels, trainingSets } from './corpus.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const seed = arg('--seed', 1729);
const trainCount = arg('--train', defaultCounts.train);
const evalCount = arg('--eval', defaultCounts.eval);
const composedCount = arg('--composed', defaultCounts.composed);
const templateCount = arg('--templated', defaultCounts.templated);
const devCount = arg('--dev', defaultCounts.dev);
const shapeCount = arg('--shapes', defaultCounts.shapes);

const server = await openWebModules();
try {
  const data = await server.load('/web/kloak/dictionary_data.ts');
  const tokenizer = await server.load('/web/kloak/ner_tokenizer.ts');
  const vocab = tokenizer.parseVocabulary(readFileSync(join(root, 'web/kloak/ner/vocab.txt'), 'utf8'));
  const words = (s) => s.split(' ').filter(Boolean);
  // The names the model learns from are the everyday names of the countries' person data, not
  // the long tail of the shipped lists: rare names that look like places or words would teach it
  // that any capitalised word is a person.
  const everyday = new Set(
    Object.values(allLocales).flatMap((locale) =>
      [locale.person?.first_name, locale.person?.last_name]
        .flatMap((x) => (x == null ? [] : Array.isArray(x) ? x : Object.values(x).flat()))
        .filter((v) => typeof v === 'string')
        .map((v) => v.normalize('NFC').toLowerCase()),
    ),
  );
  const lists = {
    given: words(data.givenNameList).filter((w) => everyday.has(w)),
    surnames: words(data.surnameList).filter((w) => everyday.has(w)),
    cities: words(data.placeList),
  };
  const splits = trainingSets({
    seed,
    lists,
    trainCount,
    evalCount,
    composedCount,
    templateCount,
    devCount,
    shapeCount,
  });
  const out = join(root, 'tools/ner/out');
  mkdirSync(out, { recursive: true });
  for (const part of ['train', 'dev', 'eval', 'shapes']) {
    const texts = splits[part];
    const lines = [];
    for (const { text, spans } of texts) {
      const pieces = tokenizer.wordPieces(text, vocab);
      const all = pieceLabels(pieces, spans);
      tokenizer.windowStarts(pieces.length).forEach((start) => {
        const window = pieces.slice(start, start + tokenizer.windowPieces);
        const ids = [tokenizer.clsId, ...window.map((p) => p.id), tokenizer.sepId];
        const labels = [0, ...all.slice(start, start + window.length), 0];
        // Where each piece of a window stands in its text ([CLS] and [SEP] have none), so that the
        // training's development check can read a span's words as the decoder's filter does.
        const offsets = window.map((p) => [p.start, p.end]);
        lines.push(JSON.stringify(part === 'train' ? { ids, labels } : { ids, labels, text, spans, offsets }));
      });
    }
    const file = join(out, `${part}.jsonl`);
    writeFileSync(`${file}.tmp`, `${lines.join('\n')}\n`);
    renameSync(`${file}.tmp`, file);
    console.log(`${part}: ${texts.length} texts, ${lines.length} windows -> ${file}`);
  }
} finally {
  await server.close();
}

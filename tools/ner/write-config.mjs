// Writes the name model's configuration (web/kloak/ner/config.json): the tokenizer settings,
// the model's size and labels, and two reference sentences with the token ids our tokenizer
// gives them, so that a change to the tokenizer shows up against the trained model.
import { readFileSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openWebModules } from '../../bench/lib/web-modules.mjs';
import { labels } from './corpus.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const dir = join(root, 'web/kloak/ner');
const references = ['Tamsin Quellby moved to Lyon last spring.', 'Ask Dr Ansel Vorlanc at Harbourline Freight GmbH.'];

const server = await openWebModules();
try {
  const tokenizer = await server.load('/web/kloak/ner_tokenizer.ts');
  const vocab = tokenizer.parseVocabulary(readFileSync(join(dir, 'vocab.txt'), 'utf8'));
  const config = {
    do_lower_case: true,
    max_length: 128,
    cls_token_id: 101,
    sep_token_id: 102,
    pad_token_id: 0,
    unk_token_id: 100,
    size_bytes: statSync(join(dir, 'model.int8.onnx')).size,
    id2label: Object.fromEntries(labels.map((label, id) => [String(id), label])),
    reference_sentences: references.map((text) => ({
      text,
      input_ids: [101, ...tokenizer.wordPieces(text, vocab).map((p) => p.id), 102],
    })),
  };
  const file = join(dir, 'config.json');
  writeFileSync(`${file}.tmp`, `${JSON.stringify(config, null, 2)}\n`);
  renameSync(`${file}.tmp`, file);
  console.log(`wrote ${file}`);
} finally {
  await server.close();
}

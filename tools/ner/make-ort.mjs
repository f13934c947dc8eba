// Writes the model the page loads, web/kloak/ner/model.ort (and model.ort.sha256): the committed
// model.int8.onnx with the runtime's graph rewrites done once, here, and stored in ONNX Runtime's
// own format, so that no start of the app pays for them. The rewrites are the ones the page ran
// at every start (every level short of the hardware-specific layouts, with the int8 weights
// behind DequantizeLinear folded into floats once); the page then loads the file with none.
// The logits are the same, bit for bit (web/kloak/ner_model.test.ts runs both). The runtime's
// writer does not give the same bytes twice, so the file is committed with its hash.
//   node tools/ner/make-ort.mjs
import { createHash } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ort from 'onnxruntime-node';

const dir = join(dirname(fileURLToPath(import.meta.url)), '../../web/kloak/ner');
const target = join(dir, 'model.ort');
const written = `${target}.tmp.ort`;

await ort.InferenceSession.create(join(dir, 'model.int8.onnx'), {
  executionProviders: ['cpu'],
  intraOpNumThreads: 1,
  graphOptimizationLevel: 'extended',
  optimizedModelFilePath: written,
  extra: { session: { disable_quant_qdq: '1' } },
});
const bytes = readFileSync(written);
renameSync(written, target);
writeFileSync(`${target}.sha256.tmp`, `${createHash('sha256').update(bytes).digest('hex')}  model.ort\n`);
renameSync(`${target}.sha256.tmp`, `${target}.sha256`);
console.log(`wrote ${target} (${bytes.length} bytes)`);

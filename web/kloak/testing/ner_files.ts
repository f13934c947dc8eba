// The name model's committed files as a source for tests and benchmarks in node: the same
// runtime the page loads, with its compiled module handed over as bytes instead of fetched.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { NerSources, OrtRuntime } from '../ner_model';

export const nerDir = join(process.cwd(), 'web/kloak/ner');
const wasmFile = createRequire(join(process.cwd(), 'package.json')).resolve(
  'onnxruntime-web/ort-wasm-simd-threaded.wasm',
);

export async function nodeOrt(): Promise<OrtRuntime> {
  const ort = await import('onnxruntime-web/wasm');
  ort.env.wasm.numThreads = 1;
  ort.env.wasm.proxy = false;
  ort.env.wasm.wasmBinary = readFileSync(wasmFile);
  return ort as unknown as OrtRuntime;
}

export const configDataUrl = (json: string): string =>
  `data:application/json;base64,${Buffer.from(json, 'utf8').toString('base64')}`;

export function fileNerSources(change: Partial<NerSources> = {}): NerSources {
  return {
    runtime: nodeOrt,
    model: async () => new Uint8Array(readFileSync(join(nerDir, 'model.ort'))),
    vocabulary: async () => readFileSync(join(nerDir, 'vocab.txt'), 'utf8'),
    config: configDataUrl(readFileSync(join(nerDir, 'config.json'), 'utf8')),
    modelSha256: readFileSync(join(nerDir, 'model.ort.sha256'), 'utf8').split(/\s/)[0],
    ...change,
  };
}

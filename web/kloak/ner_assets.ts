// The page's copy of the name model: the runtime's loader and compiled module, the model and
// its vocabulary are served from the web client's assets; the configuration rides inside the
// page as a data URL (the page may not fetch data URLs, so it is read in place).
import runtimeLoaderUrl from 'onnxruntime-web/ort-wasm-simd-threaded.mjs?url';
import runtimeWasmUrl from 'onnxruntime-web/ort-wasm-simd-threaded.wasm?url';
import configUrl from './ner/config.json?url&inline';
import modelUrl from './ner/model.int8.onnx?url';
import modelSha256File from './ner/model.int8.onnx.sha256?raw';
import vocabUrl from './ner/vocab.txt?url';
import type { NerSources, OrtRuntime } from './ner_model';

let runtimeCache: Promise<OrtRuntime> | undefined;

/** onnxruntime-web for this page: one thread, no proxy worker, its files from the assets. */
export function loadWebOrt(): Promise<OrtRuntime> {
  runtimeCache ??= import('onnxruntime-web/wasm').then((ort) => {
    ort.env.wasm.numThreads = 1;
    ort.env.wasm.proxy = false;
    ort.env.wasm.wasmPaths = { mjs: runtimeLoaderUrl, wasm: runtimeWasmUrl };
    return ort as unknown as OrtRuntime;
  });
  return runtimeCache;
}

async function asset(url: string): Promise<Response> {
  let response: Response;
  try {
    response = await fetch(url);
  } catch {
    throw new Error('ner asset unavailable');
  }
  if (!response.ok) throw new Error('ner asset unavailable');
  return response;
}

export const webNerSources: NerSources = {
  runtime: loadWebOrt,
  model: async () => new Uint8Array(await (await asset(modelUrl)).arrayBuffer()),
  vocabulary: async () => (await asset(vocabUrl)).text(),
  config: configUrl,
  modelSha256: modelSha256File.split(/\s/)[0],
};

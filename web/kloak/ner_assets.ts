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

// onnxruntime-web fetches and compiles its module when the first session is made, which would
// wait for the model's bytes and their hash: making a session of no model readies the back end
// (the module compiled as it arrives) meanwhile, and fails at once on the empty graph.
async function readyBackend(ort: OrtRuntime): Promise<void> {
  try {
    await ort.InferenceSession.create(new Uint8Array(0), { executionProviders: ['wasm'] });
  } catch {
    // Expected: there is no graph. A back end that cannot start fails the real session too.
  }
}

/** onnxruntime-web for this page: one thread, no proxy worker, its files from the assets, its
 * back end ready. */
export function loadWebOrt(): Promise<OrtRuntime> {
  runtimeCache ??= import('onnxruntime-web/wasm').then(async (ort) => {
    ort.env.wasm.numThreads = 1;
    ort.env.wasm.proxy = false;
    ort.env.wasm.wasmPaths = { mjs: runtimeLoaderUrl, wasm: runtimeWasmUrl };
    const runtime = ort as unknown as OrtRuntime;
    await readyBackend(runtime);
    return runtime;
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

/** The sources with the runtime, the model and the vocabulary all asked for now, so that they
 * arrive while the rest of the engine loads; each is asked once. */
export function startedNerSources(sources: NerSources = webNerSources): NerSources {
  const runtime = sources.runtime();
  const model = sources.model();
  const vocabulary = sources.vocabulary();
  // The load reads each failure; none is left unhandled before it does.
  for (const pending of [runtime, model, vocabulary]) pending.catch(() => undefined);
  return { ...sources, runtime: () => runtime, model: () => model, vocabulary: () => vocabulary };
}

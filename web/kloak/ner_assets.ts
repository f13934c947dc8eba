// The page's copy of the name model: the runtime (its loader inside onnxruntime-web's bundle)
// and compiled module, the model and its vocabulary are served from the web client's assets; the
// configuration rides inside the page as a data URL (the page may not fetch data URLs, so it is
// read in place).
import { nextTask } from '../lib/next_task';
import runtimeWasmUrl from 'onnxruntime-web/ort-wasm-simd-threaded.wasm?url';
import configUrl from './ner/config.json?url&inline';
import modelUrl from './ner/model.ort?url';
import modelSha256File from './ner/model.ort.sha256?raw';
import vocabUrl from './ner/vocab.txt?url';
import { timedStep } from './load_steps';
import type { NerSources, OrtRuntime } from './ner_model';

interface RuntimeStart {
  readonly ready: Promise<OrtRuntime>;
  readonly requested: Promise<void>;
}

let runtimeStartCache: RuntimeStart | undefined;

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

// The bundle's own loader needs no request of its own (a loader file named in `wasmPaths` is
// fetched and imported before the module's request can go out).
function startWebOrt(): RuntimeStart {
  if (runtimeStartCache) return runtimeStartCache;
  const imported = timedStep('runtime import', () => import('onnxruntime-web/wasm')).then((ort) => {
    ort.env.wasm.numThreads = 1;
    ort.env.wasm.proxy = false;
    ort.env.wasm.wasmPaths = { wasm: runtimeWasmUrl };
    return ort as unknown as OrtRuntime;
  });
  const ready = imported.then(async (runtime) => {
    await timedStep('runtime module', () => readyBackend(runtime));
    return runtime;
  });
  // The back end asks for its module within the promise jobs that follow its start, so by the
  // next task the request is out.
  const requested = imported.then(nextTask, () => undefined);
  runtimeStartCache = { ready, requested };
  return runtimeStartCache;
}

/** onnxruntime-web for this page: one thread, no proxy worker, its files from the assets, its
 * back end ready. */
export function loadWebOrt(): Promise<OrtRuntime> {
  return startWebOrt().ready;
}

/** Settles once the runtime's compiled module has been asked for (and starts the runtime if it
 * was not), so that other work on this thread can follow without holding that request back. */
export function webOrtRequested(): Promise<void> {
  return startWebOrt().requested;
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

// What was asked for ahead, handed over once: the sources are kept as long as the detector is,
// and the model's bytes (copied into the runtime's memory by the load) would be kept with them.
function handedOnce<T>(pending: Promise<T>, again: () => Promise<T>): () => Promise<T> {
  let ahead: Promise<T> | undefined = pending;
  return () => {
    const next = ahead ?? again();
    ahead = undefined;
    return next;
  };
}

/** The sources with the runtime, the model and the vocabulary all asked for now, so that they
 * arrive while the rest of the engine loads; each is asked once, and what arrived is handed to
 * the first to ask and not kept. */
export function startedNerSources(sources: NerSources = webNerSources): NerSources {
  const runtime = sources.runtime();
  const model = timedStep('model bytes', () => sources.model());
  const vocabulary = timedStep('vocabulary', () => sources.vocabulary());
  // The load reads each failure; none is left unhandled before it does.
  for (const pending of [runtime, model, vocabulary]) pending.catch(() => undefined);
  return {
    ...sources,
    runtime: () => runtime,
    model: handedOnce(model, () => sources.model()),
    vocabulary: handedOnce(vocabulary, () => sources.vocabulary()),
  };
}

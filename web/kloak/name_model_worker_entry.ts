// The name model's module worker. The handler is loaded behind this module, which only holds
// what arrives meanwhile (as the import worker does: WebKit evaluates a worker's first module
// again when another module imports it, and the runtime's loader shares code with the handler).
import type { ModelReply, ModelRequest } from './name_model_worker';

const scope = self as unknown as {
  postMessage(message: ModelReply): void;
  onmessage: ((event: MessageEvent<ModelRequest>) => void) | null;
};

const held: ModelRequest[] = [];
scope.onmessage = (event) => held.push(event.data);

// The runtime, the model and its vocabulary are asked for first: they arrive (and the runtime
// compiles) while the detector's own module, which holds the word lists, loads.
const sources = import('./ner_assets').then(({ startedNerSources }) => startedNerSources());

Promise.all([import('./name_model_worker'), import('./ner_model'), sources]).then(
  ([{ modelRequestHandler }, { NerModelLoader, OnnxNameDetector }, webNerSources]) => {
    const detector = new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': webNerSources }), {
      throwOnFailure: true,
    });
    const handle = modelRequestHandler(detector, (reply) => scope.postMessage(reply));
    scope.onmessage = (event) => handle(event.data);
    for (const request of held.splice(0)) handle(request);
  },
  () => {
    const refuse = (request: ModelRequest) => scope.postMessage({ id: request.id, failed: true });
    scope.onmessage = (event) => refuse(event.data);
    for (const request of held.splice(0)) refuse(request);
  },
);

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

// The runtime's module is asked for first: it is the longest road to a session. The detector's
// own module holds the word lists, and evaluating it takes this thread for a while, so it is
// imported once that request is out and loads while the module arrives and compiles; the model
// and its vocabulary are asked for after it, so that their bytes do not come in ahead of the
// runtime's (the session waits for the runtime's start longer than they take).
const assets = import('./ner_assets');
const handler = assets
  .then(({ webOrtRequested }) => webOrtRequested())
  .then(() => {
    return Promise.all([import('./name_model_worker'), import('./ner_model'), assets]);
  });

handler.then(
  ([{ modelRequestHandler }, { NerModelLoader, OnnxNameDetector }, { startedNerSources }]) => {
    const webNerSources = startedNerSources();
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

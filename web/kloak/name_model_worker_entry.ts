// The name model's module worker. The handler is loaded behind this module, which only holds
// what arrives meanwhile (as the import worker does: WebKit evaluates a worker's first module
// again when another module imports it, and the runtime's loader shares code with the handler).
import type { ModelReply, ModelRequest } from './name_model_requests';

const scope = self as unknown as {
  postMessage(message: ModelReply): void;
  onmessage: ((event: MessageEvent<ModelRequest>) => void) | null;
};

const held: ModelRequest[] = [];
scope.onmessage = (event) => held.push(event.data);

// The runtime, the model and its vocabulary are asked for first; the reader's modules once the
// runtime's module has been asked for, so that they load while that module arrives and compiles.
// They hold no word list: the page passes the decoded spans through the rules.
const assets = import('./ner_assets');
const sources = assets.then(({ startedNerSources }) => startedNerSources());
const detectorModules = assets
  .then(({ webOrtRequested }) => webOrtRequested())
  .then(() => Promise.all([import('./name_model_requests'), import('./ner_session')]));

Promise.all([detectorModules, sources]).then(
  ([[{ modelRequestHandler }, { NerModelLoader, OnnxSpanReader }], webNerSources]) => {
    const detector = new OnnxSpanReader(new NerModelLoader({ 'contextual-ner': webNerSources }));
    const handle = modelRequestHandler(detector, (reply) => scope.postMessage(reply));
    scope.onmessage = (event) => handle(event.data);
    for (const request of held.splice(0)) handle(request);
  },
  () => {
    const refuse = (request: ModelRequest) =>
      scope.postMessage('steps' in request ? { id: request.id, steps: [] } : { id: request.id, failed: true });
    scope.onmessage = (event) => refuse(event.data);
    for (const request of held.splice(0)) refuse(request);
  },
);

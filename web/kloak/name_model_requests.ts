// The model's worker side of the page's model: each request from the page answered with the
// spans the model decodes, or with a failure. It imports no word list: the rules a span must
// pass run on the page (name_model_worker.ts), which holds those lists already.
import { loadSteps, timedStep, type LoadStep } from './load_steps';
import type { DetectorSpan, NameDetector } from './name_finder';

/** A text to look at, or (for the benches) the steps of the worker's load so far. */
export type ModelRequest =
  { readonly id: number; readonly text: string } | { readonly id: number; readonly steps: true };

export type ModelReply =
  | { readonly id: number; readonly spans: readonly DetectorSpan[] }
  | { readonly id: number; readonly failed: true }
  | { readonly id: number; readonly steps: readonly LoadStep[] };

// The first texts' times are kept with the load's steps: the first waits for the load.
const timedTexts = 3;

/** In the worker: answers each request with the model's decoded spans, or with a failure. */
export function modelRequestHandler(
  detector: Pick<NameDetector, 'detect'>,
  post: (reply: ModelReply) => void,
): (request: ModelRequest) => void {
  let texts = 0;
  return (request) => {
    if ('steps' in request) {
      const thread = performance.timeOrigin;
      post({ id: request.id, steps: [{ name: 'worker thread', start: thread, end: thread }, ...loadSteps()] });
      return;
    }
    texts += 1;
    const detect = () => detector.detect(request.text);
    void (texts <= timedTexts ? timedStep(`text ${texts}`, detect) : detect()).then(
      (spans) => post({ id: request.id, spans: [...spans] }),
      () => post({ id: request.id, failed: true }),
    );
  };
}

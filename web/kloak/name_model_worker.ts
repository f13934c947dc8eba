// The name model as its own worker runs it, and the page's detector that asks that worker. On
// the page the model loads and runs off the page's thread, so neither compiling the runtime nor
// building the session holds up the window. The page's detector keeps the model detector's
// contract: a text is answered only once the model has looked at it, and it rejects with
// "onnx unavailable" when the model cannot run (the router then gives the rules' spans).
import { loadSteps, stepReached, timedStep, type LoadStep } from './load_steps';
import type { DetectorSpan, NameDetector } from './name_finder';
import { modelRuns, type OnnxNameDetector } from './ner_model';

/** A text to look at, or (for the benches) the steps of the worker's load so far. */
export type ModelRequest =
  { readonly id: number; readonly text: string } | { readonly id: number; readonly steps: true };

export type ModelReply =
  | { readonly id: number; readonly spans: readonly DetectorSpan[] }
  | { readonly id: number; readonly failed: true }
  | { readonly id: number; readonly steps: readonly LoadStep[] };

// The first texts' times are kept with the load's steps: the first waits for the load.
const timedTexts = 3;

/** The part of a Worker the page's detector uses. */
export interface ModelWorker {
  postMessage(message: ModelRequest): void;
  onmessage: ((event: { data: ModelReply }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  terminate(): void;
}

/** In the worker: answers each request with the model's spans, or with a failure. */
export function modelRequestHandler(
  detector: Pick<OnnxNameDetector, 'detect'>,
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

const unavailable = () => new Error('onnx unavailable');

/** The page's model detector: the model in a worker of its own, started at the first ask. */
export class WorkerNameDetector implements NameDetector {
  private worker: ModelWorker | undefined;
  private failed = false;
  private nextId = 1;
  private readonly pending = new Map<
    number,
    { resolve(spans: readonly DetectorSpan[]): void; reject(e: Error): void; steps?(steps: readonly LoadStep[]): void }
  >();
  private preparing: Promise<boolean> | undefined;
  private idleTimer: ReturnType<typeof setTimeout> | undefined;

  /**
   * `start` gives a new worker, or undefined where none can run. With `idleEndMs`, a worker that
   * has answered everything and is asked nothing more for that long ends, and its memory with
   * it; the next text starts a new one (and waits for its load).
   */
  constructor(
    private readonly start: () => ModelWorker | undefined,
    private readonly idleEndMs?: number,
  ) {}

  detect(text: string): Promise<readonly DetectorSpan[]> {
    const worker = this.running();
    if (!worker) return Promise.reject(unavailable());
    const id = this.nextId++;
    clearTimeout(this.idleTimer);
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      worker.postMessage({ id, text });
    });
  }

  /** Loads the model in the worker and runs it once on the probe, a single time for every caller. */
  prepare(): Promise<boolean> {
    this.preparing ??= timedStep('prepare', () => modelRuns(this));
    return this.preparing;
  }

  /** For the benches: the steps of the running worker's load so far (none without a worker). */
  workerSteps(): Promise<readonly LoadStep[]> {
    const worker = this.worker;
    if (!worker) return Promise.resolve([]);
    const id = this.nextId++;
    return new Promise((resolve) => {
      const none = () => resolve([]);
      this.pending.set(id, { resolve: none, reject: none, steps: resolve });
      worker.postMessage({ id, steps: true });
    });
  }

  /** Ends a running worker and its memory (the texts waiting on it go to the rules); the next
   * text or `prepare` starts a new one. */
  end(): void {
    const worker = this.worker;
    if (!worker) return;
    clearTimeout(this.idleTimer);
    this.worker = undefined;
    this.preparing = undefined;
    worker.terminate();
    for (const waiting of this.pending.values()) waiting.reject(unavailable());
    this.pending.clear();
  }

  private running(): ModelWorker | undefined {
    if (this.worker || this.failed) return this.worker;
    let worker: ModelWorker | undefined;
    stepReached('worker start');
    try {
      worker = this.start();
    } catch {
      worker = undefined;
    }
    if (!worker) {
      this.failed = true;
      return undefined;
    }
    worker.onmessage = ({ data }) => {
      const waiting = this.pending.get(data.id);
      if (!waiting) return;
      this.pending.delete(data.id);
      if ('spans' in data) waiting.resolve(Object.freeze([...data.spans]));
      else if ('steps' in data) waiting.steps?.(data.steps);
      else waiting.reject(unavailable());
      if (this.pending.size === 0) this.endWhenIdle(worker);
    };
    // A worker that cannot start (or dies) is not started again: like a failed load, the model
    // stays unavailable for the life of the page, and every text waiting on it goes to the rules.
    worker.onerror = () => {
      this.failed = true;
      this.worker = undefined;
      worker.terminate();
      for (const waiting of this.pending.values()) waiting.reject(unavailable());
      this.pending.clear();
    };
    this.worker = worker;
    return worker;
  }

  private endWhenIdle(worker: ModelWorker): void {
    if (this.idleEndMs === undefined) return;
    clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(() => {
      if (this.worker !== worker || this.pending.size > 0) return;
      this.worker = undefined;
      this.preparing = undefined;
      worker.terminate();
    }, this.idleEndMs);
  }
}

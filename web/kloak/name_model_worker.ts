// The page's detector that asks the name model's worker. On the page the model loads and runs
// off the page's thread, so neither compiling the runtime nor building the session holds up the
// window. The worker answers with the spans the model decodes; the rules a model span must pass
// run here, on the word lists the page builds for its own look for names, so the worker builds
// none of them. The detector keeps the model detector's contract: a text is answered only once
// the model has looked at it, and it rejects with "onnx unavailable" when the model cannot run
// (the router then gives the rules' spans).
import { stepReached, timedStep, type LoadStep } from './load_steps';
import type { DetectorSpan, NameDetector } from './name_finder';
import type { ModelReply, ModelRequest } from './name_model_requests';
import { modelRuns } from './ner_model';
import { keptModelSpan, type KnownWords } from './ner_span_rules';

/** The part of a Worker the page's detector uses. */
export interface ModelWorker {
  postMessage(message: ModelRequest): void;
  onmessage: ((event: { data: ModelReply }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  terminate(): void;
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
  private knownWords: Promise<KnownWords> | undefined;

  /**
   * `start` gives a new worker, or undefined where none can run; `readKnownWords` the words the
   * model's vocabulary holds, which the rules read (asked when the first worker starts, so they
   * are in long before its load ends). With `idleEndMs`, a worker that has answered everything
   * and is asked nothing more for that long ends, and its memory with it; the next text starts a
   * new one (and waits for its load).
   */
  constructor(
    private readonly start: () => ModelWorker | undefined,
    private readonly readKnownWords: () => Promise<KnownWords>,
    private readonly idleEndMs?: number,
  ) {}

  /** The model's spans of the text that pass the rules a model span must pass. */
  async detect(text: string): Promise<readonly DetectorSpan[]> {
    const decoded = this.decoded(text);
    const known = this.knownWordsAsked();
    const [spans, words] = await Promise.all([decoded, known]).catch(() => Promise.reject(unavailable()));
    return Object.freeze(spans.flatMap((s) => keptModelSpan(text, s, 'contextual-ner', words) ?? []));
  }

  // A failed read is asked again by the next text.
  private knownWordsAsked(): Promise<KnownWords> {
    const asked = (this.knownWords ??= this.readKnownWords());
    asked.catch(() => {
      if (this.knownWords === asked) this.knownWords = undefined;
    });
    return asked;
  }

  // The spans the worker's model decodes in the text, before the rules.
  private decoded(text: string): Promise<readonly DetectorSpan[]> {
    const worker = this.running();
    if (!worker) return Promise.reject(unavailable());
    const id = this.nextId++;
    clearTimeout(this.idleTimer);
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      worker.postMessage({ id, text });
    });
  }

  /** Loads the model in the worker and runs it once on the probe, a single time for every caller
   * (what the probe finds is not needed, so it goes through no rules). */
  prepare(): Promise<boolean> {
    this.preparing ??= timedStep('prepare', () => modelRuns({ detect: (text) => this.decoded(text) }));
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
    void this.knownWordsAsked().catch(() => undefined);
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

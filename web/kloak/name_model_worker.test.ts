import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DetectorSpan } from './name_finder';
import { ContextualDetector, heuristicSpans } from './name_finders';
import {
  modelRequestHandler,
  WorkerNameDetector,
  type ModelReply,
  type ModelRequest,
  type ModelWorker,
} from './name_model_worker';

const span: DetectorSpan = { start: 24, end: 38, type: 'PERSON_NAME', confidence: 0.9 };
const text = 'Please book a table for Tamsin Quellby tonight';

// A worker whose answers the test gives, one by one.
function fakeWorker() {
  const requests: ModelRequest[] = [];
  const worker: ModelWorker & { requests: ModelRequest[]; ended: boolean; answer(reply: ModelReply): void } = {
    requests,
    ended: false,
    onmessage: null,
    onerror: null,
    postMessage: (request) => void requests.push(request),
    terminate() {
      this.ended = true;
    },
    answer(reply) {
      this.onmessage?.({ data: reply });
    },
  };
  return worker;
}

function starting() {
  const started: ReturnType<typeof fakeWorker>[] = [];
  const start = () => {
    const worker = fakeWorker();
    started.push(worker);
    return worker;
  };
  return { started, start };
}

const settled = async <T>(promise: Promise<T>) => {
  let done = false;
  void promise.then(
    () => (done = true),
    () => (done = true),
  );
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
};

afterEach(() => vi.useRealTimers());

describe("the page's model worker", () => {
  it('a text is answered only when the worker has run the model on it, in the order asked', async () => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start);
    const first = detector.detect(text);
    const second = detector.detect('Ask Ysolde.');
    expect(await settled(first)).toBe(false);
    const [worker] = started;
    expect(worker.requests.map((r) => ('text' in r ? r.text : undefined))).toEqual([text, 'Ask Ysolde.']);
    worker.answer({ id: worker.requests[1].id, spans: [] });
    worker.answer({ id: worker.requests[0].id, spans: [span] });
    expect(await first).toEqual([span]);
    expect(await second).toEqual([]);
    expect(started).toHaveLength(1);
  });

  it.each<[string, (worker: ReturnType<typeof fakeWorker>) => void]>([
    ['the model cannot run there', (w) => w.answer({ id: w.requests[0].id, failed: true })],
    ['the worker fails', (w) => w.onerror?.(new Event('error'))],
  ])('when %s, the text goes to the rules', async (_label, fail) => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start);
    const routed = new ContextualDetector(detector).detect(text);
    await settled(routed);
    fail(started[0]);
    expect(await routed).toEqual(heuristicSpans(text));
  });

  it('a worker that failed is not started again, and where none can start the model is unavailable', async () => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start);
    const pending = detector.detect(text);
    await settled(pending);
    started[0].onerror?.(new Event('error'));
    await expect(pending).rejects.toThrow('onnx unavailable');
    await expect(detector.detect(text)).rejects.toThrow('onnx unavailable');
    expect(started).toHaveLength(1);
    expect(started[0].ended).toBe(true);

    await expect(new WorkerNameDetector(() => undefined).detect(text)).rejects.toThrow('onnx unavailable');
    expect(await new WorkerNameDetector(() => undefined).prepare()).toBe(false);
  });

  it('an idle worker ends after its time and the next text starts a new one, which it waits for', async () => {
    vi.useFakeTimers();
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start, 5_000);
    const first = detector.detect(text);
    started[0].answer({ id: started[0].requests[0].id, spans: [span] });
    expect(await first).toEqual([span]);
    vi.advanceTimersByTime(4_000);
    // A text asked meanwhile keeps it running.
    const again = detector.detect(text);
    started[0].answer({ id: started[0].requests[1].id, spans: [span] });
    await again;
    vi.advanceTimersByTime(4_000);
    expect(started[0].ended).toBe(false);
    vi.advanceTimersByTime(1_000);
    expect(started[0].ended).toBe(true);

    const later = detector.detect(text);
    expect(started).toHaveLength(2);
    started[1].answer({ id: started[1].requests[0].id, spans: [span] });
    expect(await later).toEqual([span]);
  });

  it('ending the worker frees it and settles what waited on it; the next ask starts a new one', async () => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start);
    detector.end();
    expect(started).toHaveLength(0);
    const probe = detector.prepare();
    const routed = new ContextualDetector(detector).detect(text);
    await settled(routed);
    detector.end();
    expect(started[0].ended).toBe(true);
    expect(await probe).toBe(false);
    expect(await routed).toEqual(heuristicSpans(text));

    const again = detector.prepare();
    expect(started).toHaveLength(2);
    started[1].answer({ id: started[1].requests[0].id, spans: [] });
    expect(await again).toBe(true);
  });

  it("the page's early load starts its worker unless the sign-in screen came first", async () => {
    const made: ReturnType<typeof fakeWorker>[] = [];
    vi.stubGlobal(
      'Worker',
      vi.fn(function () {
        const worker = fakeWorker();
        made.push(worker);
        return worker;
      }),
    );
    vi.stubGlobal('document', globalThis.document ?? {});
    vi.resetModules();
    try {
      const finders = await import('./name_finders');
      finders.prepareWebNameFinderEarly();
      expect(made).toHaveLength(1);
      finders.releaseWebNameFinder();
      expect(made[0].ended).toBe(true);
      // An early load that comes after the sign-in screen ended the first one starts none.
      finders.prepareWebNameFinderEarly();
      expect(made).toHaveLength(1);
      void finders.prepareWebNameFinder();
      expect(made).toHaveLength(2);
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
    }
  });

  it('in the worker, each request is answered with the spans or with a failure', async () => {
    const replies: ModelReply[] = [];
    const handle = modelRequestHandler(
      { detect: async (t) => (t === text ? [span] : Promise.reject(new Error('onnx unavailable'))) },
      (reply) => replies.push(reply),
    );
    handle({ id: 1, text });
    handle({ id: 2, text: 'other' });
    await vi.waitFor(() => expect(replies).toHaveLength(2));
    expect(replies).toEqual([
      { id: 1, spans: [span] },
      { id: 2, failed: true },
    ]);
  });

  it("the bench's ask for the load's steps gets the first text's time and looks at no text", async () => {
    const replies: ModelReply[] = [];
    const detect = vi.fn(async () => [span]);
    const handle = modelRequestHandler({ detect }, (reply) => replies.push(reply));
    handle({ id: 1, text });
    await vi.waitFor(() => expect(replies).toHaveLength(1));
    handle({ id: 2, steps: true });
    const reply = replies[1];
    expect(detect).toHaveBeenCalledTimes(1);
    expect(reply.id).toBe(2);
    // The steps this test file's other workers noted come between.
    const names = 'steps' in reply ? reply.steps.map((s) => s.name) : [];
    expect([names[0], names.at(-1)]).toEqual(['worker thread', 'text 1']);
  });
});

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeSplits, shapeSet } from '../../tools/ner/corpus.mjs';
import { givenNameList, placeList, surnameList } from './dictionary_data';
import type { DetectorSpan } from './name_finder';
import { ContextualDetector, heuristicSpans } from './name_finders';
import { modelRequestHandler, type ModelReply, type ModelRequest } from './name_model_requests';
import { WorkerNameDetector, type ModelWorker } from './name_model_worker';
import { NerModelLoader, OnnxNameDetector } from './ner_model';
import { OnnxSpanReader } from './ner_session';
import { knownWordsInPieces } from './ner_span_rules';
import { finished } from '../lib/step_by_step';
import { fileNerSources, nerDir } from './testing/ner_files';
import { scaled } from '../lib/testing/time';

const span: DetectorSpan = { start: 24, end: 38, type: 'PERSON_NAME', confidence: 0.9 };
const knownWordsOf = (vocabulary: string) => finished(knownWordsInPieces(vocabulary));
const noKnownWords = async () => knownWordsOf('');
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
    const detector = new WorkerNameDetector(start, noKnownWords);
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
    const detector = new WorkerNameDetector(start, noKnownWords);
    const routed = new ContextualDetector(detector).detect(text);
    await settled(routed);
    fail(started[0]);
    expect(await routed).toEqual(heuristicSpans(text));
  });

  it('a worker that failed is not started again, and where none can start the model is unavailable', async () => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start, noKnownWords);
    const pending = detector.detect(text);
    await settled(pending);
    started[0].onerror?.(new Event('error'));
    await expect(pending).rejects.toThrow('onnx unavailable');
    await expect(detector.detect(text)).rejects.toThrow('onnx unavailable');
    expect(started).toHaveLength(1);
    expect(started[0].ended).toBe(true);

    await expect(new WorkerNameDetector(() => undefined, noKnownWords).detect(text)).rejects.toThrow(
      'onnx unavailable',
    );
    expect(await new WorkerNameDetector(() => undefined, noKnownWords).prepare()).toBe(false);
  });

  it('an idle worker ends after its time and the next text starts a new one, which it waits for', async () => {
    vi.useFakeTimers();
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start, noKnownWords, 5_000);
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
    const detector = new WorkerNameDetector(start, noKnownWords);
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

  // The worker answers with the spans the model decodes; the page's rules decide what stands.
  it.each<[string, string, string, boolean]>([
    ['a name', 'Please book a table for Tamsin Quellby tonight', 'Tamsin Quellby', true],
    ['a month', 'See you in March then', 'March', false],
    ['lower case', 'please call tamsin now', 'tamsin', false],
    ['a word the vocabulary holds and no name list', 'We finished Inferno at last', 'Inferno', false],
  ])('a decoded span of %s from the worker stands: %s', async (_label, said, value, kept) => {
    const { started, start } = starting();
    const detector = new WorkerNameDetector(start, async () => knownWordsOf('inferno\nlast\n'));
    const found = detector.detect(said);
    await settled(found);
    const at = said.indexOf(value);
    const decoded: DetectorSpan = { start: at, end: at + value.length, type: 'PERSON_NAME', confidence: 0.9 };
    started[0].answer({ id: started[0].requests[0].id, spans: [decoded] });
    expect(await found).toEqual(kept ? [decoded] : []);
  });

  it.each([
    ['a whole word', 'inferno', true],
    ['a word whose line ends in a carriage return', 'lantern', true],
    ['a word piece', 'ing', false],
    ['a word of two letters', 'ab', false],
    ['a word not in the vocabulary', 'zebadiah', false],
  ])("the vocabulary's known words: %s", (_label, word, known) => {
    expect(knownWordsOf('[PAD]\ninferno\nlantern\r\n##ing\nab\nab3\n').has(word)).toBe(known);
  });

  it('when the vocabulary cannot be read, the text goes to the rules, and the next text reads it again', async () => {
    const { started, start } = starting();
    const read = vi.fn().mockRejectedValueOnce(new Error('ner asset unavailable')).mockResolvedValue(knownWordsOf(''));
    const detector = new WorkerNameDetector(start, read);
    const routed = new ContextualDetector(detector).detect(text);
    await settled(routed);
    started[0].answer({ id: started[0].requests[0].id, spans: [span] });
    expect(await routed).toEqual(heuristicSpans(text));
    const again = detector.detect(text);
    await settled(again);
    started[0].answer({ id: started[0].requests[1].id, spans: [span] });
    expect(await again).toEqual([span]);
    expect(read).toHaveBeenCalledTimes(2);
  });
});

// The modules of this folder and below that a module loads, by path, following static and
// dynamic imports of values (a package's modules are not followed).
function loadedModules(entry: string): Set<string> {
  const seen = new Set<string>();
  const visit = (path: string) => {
    if (seen.has(path)) return;
    seen.add(path);
    const source = readFileSync(path, 'utf8');
    for (const m of source.matchAll(
      /^(?:import|export)\s+(?!type\s)[^;]*?from\s+'(\.[^']+)'|import\('(\.[^']+)'\)/gms,
    )) {
      const target = join(dirname(path), m[1] ?? m[2]);
      // Assets (the model's files, its configuration) are no modules.
      if (!/[?]|\.\w+$/.test(target)) visit(`${target}.ts`);
    }
  };
  visit(entry);
  return seen;
}

describe("the model's worker and the page", () => {
  it('the worker loads none of the word lists, which the page builds for its own look for names', () => {
    const inWorker = [...loadedModules(join(__dirname, 'name_model_worker_entry.ts'))].map((p) =>
      p.slice(__dirname.length + 1),
    );
    expect(inWorker).toContain('ner_session.ts');
    expect(inWorker.filter((p) => /dictionar|word_list|detector_words|ner_span_rules|cue_words/.test(p))).toEqual([]);
  });

  // The worker's reader and the page's rules, over a worker that runs in this thread.
  function loopbackWorker(): ModelWorker {
    const reader = new OnnxSpanReader(new NerModelLoader({ 'contextual-ner': fileNerSources() }));
    const worker: ModelWorker = {
      onmessage: null,
      onerror: null,
      postMessage: (request) => handle(request),
      terminate: () => undefined,
    };
    const handle = modelRequestHandler(reader, (reply) => worker.onmessage?.({ data: reply }));
    return worker;
  }

  it(
    'finds, text by text, what the model and its rules find on one thread',
    async () => {
      const vocabulary = readFileSync(join(nerDir, 'vocab.txt'), 'utf8');
      const onPage = new WorkerNameDetector(loopbackWorker, async () => knownWordsOf(vocabulary));
      const oneThread = new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), {
        throwOnFailure: true,
      });
      const words = (s: string) => s.split(' ').filter(Boolean);
      const lists = { given: words(givenNameList), surnames: words(surnameList), cities: words(placeList) };
      // Ordinary words where a name could stand (the vocabulary and the lists decide), and people
      // in new sentences.
      const texts = [
        ...shapeSet({ seed: 1729, lists, count: 200 }),
        ...makeSplits({ seed: 1729, lists, trainCount: 0, evalCount: 100 }).eval,
      ].map((t) => t.text);
      let spans = 0;
      for (const said of texts) {
        const want = await oneThread.detect(said);
        spans += want.length;
        expect([said, await onPage.detect(said)]).toEqual([said, want]);
      }
      expect(spans).toBeGreaterThan(100);
    },
    scaled(120_000),
  );
});

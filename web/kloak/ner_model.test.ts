import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { defaultCounts, makeSplits, shapeSet, type LabelledText } from '../../tools/ner/corpus.mjs';
import { givenNameList, placeList, surnameList } from './dictionary_data';
import { ContextualDetector, heuristicSpans } from './name_finders';
import type { DetectorSpan } from './name_finder';
import { decodeWindow, labelTable } from './ner_decode';
import { keepsModelSpan, keptModelSpan } from './ner_span_rules';
import {
  NerModelLoader,
  OnnxNameDetector,
  modelRuns,
  readConfigUrl,
  type NerSources,
  type OrtRuntime,
  type OrtSession,
} from './ner_model';
import { modelWindows, parseVocabulary, windowStarts, wordPieces } from './ner_tokenizer';
import { startedNerSources } from './ner_assets';
import { configDataUrl, fileNerSources, nerDir, nodeOrt } from './testing/ner_files';
import { scaled } from '../lib/testing/time';

const vocabText = readFileSync(join(nerDir, 'vocab.txt'), 'utf8');
const vocab = parseVocabulary(vocabText);
const configJson = readFileSync(join(nerDir, 'config.json'), 'utf8');
const config = JSON.parse(configJson);
const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');
// The runtime as the test drives it: any session options, beyond the few the engine uses.
interface OrtWithOptions {
  InferenceSession: { create(model: Uint8Array, options: Record<string, unknown>): Promise<OrtSession> };
  Tensor: OrtRuntime['Tensor'];
}
const detectorOver = (sources: NerSources, throwOnFailure = true) =>
  new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': sources }), { throwOnFailure });

describe('the committed model files', () => {
  it('the model matches its hash and the size its configuration gives', () => {
    const model = readFileSync(join(nerDir, 'model.int8.onnx'));
    expect(sha256(model)).toBe(readFileSync(join(nerDir, 'model.int8.onnx.sha256'), 'utf8').split(/\s/)[0]);
    expect(config.size_bytes).toBe(model.length);
  });

  it('the model the page loads matches its hash', () => {
    const shipped = readFileSync(join(nerDir, 'model.ort'));
    expect(sha256(shipped)).toBe(readFileSync(join(nerDir, 'model.ort.sha256'), 'utf8').split(/\s/)[0]);
  });

  // The page's file is the model above with the runtime's rewrites done ahead (make-ort.mjs), and
  // loads with none: its logits must be those the model gave with the rewrites run at load.
  it(
    'the model the page loads gives the logits of the model above under the rewrites, bit for bit',
    async () => {
      const ort = (await nodeOrt()) as unknown as OrtWithOptions;
      const source = await ort.InferenceSession.create(new Uint8Array(readFileSync(join(nerDir, 'model.int8.onnx'))), {
        executionProviders: ['wasm'],
        graphOptimizationLevel: 'all',
        executionMode: 'sequential',
        extra: { session: { disable_quant_qdq: '1' } },
      });
      const shipped = await ort.InferenceSession.create(new Uint8Array(readFileSync(join(nerDir, 'model.ort'))), {
        executionProviders: ['wasm'],
        graphOptimizationLevel: 'disabled',
        executionMode: 'sequential',
      });
      const texts = [
        'Hi.',
        'Please forward the signed lease to Ysolde Quellby before Friday.',
        config.reference_sentences[1].text,
        'Dr Maren Okafor met Lukas Brandt and Priya Raman in Lisbon; '.repeat(6),
      ];
      for (const text of texts) {
        const [window] = modelWindows(wordPieces(text, vocab), vocab);
        const n = window.inputIds.length;
        const tensor = (data: readonly number[]) => new ort.Tensor('int64', BigInt64Array.from(data, BigInt), [1, n]);
        const feeds = {
          input_ids: tensor(window.inputIds),
          attention_mask: tensor(window.inputIds.map(() => 1)),
          token_type_ids: tensor(window.inputIds.map(() => 0)),
        };
        const [expected, got] = await Promise.all([source.run(feeds), shipped.run(feeds)]);
        expect({ n, logits: [...(got.logits.data as Float32Array)] }).toEqual({
          n,
          logits: [...(expected.logits.data as Float32Array)],
        });
      }
    },
    scaled(60_000),
  );

  it('the vocabulary is the converted word list, with the special tokens at their ids', () => {
    const bytes = readFileSync(join(nerDir, 'vocab.txt'));
    expect(bytes.length).toBe(231_508);
    expect(sha256(bytes)).toMatch(/^07eced37/);
    expect(vocab.size).toBe(30_522);
    expect([...['[PAD]', '[UNK]', '[CLS]', '[SEP]', '[MASK]'].map((t) => vocab.get(t))]).toEqual([
      0, 100, 101, 102, 103,
    ]);
  });

  it('the reference sentences of the configuration still tokenise to the ids the model was trained on', () => {
    for (const { text, input_ids } of config.reference_sentences)
      expect([101, ...wordPieces(text, vocab).map((p) => p.id), 102]).toEqual(input_ids);
  });
});

describe('tokenizer', () => {
  const pieces = (text: string) => wordPieces(text, vocab).map((p) => [p.text, text.slice(p.start, p.end)]);

  it.each([
    ['accents stripped, case folded', 'Zoë', [['zoe', 'Zoë']]],
    [
      'punctuation stands alone',
      "O'Hara,",
      [
        ['o', 'O'],
        ["'", "'"],
        ['hara', 'Hara'],
        [',', ','],
      ],
    ],
    ['NUL and format characters dropped', 'a\u0000b\u200bc', [['abc', 'a\u0000b\u200bc']]],
    [
      'a lone surrogate is no piece',
      'x\ud800y',
      [
        ['x', 'x'],
        ['##y', 'y'],
      ],
    ],
    [
      'CJK ideographs are words',
      '東京',
      [
        ['東', '東'],
        ['京', '京'],
      ],
    ],
    [
      'no-break space separates words',
      'Ansel\u00a0Vorlanc',
      [
        ['an', 'An'],
        ['##sel', 'sel'],
        ['vo', 'Vo'],
        ['##rl', 'rl'],
        ['##an', 'an'],
        ['##c', 'c'],
      ],
    ],
  ])('%s', (_label, text, expected) => {
    expect(pieces(text)).toEqual(expected);
  });

  it('a word no piece covers is one unknown piece over the whole word', () => {
    const [only] = wordPieces('\u2603\u2604\u2605x', vocab).filter((p) => p.id === 100);
    expect(only).toMatchObject({ start: 0, end: 4 });
  });

  it.each([
    [0, [0]],
    [126, [0]],
    [127, [0, 96]],
    [222, [0, 96]],
    [223, [0, 96, 192]],
  ])('%i pieces are cut into windows starting at %j', (count, starts) => {
    expect(windowStarts(count)).toEqual(starts);
  });

  it('each window is [CLS], its pieces, [SEP]', () => {
    const text = 'word '.repeat(200);
    const windows = modelWindows(wordPieces(text, vocab), vocab);
    expect(windows.map((w) => w.inputIds.length)).toEqual([128, 106]);
    expect(windows[1].inputIds[0]).toBe(101);
    expect(windows[1].inputIds.at(-1)).toBe(102);
  });
});

describe('decoding a window', () => {
  const labels = labelTable(config.id2label, 37);
  const id = (name: string) => Number(Object.entries(config.id2label).find(([, l]) => l === name)![0]);
  // Logits where each piece's label wins with the given score (two labels share the rest).
  function logitsFor(rows: Array<[string, number]>): Float32Array {
    const out = new Float32Array((rows.length + 2) * 37).fill(-20);
    rows.forEach(([label, score], i) => {
      const row = (i + 1) * 37;
      const other = label === 'O' ? 1 : 0;
      out[row + id(label)] = Math.log(score);
      out[row + other] = Math.log(1 - score);
    });
    return out;
  }
  const decode = (text: string, rows: Array<[string, number]>) => {
    const ps = wordPieces(text, vocab);
    expect(ps.length).toBe(rows.length);
    return decodeWindow(text, ps, logitsFor(rows), labels).map((s) => [
      text.slice(s.start, s.end),
      s.type,
      Math.round(s.confidence * 100) / 100,
    ]);
  };

  it.each<[string, string, Array<[string, number]>, unknown[]]>([
    [
      'a name split into pieces is reported over the whole word',
      'ask Vorlanc now',
      [
        ['O', 0.9],
        ['B-PERSON', 0.9],
        ['O', 0.6],
        ['O', 0.6],
        ['O', 0.6],
        ['O', 0.9],
      ],
      [['Vorlanc', 'PERSON_NAME', 0.9]],
    ],
    [
      'a name at the end of a line is cut at the line break',
      'Tamsin\nQuellby',
      [
        ['B-PERSON', 0.8],
        ['I-PERSON', 0.8],
        ['I-PERSON', 0.8],
        ['I-PERSON', 0.8],
        ['I-PERSON', 0.8],
      ],
      [['Tamsin', 'PERSON_NAME', 0.8]],
    ],
    [
      'an inside label with no open span opens none',
      'to Lyon',
      [
        ['O', 0.9],
        ['I-GPE', 0.9],
      ],
      [],
    ],
    [
      'a score under 0.55 closes the span',
      'Tamsin Quellby',
      [
        ['B-PERSON', 0.9],
        ['I-PERSON', 0.5],
        ['I-PERSON', 0.9],
        ['I-PERSON', 0.9],
        ['I-PERSON', 0.9],
      ],
      [['Tamsin', 'PERSON_NAME', 0.9]],
    ],
    [
      'a low mean still reports at least 0.72; places and organisations map to their kinds',
      'Lyon Acme',
      [
        ['B-GPE', 0.6],
        ['B-ORG', 0.95],
        ['I-ORG', 0.95],
      ],
      [
        ['Lyon', 'LOCATION', 0.72],
        ['Acme', 'ORGANIZATION', 0.95],
      ],
    ],
    ['a label of another kind counts as outside', 'Monday', [['B-DATE', 0.99]], []],
  ])('%s', (_label, text, rows, expected) => {
    expect(decode(text, rows)).toEqual(expected);
  });
});

describe('model span filter', () => {
  const span = (text: string, value: string, type: DetectorSpan['type'] = 'PERSON_NAME', confidence = 0.9) => {
    const start = text.indexOf(value);
    return keepsModelSpan(text, { start, end: start + value.length, type, confidence }, 'contextual-ner', vocab);
  };

  it.each([
    ['two capitalised words and a particle', 'I met Ansel van Dorn today', 'Ansel van Dorn', 'PERSON_NAME', true],
    ['a person with a digit', 'I met Ansel2 today', 'Ansel2', 'PERSON_NAME', false],
    ['a two-letter state', 'flying to NY soon', 'NY', 'LOCATION', false],
    ['three capitals alone', 'the IRS wrote', 'IRS', 'ORGANIZATION', false],
    ['lower case', 'call tamsin now', 'tamsin', 'PERSON_NAME', false],
    ['a month', 'see you in March', 'March', 'PERSON_NAME', false],
    ['a placeholder', 'ask [TOKEN_1] now', '[TOKEN_1]', 'PERSON_NAME', false],
    ['followed by a dash and a digit', 'model Vorlanc-3 ships', 'Vorlanc', 'ORGANIZATION', false],
    ['Mark before an article', 'Mark the box', 'Mark', 'PERSON_NAME', false],
    ['Will before a pronoun', 'Will you come', 'Will', 'PERSON_NAME', false],
    ['a US state', 'back from Texas', 'Texas', 'LOCATION', false],
    ['a citation', 'see 42 U.S.C. 1983', 'U.S.C.', 'ORGANIZATION', false],
    ['a city', 'we live in Lyon', 'Lyon', 'LOCATION', true],
    ['a label before its colon', 'Attendees: everyone', 'Attendees', 'PERSON_NAME', false],
    ['a label of a few words before its colon', 'Seating plan: by the window', 'Seating', 'PERSON_NAME', false],
    ['a given name opening a chat line', 'Tamsin: see you at six', 'Tamsin', 'PERSON_NAME', true],
    ['an English common word', 'Training starts at nine', 'Training', 'PERSON_NAME', false],
    ['a common word after a title', 'please ask Mr Cook today', 'Cook', 'PERSON_NAME', true],
    ['a place taken for a person', 'Flights to Lisbon are cheaper', 'Lisbon', 'PERSON_NAME', false],
    ['a place that is also a name', 'I met Florence yesterday', 'Florence', 'PERSON_NAME', true],
    ['an assistant', 'Ask Siri to set a timer', 'Siri', 'PERSON_NAME', false],
    ['a word opening a sentence before an article', 'Done. Chase the supplier', 'Chase', 'PERSON_NAME', false],
    ['a name inside a sentence before an article', 'I told Chase the news', 'Chase', 'PERSON_NAME', true],
    ['a common word in a longer name', 'I met Young Kim Park', 'Young Kim Park', 'PERSON_NAME', true],
    ['a word the vocabulary holds and no name list', 'We finished Inferno at last', 'Inferno', 'PERSON_NAME', false],
    ['a sentence start the vocabulary holds', 'Lanterns are lit at dusk', 'Lanterns', 'PERSON_NAME', false],
    [
      'words the vocabulary holds, none a name',
      'We read Silent Moonlight twice',
      'Silent Moonlight',
      'PERSON_NAME',
      false,
    ],
    ['an unseen name of two words', 'We met Zebadiah Quorndon twice', 'Zebadiah Quorndon', 'PERSON_NAME', true],
    ['an unseen name opening a sentence', 'Zebadiah moved to Leeds', 'Zebadiah', 'PERSON_NAME', true],
    ['a name that is an English word, opening a sentence', 'Rose petals on the cake', 'Rose', 'PERSON_NAME', false],
    ['the same before a verb', 'Rose called this morning', 'Rose', 'PERSON_NAME', true],
    ['the same with a possessive', "Rose's car is blue", 'Rose', 'PERSON_NAME', true],
    ['the same inside a sentence', 'I saw Rose at the market', 'Rose', 'PERSON_NAME', true],
    ['a place and name among places', 'Stops: Pisa, Siena and Lucca', 'Siena', 'PERSON_NAME', false],
    ['a place and name beside a person', 'Ask Siena about the keys', 'Siena', 'PERSON_NAME', true],
  ] as const)('%s: kept %s', (_label, text, value, type, kept) => {
    expect(span(text, value, type)).toBe(kept);
  });

  // An opening word the model joined to the name: a request verb, or a word the language knows
  // that no name list holds. A name opening the sentence stays whole.
  it.each([
    ['Text Tamsin Okafor about the keys', 'Text Tamsin Okafor', 'Tamsin Okafor'],
    ['Visiting Tamsin Okafor next week', 'Visiting Tamsin Okafor', 'Tamsin Okafor'],
    ['Rose Okafor called', 'Rose Okafor', 'Rose Okafor'],
    ['I told Tamsin Okafor', 'Tamsin Okafor', 'Tamsin Okafor'],
    // The model stopped a word short: a word beside it that can only be a name part joins it.
    ['Per Ezéckiel Getz, the launch slips.', 'Ezéckiel', 'Ezéckiel Getz'],
    ['Route worked out by Touba Bendlowes: Bari, then Lecce.', 'Bendlowes', 'Touba Bendlowes'],
    ['The setup that Kalum Capogna-Lodi wrote is clear.', 'Kalum', 'Kalum Capogna-Lodi'],
    ['I bumped into Marie-André at the station.', 'Marie', 'Marie-André'],
    // Words the language knows, places, calendar and public names stay out, and so does a word
    // opening the sentence.
    ['Lunch with Tamsin Friday', 'Tamsin', 'Tamsin'],
    ['Meet Tamsin London office staff', 'Tamsin', 'Tamsin'],
    ['Ask Tamsin Docker questions', 'Tamsin', 'Tamsin'],
    ['Then Tamsin left early', 'Tamsin', 'Tamsin'],
    ['Ping Theodoro when the build is green.', 'Theodoro', 'Theodoro'],
    // A span that is part of a title the lists know is no person.
    ['Reading Paradise Lost with Tanija this month.', 'Paradise', undefined],
    ['Has anyone here read The Iliad?', 'Iliad', undefined],
    // A place where a trip goes, or in a row of places with their fares.
    ['Dawn flights to Dublin are the cheapest.', 'Dublin', undefined],
    ['Cheapest fares: Ames $19.99, Harrisonburg 300 euros.', 'Ames', undefined],
    ['Orlando owes 300 euros, Knox paid.', 'Orlando', 'Orlando'],
  ])('%s: %s stands as %s', (text, value, kept) => {
    const start = text.indexOf(value);
    const span = keptModelSpan(
      text,
      { start, end: start + value.length, type: 'PERSON_NAME', confidence: 0.9 },
      'contextual-ner',
      vocab,
    );
    expect(span && text.slice(span.start, span.end)).toBe(kept);
  });

  it('a model for another language keeps only confident person names', () => {
    const text = 'Gestern traf ich Ansel Vorlanc in Lyon';
    const at = (value: string, type: DetectorSpan['type'], confidence: number) => {
      const start = text.indexOf(value);
      return keepsModelSpan(text, { start, end: start + value.length, type, confidence }, 'contextual-ner-de');
    };
    expect([
      at('Ansel Vorlanc', 'PERSON_NAME', 0.9),
      at('Ansel Vorlanc', 'PERSON_NAME', 0.8),
      at('Lyon', 'LOCATION', 0.99),
    ]).toEqual([true, false, false]);
  });
});

describe('configuration data URL', () => {
  it.each([
    ['defaults for missing keys', configDataUrl('{}'), { maxLength: 128, clsTokenId: 101, unkTokenId: 100 }],
    ['its own values', configDataUrl('{"max_length": 64}'), { maxLength: 64 }],
    ['percent-encoded', `data:application/json,${encodeURIComponent('{"sep_token_id": 7}')}`, { sepTokenId: 7 }],
  ])('reads %s', (_label, url, expected) => {
    expect(readConfigUrl(url)).toMatchObject(expected);
  });

  it.each([
    ['not a data URL', 'https://example.org/config.json'],
    ['not JSON', configDataUrl('{nope')],
    ['an array', configDataUrl('[1]')],
    ['bad Base64', 'data:application/json;base64,@@@'],
  ])('refuses %s', (_label, url) => {
    expect(readConfigUrl(url)).toBeUndefined();
  });
});

describe('loading the model', () => {
  const text = 'I talked to the bank and Tamsin called me about it.';

  it.each<[string, Partial<NerSources>]>([
    ['a model that does not match its hash', { modelSha256: '0'.repeat(64) }],
    ['a missing model', { model: () => Promise.reject(new Error('ner asset unavailable')) }],
    ['a damaged model', { model: async () => new Uint8Array([1, 2, 3]), modelSha256: sha256(Buffer.from([1, 2, 3])) }],
    ['an unreadable configuration', { config: 'data:application/json;base64,@@@' }],
  ])(
    '%s: the detector rejects, the router answers with the rules, the probe says false',
    async (_label, change) => {
      const detector = detectorOver(fileNerSources(change));
      await expect(detector.detect(text)).rejects.toThrow('onnx unavailable');
      expect(await new ContextualDetector(detector).detect(text)).toEqual(heuristicSpans(text));
      expect(await modelRuns(detector)).toBe(false);
      expect(await detectorOver(fileNerSources(change), false).detect(text)).toEqual([]);
    },
    60_000,
  );

  it(
    "checks the model's hash while the runtime is still loading",
    async () => {
      const files = fileNerSources();
      let runtimeArrives = () => {};
      const runtimeHeld = new Promise<void>((resolve) => (runtimeArrives = resolve));
      const digest = vi.spyOn(crypto.subtle, 'digest');
      try {
        const detector = detectorOver({ ...files, runtime: () => runtimeHeld.then(files.runtime) });
        const ran = modelRuns(detector);
        await vi.waitFor(() => expect(digest).toHaveBeenCalled());
        runtimeArrives();
        expect(await ran).toBe(true);
      } finally {
        digest.mockRestore();
      }
    },
    scaled(60_000),
  );

  it(
    'loads once for every caller, and a failed load is not tried again',
    async () => {
      let fetched = 0;
      const model = fileNerSources().model;
      const detector = detectorOver(
        fileNerSources({
          model: () => {
            fetched += 1;
            return model();
          },
        }),
      );
      await Promise.all([detector.detect('Ask Tamsin.'), detector.detect('Ask Ysolde.'), modelRuns(detector)]);
      expect(fetched).toBe(1);

      let tries = 0;
      const failing = detectorOver(
        fileNerSources({
          model: () => {
            tries += 1;
            return Promise.reject(new Error('ner asset unavailable'));
          },
        }),
      );
      for (let i = 0; i < 3; i++) await expect(failing.detect(text)).rejects.toThrow();
      expect(tries).toBe(1);
    },
    scaled(60_000),
  );
});

describe('sources started ahead of the load', () => {
  const counted = (change: Partial<NerSources> = {}) => {
    const asked = { runtime: 0, model: 0, vocabulary: 0 };
    const files = fileNerSources(change);
    const sources: NerSources = {
      ...files,
      runtime: () => (asked.runtime++, files.runtime()),
      model: () => (asked.model++, files.model()),
      vocabulary: () => (asked.vocabulary++, files.vocabulary()),
    };
    return { asked, sources };
  };

  it(
    'asks for the runtime, the model and the vocabulary at once and once, and the load uses what arrived',
    async () => {
      const { asked, sources } = counted();
      const started = startedNerSources(sources);
      expect(asked).toEqual({ runtime: 1, model: 1, vocabulary: 1 });
      const detector = detectorOver(started);
      expect(await modelRuns(detector)).toBe(true);
      expect(asked).toEqual({ runtime: 1, model: 1, vocabulary: 1 });
    },
    scaled(60_000),
  );

  it("hands the model's bytes and the vocabulary over once and keeps neither", async () => {
    const { asked, sources } = counted();
    const started = startedNerSources(sources);
    const [model, vocabulary] = [await started.model(), await started.vocabulary()];
    expect([model.length, vocabulary.length]).toEqual([
      readFileSync(join(nerDir, 'model.ort')).length,
      vocabText.length,
    ]);
    // Another ask is a new one: nothing held the first answer back from being let go.
    expect((await started.model()) === model).toBe(false);
    expect(asked).toEqual({ runtime: 1, model: 2, vocabulary: 1 });
  });

  it('a source that fails is the load failing (the rules answer), not a rejection left unhandled', async () => {
    const unhandled: unknown[] = [];
    const note = (reason: unknown) => unhandled.push(reason);
    process.on('unhandledRejection', note);
    try {
      const { sources } = counted({ model: () => Promise.reject(new Error('ner asset unavailable')) });
      const started = startedNerSources(sources);
      await new Promise((resolve) => setTimeout(resolve, 20));
      const detector = detectorOver(started);
      await expect(detector.detect('Ask Tamsin.')).rejects.toThrow('onnx unavailable');
      expect(unhandled).toEqual([]);
    } finally {
      process.off('unhandledRejection', note);
    }
  });
});

describe('the trained model', () => {
  const detector = detectorOver(fileNerSources());

  it(
    'a send during the background load joins it: the model answers, not the rules, from one load',
    async () => {
      let fetched = 0;
      const model = fileNerSources().model;
      const loading = detectorOver(
        fileNerSources({
          model: () => {
            fetched += 1;
            return model();
          },
        }),
      );
      const text = 'Please forward the signed lease to Ysolde Quellby before Friday.';
      const prepared = loading.prepare();
      const found = await new ContextualDetector(loading).detect(text);
      expect(found.map((s) => text.slice(s.start, s.end))).toEqual(['Ysolde Quellby']);
      expect(heuristicSpans(text)).toEqual([]);
      expect(await prepared).toBe(true);
      expect(loading.prepare()).toBe(prepared);
      expect(fetched).toBe(1);
    },
    scaled(60_000),
  );

  it(
    'runs: the probe answers true, and short English goes to the model',
    async () => {
      expect(await modelRuns(detector)).toBe(true);
      const text = 'Please forward the signed lease to Ysolde Quellby before Friday.';
      const found = await new ContextualDetector(detector).detect(text);
      expect(found).toEqual(await detector.detect(text));
      expect(Object.isFrozen(found)).toBe(true);
      expect(found.every((s) => s.start >= 0 && s.end <= text.length && s.confidence >= 0.72)).toBe(true);
    },
    scaled(60_000),
  );

  const words = (s: string) => s.split(' ').filter(Boolean);
  const lists = { given: words(givenNameList), surnames: words(surnameList), cities: words(placeList) };

  // Whole person spans compared exactly, over every text.
  async function personScores(texts: readonly LabelledText[]) {
    let hit = 0;
    let gold = 0;
    let found = 0;
    for (const { text, spans } of texts) {
      const want = new Set(spans.filter((s) => s.label === 'PERSON').map((s) => `${s.start}:${s.end}`));
      const got = (await detector.detect(text))
        .filter((s) => s.type === 'PERSON_NAME')
        .map((s) => `${s.start}:${s.end}`);
      gold += want.size;
      found += got.length;
      hit += got.filter((s) => want.has(s)).length;
    }
    return { recall: hit / gold, precision: hit / found };
  }

  // Floors under today's figures: 0.930 and 0.993 on the evaluation split, 0.791 and 0.972 on the
  // held-out shapes, since the spans take in the name parts beside them and the lists hold
  // software and services (0.899 / 0.960 and 0.768 / 0.891 before).
  it.each([
    [
      'the evaluation split (unseen sentences and names)',
      0.92,
      0.98,
      () => makeSplits({ seed: 1729, lists, trainCount: defaultCounts.train, evalCount: defaultCounts.eval }).eval,
    ],
    // Ordinary words where a name could stand, and people in new sentences: shapes and slot words
    // training never holds. A floor under today's figures: unseen products and works still pass
    // for people.
    ['the held-out shapes', 0.78, 0.97, () => shapeSet({ seed: 1729, lists, count: defaultCounts.shapes })],
  ])(
    'finds people in %s with recall %s and precision %s',
    async (_name, minRecall, minPrecision, texts) => {
      const { recall, precision } = await personScores(texts());
      expect({
        recall: recall >= minRecall,
        precision: precision >= minPrecision,
        recall_: recall,
        precision_: precision,
      }).toMatchObject({
        recall: true,
        precision: true,
      });
    },
    scaled(600_000),
  );
});

// The on-device name model: loading it once (runtime, model bytes checked against their hash,
// vocabulary, configuration), and running it over a text window by window into the spans it
// decodes. Where the assets come from is a port, so the page serves its own and a test hands in
// files. It reads no word list: the page's model worker runs this module alone.
import { timedStep } from './load_steps';
import { decodeWindow, labelTable, type ModelId } from './ner_decode';
import type { DetectorSpan, NameDetector } from './name_finder';
import { modelWindows, parseVocabulary, wordPieces, type Vocabulary } from './ner_tokenizer';

/** The part of onnxruntime-web this engine uses. */
export interface OrtSessionOptions {
  executionProviders: string[];
  graphOptimizationLevel: 'disabled';
  executionMode: 'sequential';
  enableCpuMemArena: boolean;
  enableMemPattern: boolean;
}

export interface OrtRuntime {
  InferenceSession: {
    create(
      model: Uint8Array,
      options: OrtSessionOptions | Pick<OrtSessionOptions, 'executionProviders'>,
    ): Promise<OrtSession>;
  };
  Tensor: new (type: 'int64', data: BigInt64Array, dims: readonly number[]) => unknown;
}

export interface OrtSession {
  run(feeds: Record<string, unknown>): Promise<Record<string, { data: unknown; dims: readonly number[] }>>;
}

export interface NerSources {
  runtime(): Promise<OrtRuntime>;
  model(): Promise<Uint8Array>;
  vocabulary(): Promise<string>;
  /** The configuration as a JSON data URL, read in place. */
  readonly config: string;
  /** SHA-256 of the model file, lower-case hex. */
  readonly modelSha256: string;
}

export interface NerConfig {
  readonly doLowerCase: boolean;
  readonly maxLength: number;
  readonly clsTokenId: number;
  readonly sepTokenId: number;
  readonly padTokenId: number;
  readonly unkTokenId: number;
  readonly sizeBytes?: number;
  readonly id2label: Readonly<Record<string, string>>;
}

export const labelCount = 37;

export interface LoadedModel {
  readonly session: OrtSession;
  readonly runtime: OrtRuntime;
  readonly vocab: Vocabulary;
  readonly labels: ReturnType<typeof labelTable>;
}

const base64Bytes = (s: string): Uint8Array => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));

/** The configuration a JSON data URL carries, with every missing key at its default; undefined when unreadable. */
export function readConfigUrl(url: string): NerConfig | undefined {
  const m = /^data:[^,]*?(;base64)?,(.*)$/s.exec(url);
  if (!m) return undefined;
  let raw: Record<string, unknown>;
  try {
    const text = m[1] ? new TextDecoder('utf-8', { fatal: true }).decode(base64Bytes(m[2])) : decodeURIComponent(m[2]);
    const parsed: unknown = JSON.parse(text);
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return undefined;
    raw = parsed as Record<string, unknown>;
  } catch {
    return undefined;
  }
  const num = (key: string, fallback: number) => (Number.isInteger(raw[key]) ? (raw[key] as number) : fallback);
  const labels = raw.id2label && typeof raw.id2label === 'object' ? (raw.id2label as Record<string, string>) : {};
  return {
    doLowerCase: raw.do_lower_case !== false,
    maxLength: num('max_length', 128),
    clsTokenId: num('cls_token_id', 101),
    sepTokenId: num('sep_token_id', 102),
    padTokenId: num('pad_token_id', 0),
    unkTokenId: num('unk_token_id', 100),
    sizeBytes: Number.isInteger(raw.size_bytes) ? (raw.size_bytes as number) : undefined,
    id2label: labels,
  };
}

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>);
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The model file has its graph rewrites done already (tools/ner/make-ort.mjs: the int8 weights
// behind DequantizeLinear folded into floats once, the products on the runtime's float kernels,
// which are faster in WebAssembly than its int8 ones; the embedding table looked up while still
// int8, so only the rows a window uses become floats). Running them again at every start was
// most of the session's build, so the session runs none. One run at a time on the page's one
// thread, and its buffers kept between runs (windows are of few lengths, so layouts repeat).
const sessionOptions: OrtSessionOptions = {
  executionProviders: ['wasm'],
  graphOptimizationLevel: 'disabled',
  executionMode: 'sequential',
  enableCpuMemArena: true,
  enableMemPattern: true,
};

async function loadModel(sources: NerSources): Promise<LoadedModel | undefined> {
  try {
    const config = readConfigUrl(sources.config);
    if (!config) return undefined;
    // The model's hash is checked as soon as its bytes are in, while the runtime still loads.
    const expected = sources.modelSha256.trim().toLowerCase();
    const checked = sources
      .model()
      .then(async (bytes) =>
        (await timedStep('model hash', () => sha256Hex(bytes))) === expected ? bytes : undefined,
      );
    const [runtime, model, vocabText] = await Promise.all([sources.runtime(), checked, sources.vocabulary()]);
    if (!model) return undefined;
    const session = await timedStep('session', () => runtime.InferenceSession.create(model, sessionOptions));
    return { session, runtime, vocab: parseVocabulary(vocabText), labels: labelTable(config.id2label, labelCount) };
  } catch {
    return undefined;
  }
}

/** One load per model id and source, shared by every caller; a failed load stays failed. */
export class NerModelLoader {
  private readonly loads = new Map<ModelId, Promise<LoadedModel | undefined>>();
  // The runtime's session takes one run at a time.
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly sources: Readonly<Partial<Record<ModelId, NerSources>>>) {}

  load(model: ModelId): Promise<LoadedModel | undefined> {
    let pending = this.loads.get(model);
    if (!pending) {
      const sources = this.sources[model];
      pending = sources ? loadModel(sources) : Promise.resolve(undefined);
      this.loads.set(model, pending);
    }
    return pending;
  }

  runOne<T>(job: () => Promise<T>): Promise<T> {
    const next = this.queue.then(job, job);
    this.queue = next.catch(() => undefined);
    return next;
  }
}

async function windowLogits(loaded: LoadedModel, inputIds: readonly number[]): Promise<ArrayLike<number>> {
  const n = inputIds.length;
  const ids = new BigInt64Array(n);
  for (let i = 0; i < n; i++) ids[i] = BigInt(inputIds[i]);
  const tensor = (data: BigInt64Array) => new loaded.runtime.Tensor('int64', data, [1, n]);
  const out = await loaded.session.run({
    input_ids: tensor(ids),
    attention_mask: tensor(new BigInt64Array(n).fill(1n)),
    token_type_ids: tensor(new BigInt64Array(n)),
  });
  const logits = out.logits;
  if (!logits || !(logits.data instanceof Float32Array) || logits.data.length !== n * labelCount)
    throw new Error('onnx output has an unexpected shape');
  return logits.data;
}

/**
 * The spans the model decodes in a text, window by window, before the rules a kept span passes,
 * with the vocabulary those rules read; undefined when the model cannot load. A failed run throws.
 */
export async function readModelSpans(
  loader: NerModelLoader,
  model: ModelId,
  text: string,
): Promise<{ readonly spans: DetectorSpan[]; readonly loaded: LoadedModel } | undefined> {
  const loaded = await loader.load(model);
  if (!loaded) return undefined;
  const spans: DetectorSpan[] = [];
  for (const window of modelWindows(wordPieces(text, loaded.vocab), loaded.vocab)) {
    const logits = await loader.runOne(() => windowLogits(loaded, window.inputIds));
    spans.push(...decodeWindow(text, window.pieces, logits, loaded.labels));
  }
  return { spans, loaded };
}

/** The model as its worker runs it: the decoded spans of a text, which the page then passes
 * through the rules; rejects with "onnx unavailable" when the model cannot load. */
export class OnnxSpanReader implements NameDetector {
  constructor(
    private readonly loader: NerModelLoader,
    private readonly model: ModelId = 'contextual-ner',
  ) {}

  async detect(text: string): Promise<readonly DetectorSpan[]> {
    const read = await readModelSpans(this.loader, this.model, text);
    if (!read) throw new Error('onnx unavailable');
    return Object.freeze(read.spans);
  }
}

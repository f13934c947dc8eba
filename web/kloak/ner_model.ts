// The on-device name model as the engine asks it on one thread: the spans the model decodes,
// each passed through the rules a model span must pass (ner_span_rules.ts).
import type { ModelId } from './ner_decode';
import type { DetectorSpan, NameDetector } from './name_finder';
import { NerModelLoader, readModelSpans } from './ner_session';
import { keptModelSpan } from './ner_span_rules';

export {
  labelCount,
  NerModelLoader,
  readConfigUrl,
  sha256Hex,
  type NerConfig,
  type NerSources,
  type OrtRuntime,
  type OrtSession,
  type OrtSessionOptions,
} from './ner_session';

export interface OnnxDetectorOptions {
  readonly throwOnFailure?: boolean;
  readonly model?: ModelId;
}

export class OnnxNameDetector implements NameDetector {
  readonly throwOnFailure: boolean;
  readonly model: ModelId;
  private preparing: Promise<boolean> | undefined;

  constructor(
    private readonly loader: NerModelLoader,
    options: OnnxDetectorOptions = {},
  ) {
    this.throwOnFailure = options.throwOnFailure ?? false;
    this.model = options.model ?? 'contextual-ner';
  }

  async detect(text: string): Promise<readonly DetectorSpan[]> {
    let kept: DetectorSpan[] | undefined;
    try {
      const read = await readModelSpans(this.loader, this.model, text);
      kept = read?.spans.flatMap((s) => keptModelSpan(text, s, this.model, read.loaded.vocab) ?? []);
    } catch (error) {
      if (this.throwOnFailure) throw error;
      return Object.freeze([]);
    }
    if (!kept && this.throwOnFailure) throw new Error('onnx unavailable');
    return Object.freeze(kept ?? []);
  }

  /** Loads the model and runs it once on the probe (its first run pays for compiling), a single
   * time for every caller. */
  prepare(): Promise<boolean> {
    this.preparing ??= modelRuns(this);
    return this.preparing;
  }
}

export const readinessProbe = 'Tamsin Quellby moved to Lyon last spring.';

/** True when the model runs on the probe sentence (or the text given), whatever it finds; never throws. */
export async function modelRuns(detector: NameDetector, text = readinessProbe): Promise<boolean> {
  try {
    await detector.detect(text);
    return true;
  } catch {
    return false;
  }
}

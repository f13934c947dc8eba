// The contextual name finder as the scrubber calls it. The model and rule-based detectors
// land separately; a failing or absent detector counts as finding nothing.
import type { EntityType, Finding } from './types';

export interface DetectorSpan {
  readonly start: number;
  readonly end: number;
  readonly type: Extract<EntityType, 'PERSON_NAME' | 'LOCATION' | 'ORGANIZATION'>;
  readonly confidence: number;
}

export interface NameDetector {
  detect(text: string): Promise<readonly DetectorSpan[]>;
}

export async function detectSafely(detector: NameDetector | undefined, text: string): Promise<readonly DetectorSpan[]> {
  if (!detector) return [];
  try {
    const spans = await detector.detect(text);
    return Array.isArray(spans) ? spans : [];
  } catch {
    return [];
  }
}

export function contextualFindings(text: string, spans: readonly DetectorSpan[]): Finding[] {
  const out: Finding[] = [];
  for (const s of spans) {
    if (
      !Number.isInteger(s.start) ||
      !Number.isInteger(s.end) ||
      s.start < 0 ||
      s.end > text.length ||
      s.end <= s.start
    )
      continue;
    out.push({
      start: s.start,
      end: s.end,
      type: s.type,
      confidence: s.confidence,
      original: text.slice(s.start, s.end),
      source: 'contextual',
      proof: 'proposed',
    });
  }
  return out;
}

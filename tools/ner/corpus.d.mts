// Types of corpus.mjs for the web client's tests that rebuild the evaluation split.
export interface GoldSpan {
  start: number;
  end: number;
  label: string;
}
export interface LabelledText {
  text: string;
  spans: GoldSpan[];
}
export const labels: string[];
export const defaultCounts: { train: number; eval: number };
export const templates: string[];
export function makeSplits(options: {
  seed: number;
  lists: { given: string[]; surnames: string[]; cities: string[] };
  trainCount: number;
  evalCount: number;
}): { train: LabelledText[]; eval: LabelledText[] };
export function pieceLabels(pieces: ReadonlyArray<{ start: number; end: number }>, spans: GoldSpan[]): number[];

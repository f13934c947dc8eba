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
export interface NamePools {
  given: string[];
  surnames: string[];
  cities: string[];
}
export const labels: string[];
export const defaultCounts: {
  train: number;
  eval: number;
  composed: number;
  templated: number;
  dev: number;
  shapes: number;
};
export const templates: string[];
export function pick<T>(random: () => number, list: readonly T[]): T;
export function makeSplits(options: { seed: number; lists: NamePools; trainCount: number; evalCount: number }): {
  train: LabelledText[];
  eval: LabelledText[];
  trainPools: NamePools;
  evalPools: NamePools;
  trainTemplates: string[];
  evalTemplates: string[];
};
export function trainingSets(options: {
  seed: number;
  lists: NamePools;
  trainCount: number;
  evalCount: number;
  composedCount: number;
  templateCount: number;
  devCount: number;
  shapeCount?: number;
}): {
  train: LabelledText[];
  dev: LabelledText[];
  eval: LabelledText[];
  shapes: LabelledText[];
  heldOut: { templates: RegExp[]; pools: { train: NamePools; dev: NamePools; eval: NamePools } };
};
export function pieceLabels(pieces: ReadonlyArray<{ start: number; end: number }>, spans: GoldSpan[]): number[];
export function rng(seed: number): () => number;
export function filler(
  random: () => number,
  pools: NamePools,
): (template: string, before: string, spans: GoldSpan[]) => string;
export function shapeSet(options: { seed: number; lists: NamePools; count: number }): LabelledText[];

// Types of composed.mjs for the web client's tests of the name model's training data.
import type { GoldSpan, LabelledText } from './corpus.mjs';
export function joinParticles(text: string, spans: GoldSpan[]): GoldSpan[];
export function templatePattern(template: string): RegExp;
export function composedTemplate(random: () => number): string;
export function composedTexts(
  random: () => number,
  fill: (template: string, before: string, spans: GoldSpan[]) => string,
  count: number,
  avoid?: RegExp[],
): LabelledText[];
export const composedWords: {
  verbs: string[];
  labels: string[];
  leadWords: string[];
  techWords: string[];
  works: string[];
};

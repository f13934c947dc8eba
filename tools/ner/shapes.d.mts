// Types of shapes.mjs for the web client's tests of the name model's held-out shapes.
import type { GoldSpan, LabelledText } from './corpus.mjs';
export const shapeTemplates: string[];
export const shapeWords: { verbs: string[]; labels: string[]; products: string[]; works: string[] };
export function shapeTexts(
  random: () => number,
  fill: (template: string, before: string, spans: GoldSpan[]) => string,
  count: number,
): LabelledText[];

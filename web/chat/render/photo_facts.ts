// The space a photo in an answer takes before it loads, and the plain text that copying an
// answer gives.
import type { DisplayRun } from '../display_runs';
import { accuracyFooters } from '../recap';
import { trimBlankEdges } from '../reply_text';
import { inlineText, type Block } from './blocks';

/** The space a PNG takes before it loads: at most 420 px and 70 vw at its aspect ratio. */
export function reservedPhotoWidth(size: { width: number; height: number }): string {
  const aspect = size.width / size.height;
  const round = (n: number) => Math.round(n * 100) / 100;
  return `min(${round(420 * aspect)}px, ${round(70 * aspect)}vw)`;
}

/** The plain text a copy of the answer gives: the runs' texts joined, without blank edges. */
export function replyPlainText(runs: readonly DisplayRun[]): string {
  return trimBlankEdges(runs.map((run) => run.text).join(''));
}

const bareWords = (text: string) =>
  text
    .toLowerCase()
    .replace(/[\p{P}\p{S}]+/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim();
const footers = new Set(accuracyFooters.map(bareWords));

/** A paragraph that is only an accuracy footer, drawn as a footnote. */
export function isAccuracyFooter(block: Block): boolean {
  if (block.kind !== 'p') return false;
  const text = inlineText(block.inlines);
  return text.length <= 80 && footers.has(bareWords(text));
}

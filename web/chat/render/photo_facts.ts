// Facts about a photo in an answer that are known before it loads, and the plain text that
// copying an answer gives.
import type { DisplayRun } from '../display_runs';
import { accuracyFooters } from '../recap';
import { trimBlankEdges } from '../reply_text';
import { inlineText, type Block } from './blocks';

const pngSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/** Width and height from a PNG's IHDR chunk, when the data text holds a plausible one. */
export function pngSize(dataUrl: string): { width: number; height: number } | undefined {
  const comma = dataUrl.indexOf(',');
  if (!dataUrl.startsWith('data:image/png;base64,') || comma < 0) return undefined;
  let bytes: string;
  try {
    bytes = atob(dataUrl.slice(comma + 1, comma + 1 + 32));
  } catch {
    return undefined;
  }
  if (bytes.length < 24 || pngSignature.some((b, k) => bytes.charCodeAt(k) !== b)) return undefined;
  if (bytes.slice(12, 16) !== 'IHDR') return undefined;
  const word = (at: number) =>
    ((bytes.charCodeAt(at) << 24) |
      (bytes.charCodeAt(at + 1) << 16) |
      (bytes.charCodeAt(at + 2) << 8) |
      bytes.charCodeAt(at + 3)) >>>
    0;
  const width = word(16);
  const height = word(20);
  const fits = (n: number) => n >= 1 && n <= 19_999;
  return fits(width) && fits(height) ? { width, height } : undefined;
}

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

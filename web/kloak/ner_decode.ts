// Turns the name model's per-piece scores into detector spans. It reads no word list: the model's
// worker runs it, and the rules a span must then pass (ner_span_rules.ts) run on the page.
import type { DetectorSpan } from './name_finder';
import type { WordPiece } from './ner_tokenizer';

export const minTokenScore = 0.55;
export const minConfidence = 0.72;

export type ModelId = 'contextual-ner' | 'contextual-ner-de';
type Kind = DetectorSpan['type'];

const kindOf: Readonly<Record<string, Kind>> = {
  PERSON: 'PERSON_NAME',
  LOC: 'LOCATION',
  GPE: 'LOCATION',
  ORG: 'ORGANIZATION',
};

interface Label {
  readonly kind?: Kind;
  readonly inside: boolean;
}

/** Reads an id2label table (id -> "B-PERSON" ...) into what decoding needs. */
export function labelTable(id2label: Readonly<Record<string, string>>, count: number): Label[] {
  return Array.from({ length: count }, (_, id) => {
    const name = id2label[String(id)] ?? 'O';
    const m = /^([BI])-(.+)$/.exec(name);
    return m ? { kind: kindOf[m[2]], inside: m[1] === 'I' } : { inside: false };
  });
}

interface Open {
  kind: Kind;
  first: number;
  last: number;
  scores: number[];
}

const isWordChar = (ch: string | undefined): boolean => ch !== undefined && /[\p{L}\p{N}]/u.test(ch);

function closed(text: string, pieces: readonly WordPiece[], open: Open): DetectorSpan | undefined {
  const mean = open.scores.reduce((a, b) => a + b, 0) / open.scores.length;
  if (mean < minTokenScore) return undefined;
  let last = open.last;
  while (
    last + 1 < pieces.length &&
    pieces[last + 1].text.startsWith('##') &&
    pieces[last + 1].start === pieces[last].end
  )
    last += 1;
  let start = pieces[open.first].start;
  let end = pieces[last].end;
  while (start > 0 && isWordChar(text[start - 1])) start -= 1;
  while (end < text.length && isWordChar(text[end])) end += 1;
  const lineBreak = text.slice(start, end).search(/[\r\n]/);
  if (lineBreak >= 0) end = start + lineBreak;
  while (end > start && /\s/u.test(text[end - 1])) end -= 1;
  if (end <= start) return undefined;
  return { start, end, type: open.kind, confidence: Math.max(minConfidence, mean) };
}

/**
 * The spans of one window. `logits` holds the window's rows ([CLS], one per piece, [SEP]),
 * `labels` entries each; row i + 1 belongs to pieces[i].
 */
export function decodeWindow(
  text: string,
  pieces: readonly WordPiece[],
  logits: ArrayLike<number>,
  labels: readonly Label[],
): DetectorSpan[] {
  const width = labels.length;
  const out: DetectorSpan[] = [];
  let open: Open | undefined;
  const close = () => {
    const span = open && closed(text, pieces, open);
    if (span) out.push(span);
    open = undefined;
  };
  for (let i = 0; i < pieces.length; i++) {
    const row = (i + 1) * width;
    let best = 0;
    for (let k = 1; k < width; k++) if (logits[row + k] > logits[row + best]) best = k;
    let sum = 0;
    for (let k = 0; k < width; k++) sum += Math.exp(logits[row + k] - logits[row + best]);
    const score = 1 / sum;
    const label = labels[best];
    if (!label.kind || score < minTokenScore) {
      close();
      continue;
    }
    if (open && label.inside && label.kind === open.kind && pieces[i].start - pieces[open.last].end <= 2) {
      open.last = i;
      open.scores.push(score);
      continue;
    }
    close();
    if (!label.inside && !pieces[i].text.startsWith('##'))
      open = { kind: label.kind, first: i, last: i, scores: [score] };
  }
  close();
  return out;
}

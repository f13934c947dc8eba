// The name model's tokenizer: BERT's basic tokenizer (uncased, accents stripped) and WordPiece,
// with every piece keeping its offsets into the original text. The training data is labelled
// with this same code, so what the model learnt and what it is shown always agree. Pure.

export interface WordPiece {
  readonly id: number;
  readonly start: number;
  readonly end: number;
  readonly text: string;
}

export type Vocabulary = ReadonlyMap<string, number>;

export const unknownId = 100;
export const clsId = 101;
export const sepId = 102;
export const windowPieces = 126;
export const windowStride = 96;
// BERT's own limit: a longer run of letters is one unknown piece, which also keeps the greedy
// match from going quadratic on a pasted blob.
const longestWord = 100;

/** One token a line, line number = id; a trailing empty line is no token. */
export function parseVocabulary(text: string): Map<string, number> {
  const lines = text.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const out = new Map<string, number>();
  lines.forEach((line, id) => {
    const token = line.endsWith('\r') ? line.slice(0, -1) : line;
    if (!out.has(token)) out.set(token, id);
  });
  return out;
}

interface Char {
  readonly text: string;
  readonly start: number;
  readonly end: number;
}

const cjkRanges: ReadonlyArray<readonly [number, number]> = [
  [0x4e00, 0x9fff],
  [0x3400, 0x4dbf],
  [0x20000, 0x2a6df],
  [0x2a700, 0x2b73f],
  [0x2b740, 0x2b81f],
  [0x2b820, 0x2ceaf],
  [0xf900, 0xfaff],
  [0x2f800, 0x2fa1f],
];

const isCjk = (cp: number): boolean => cjkRanges.some(([lo, hi]) => cp >= lo && cp <= hi);
const isSpace = (ch: string): boolean => /^[ \t\n\r\p{Zs}]$/u.test(ch);
const isDropped = (ch: string, cp: number): boolean =>
  cp === 0 || cp === 0xfffd || (/^[\p{Cc}\p{Cf}]$/u.test(ch) && ch !== '\t' && ch !== '\n' && ch !== '\r');
// Lone surrogates have no category of their own; they carry nothing the model could read.
const isLoneHalf = (cp: number): boolean => cp >= 0xd800 && cp <= 0xdfff;

function isPunctuation(ch: string): boolean {
  const cp = ch.codePointAt(0)!;
  if ((cp >= 33 && cp <= 47) || (cp >= 58 && cp <= 64) || (cp >= 91 && cp <= 96) || (cp >= 123 && cp <= 126))
    return true;
  return /^\p{P}$/u.test(ch);
}

// Lower case without accents, each resulting character pointing back at the code point it came from.
function folded(ch: string, start: number): Char[] {
  const end = start + ch.length;
  const out: Char[] = [];
  for (const c of ch.toLowerCase().normalize('NFD')) if (!/^\p{Mn}$/u.test(c)) out.push({ text: c, start, end });
  return out;
}

/** The text's words after the basic tokenizer: whitespace splits, CJK and punctuation stand alone. */
export function basicPieces(text: string): Char[][] {
  const words: Char[][] = [];
  let word: Char[] = [];
  const close = () => {
    if (word.length > 0) words.push(word);
    word = [];
  };
  let i = 0;
  while (i < text.length) {
    const cp = text.codePointAt(i)!;
    const ch = String.fromCodePoint(cp);
    const start = i;
    i += ch.length;
    if (isLoneHalf(cp) || isDropped(ch, cp)) continue;
    if (isSpace(ch)) {
      close();
      continue;
    }
    if (isCjk(cp)) {
      close();
      words.push([{ text: ch, start, end: i }]);
      continue;
    }
    for (const c of folded(ch, start)) {
      if (isPunctuation(c.text)) {
        close();
        words.push([c]);
      } else word.push(c);
    }
  }
  close();
  return words;
}

function wordPiecesOf(word: Char[], vocab: Vocabulary): WordPiece[] {
  const whole = word.map((c) => c.text).join('');
  const unknown = (): WordPiece[] => [
    { id: vocab.get('[UNK]') ?? unknownId, start: word[0].start, end: word[word.length - 1].end, text: whole },
  ];
  if (word.length > longestWord) return unknown();
  const out: WordPiece[] = [];
  let from = 0;
  while (from < word.length) {
    let to = word.length;
    let found: WordPiece | undefined;
    while (to > from) {
      const piece = word
        .slice(from, to)
        .map((c) => c.text)
        .join('');
      const key = from > 0 ? `##${piece}` : piece;
      const id = vocab.get(key);
      if (id !== undefined) {
        found = { id, start: word[from].start, end: word[to - 1].end, text: key };
        break;
      }
      to -= 1;
    }
    if (!found) return unknown();
    out.push(found);
    from = to;
  }
  return out;
}

/** Every word piece of the text, in order, with offsets into the text (end exclusive). */
export function wordPieces(text: string, vocab: Vocabulary): WordPiece[] {
  return basicPieces(text).flatMap((w) => wordPiecesOf(w, vocab));
}

/** Start indices of the windows over `count` pieces: one window, or 126 at a time every 96. */
export function windowStarts(count: number, size = windowPieces, stride = windowStride): number[] {
  const out = [0];
  while (out[out.length - 1] + size < count) out.push(out[out.length - 1] + stride);
  return out;
}

export interface ModelWindow {
  readonly pieces: readonly WordPiece[];
  readonly inputIds: readonly number[];
}

/** The model's windows: [CLS], up to 126 pieces, [SEP]. */
export function modelWindows(pieces: readonly WordPiece[], vocab: Vocabulary): ModelWindow[] {
  const cls = vocab.get('[CLS]') ?? clsId;
  const sep = vocab.get('[SEP]') ?? sepId;
  return windowStarts(pieces.length).map((start) => {
    const part = pieces.slice(start, start + windowPieces);
    return { pieces: part, inputIds: [cls, ...part.map((p) => p.id), sep] };
  });
}

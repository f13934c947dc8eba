// The closing paragraph that only repeats what the reply already said is dropped from a
// final reply; a closing paragraph that brings anything new (a number, a name, a link) stays.

export const accuracyFooters = [
  'AI-generated response. Verify accuracy.',
  'AI can make mistakes, so verify response accuracy.',
] as const;

const heading = /^#{1,6}\s/;
const wordPattern = /[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu;

const wordsOf = (text: string): string[] => text.match(wordPattern) ?? [];
const stem = (word: string): string => word.toLowerCase().slice(0, 4);
const isLong = (word: string): boolean => (word.match(/\p{L}/gu) ?? []).length >= 5;
const numbersOf = (text: string): string[] => text.match(/\d+(?:[.,]\d+)*/g) ?? [];

type Block = { text: string; start: number };

function blocksOf(text: string): Block[] {
  const out: Block[] = [];
  const separator = /\n[ \t]*\n\s*/g;
  let start = 0;
  const push = (end: number) => {
    const block = text.slice(start, end);
    const lineEnd = block.indexOf('\n');
    // A heading directly above its paragraph is a block of its own.
    if (lineEnd > 0 && heading.test(block))
      out.push(
        { text: block.slice(0, lineEnd), start },
        { text: block.slice(lineEnd + 1), start: start + lineEnd + 1 },
      );
    else if (block.trim()) out.push({ text: block, start });
  };
  for (let m = separator.exec(text); m; m = separator.exec(text)) {
    push(m.index);
    start = m.index + m[0].length;
  }
  push(text.length);
  return out;
}

function sentenceInnerWords(text: string): string[] {
  return text.split(/(?<=[.!?…])\s+|\n/).flatMap((sentence) => wordsOf(sentence).slice(1));
}

const capitalised = (word: string): boolean => /^\p{Lu}/u.test(word);

export function isRecap(candidate: string, earlier: readonly string[]): boolean {
  if (/\]\(/.test(candidate) || candidate.includes('[^') || /^\s*(?:\||```|~~~)/.test(candidate)) return false;
  const words = wordsOf(candidate);
  if (words.length < 12) return false;
  if (earlier.filter((b) => !heading.test(b)).length < 2) return false;
  const earlierText = earlier.join('\n\n');
  const earlierWords = wordsOf(earlierText);
  if (earlierWords.length < 80) return false;
  const stems = new Set(words.filter(isLong).map(stem));
  if (stems.size < 6) return false;
  const earlierNumbers = new Set(numbersOf(earlierText));
  if (numbersOf(candidate).some((n) => !earlierNumbers.has(n))) return false;
  const allEarlierStems = new Set(earlierWords.map(stem));
  const inner = sentenceInnerWords(earlierText);
  const manyCapitals = inner.length > 0 && inner.filter(capitalised).length / inner.length > 0.2;
  if (!manyCapitals && sentenceInnerWords(candidate).some((w) => capitalised(w) && !allEarlierStems.has(stem(w))))
    return false;
  const longEarlierStems = new Set(earlierWords.filter(isLong).map(stem));
  const shared = [...stems].filter((s) => longEarlierStems.has(s)).length;
  return shared / stems.size >= 0.35;
}

export function removeRecap(text: string): string {
  const blocks = blocksOf(text);
  let end = blocks.length;
  while (end > 0 && blocks[end - 1].text.trim() === accuracyFooters[0]) end -= 1;
  if (end === 0) return text;
  const first = end >= 2 && heading.test(blocks[end - 2].text) ? end - 2 : end - 1;
  if (
    !isRecap(
      blocks[end - 1].text,
      blocks.slice(0, first).map((b) => b.text),
    )
  )
    return text;
  const before = text.slice(0, blocks[first].start).replace(/\s+$/, '');
  const footers = blocks.slice(end).map((b) => b.text.trim());
  return [before, ...footers].filter(Boolean).join('\n\n');
}

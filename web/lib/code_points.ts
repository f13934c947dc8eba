// Cuts and repairs of text by UTF-16 length that never leave half of a surrogate pair behind.
// The host's JSON reader refuses a lone half, so a cut that splits an emoji would make a seal
// or a save fail; every length cut in the web client goes through here. Pure; runs anywhere.

const isHigh = (unit: number): boolean => unit >= 0xd800 && unit <= 0xdbff;
const isLow = (unit: number): boolean => unit >= 0xdc00 && unit <= 0xdfff;

/** The longest prefix of at most `maxUnits` UTF-16 units that ends on a whole code point. */
export function cutAtCodePoint(text: string, maxUnits: number): string {
  const limit = Math.max(0, Math.floor(maxUnits));
  if (text.length <= limit) return text;
  let end = limit;
  if (end > 0 && isHigh(text.charCodeAt(end - 1)) && isLow(text.charCodeAt(end))) end -= 1;
  return text.slice(0, end);
}

/** The suffix of at most `maxUnits` UTF-16 units that starts on a whole code point. */
export function cutTailAtCodePoint(text: string, maxUnits: number): string {
  const limit = Math.max(0, Math.floor(maxUnits));
  if (text.length <= limit) return text;
  let start = text.length - limit;
  if (isLow(text.charCodeAt(start)) && start > 0 && isHigh(text.charCodeAt(start - 1))) start += 1;
  return text.slice(start);
}

/** The length both texts begin with, never ending inside a surrogate pair. */
export function sharedPrefixLength(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let n = 0;
  while (n < limit && a.charCodeAt(n) === b.charCodeAt(n)) n++;
  if (n > 0 && n < a.length && isHigh(a.charCodeAt(n - 1))) n--;
  return n;
}

/** The text with every lone surrogate replaced by U+FFFD; well-formed text comes back as is. */
export function toWellFormedText(text: string): string {
  // The engine's own check, where it has one, reads a long text many times faster.
  if ((text as { isWellFormed?: () => boolean }).isWellFormed?.() === true) return text;
  let out: string[] | null = null;
  let from = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (isHigh(unit) && i + 1 < text.length && isLow(text.charCodeAt(i + 1))) {
      i += 1;
      continue;
    }
    if (isHigh(unit) || isLow(unit)) {
      (out ??= []).push(text.slice(from, i), '\uFFFD');
      from = i + 1;
    }
  }
  if (!out) return text;
  out.push(text.slice(from));
  return out.join('');
}

/** The whole code point that ends just before `at`, or '' at the start of the text. */
export function codePointBefore(text: string, at: number): string {
  if (at <= 0) return '';
  if (at >= 2 && isLow(text.charCodeAt(at - 1)) && isHigh(text.charCodeAt(at - 2))) return text.slice(at - 2, at);
  return text[at - 1];
}

/** The whole code point that starts at `at`, or '' at the end of the text. */
export function codePointFrom(text: string, at: number): string {
  return at < text.length ? String.fromCodePoint(text.codePointAt(at)!) : '';
}

// Whether an ASCII digit stands in text[from, to): asked of many short stretches, so read by code.
export function hasAsciiDigit(text: string, from = 0, to = text.length): boolean {
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) return true;
  }
  return false;
}

// Masking of real values that reached a text in clear: a reply that spelled a name out, or an
// earlier message written before a term was protected. Every occurrence of a mapping's original
// becomes its placeholder, so the value never travels or is stored again.
import type { PlaceholderMapping } from './types';

const latinLetter = /[A-Za-z\u00C0-\u00FF]/;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Occurrences of an original, case and spacing ignored, so that a reply that spells a name in
// capitals or with two blanks is caught as well.
function originalPattern(original: string): RegExp {
  return new RegExp(original.trim().split(/\s+/).map(escapeRegExp).join('\\s+'), 'giu');
}

export type MaskOptions = {
  // A single-word original followed by a capitalised word is left alone: it starts a longer
  // name that is not the mapped one.
  keepNameStarts: boolean;
};

export function maskKnownOriginals(
  text: string,
  mappings: readonly PlaceholderMapping[],
  options: MaskOptions,
): string {
  // Longest first, so a full name is masked before the first name inside it.
  const usable = mappings
    .filter((m) => m.original.trim().length >= 2)
    .sort((a, b) => b.original.trim().length - a.original.trim().length);
  let out = text;
  for (const mapping of usable) {
    const singleWord = !/\s/.test(mapping.original.trim());
    out = out.replace(originalPattern(mapping.original), (match, offset: number, whole: string) => {
      const end = offset + match.length;
      const before = offset > 0 ? whole[offset - 1] : '';
      const after = end < whole.length ? whole[end] : '';
      if (before && latinLetter.test(before)) return match;
      if (after && latinLetter.test(after)) return match;
      if (options.keepNameStarts && singleWord && /^\s+\p{Lu}/u.test(whole.slice(end, end + 256))) return match;
      return mapping.placeholder;
    });
  }
  return out;
}

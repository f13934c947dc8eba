// A word list kept as the one string it ships in, with the start of each entry in sorted order,
// looked up through a table of entry numbers by hash, by binary search for a prefix, and through
// a second table by the first word of each entry with a blank. A Set of the same words holds a
// string and a table slot per entry (about ten times the text); this holds twelve to twenty
// bytes per entry beside the text.
import { finished } from '../lib/step_by_step';

export interface WordList {
  has(word: string): boolean;
  // Whether some entry begins with `prefix` (the entry itself may be longer).
  hasPrefix(prefix: string): boolean;
  // Whether some entry begins with `word` and a blank, as hasPrefix(`${word} `) says.
  beginsEntry(word: string): boolean;
}

// Code-unit order, the order of a plain sort(): -1, 0 or 1 for text[from, to) against word.
function compareAt(text: string, from: number, to: number, word: string): number {
  const length = Math.min(to - from, word.length);
  for (let i = 0; i < length; i++) {
    const a = text.charCodeAt(from + i);
    const b = word.charCodeAt(i);
    if (a !== b) return a < b ? -1 : 1;
  }
  const rest = to - from - word.length;
  return rest === 0 ? 0 : rest < 0 ? -1 : 1;
}

// FNV-1a over the code units of text[from, to): entries and the words asked about hash alike.
function hashOf(text: string, from: number, to: number): number {
  let h = 0x811c9dc5;
  for (let i = from; i < to; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h >>> 0;
}

// Code-unit order of two entries of the text, compared in place.
function compareRanges(text: string, aFrom: number, aTo: number, bFrom: number, bTo: number): number {
  const length = Math.min(aTo - aFrom, bTo - bFrom);
  for (let i = 0; i < length; i++) {
    const a = text.charCodeAt(aFrom + i);
    const b = text.charCodeAt(bFrom + i);
    if (a !== b) return a < b ? -1 : 1;
  }
  const rest = aTo - aFrom - (bTo - bFrom);
  return rest === 0 ? 0 : rest < 0 ? -1 : 1;
}

// A build in pieces looks at this many entries between two of its yields.
const ENTRIES_PER_PIECE = 2048;

// Entry numbers plus one by the hash of text[start, keyEnd(i)) of each entry, with linear
// probing; at most half the slots are taken. Entries whose keyEnd is -1 are left out.
function* hashTable(
  text: string,
  bounds: Uint32Array,
  count: number,
  keyEnd: (i: number) => number,
): Generator<void, Int32Array> {
  const ends = new Int32Array(count);
  let keys = 0;
  for (let from = 0; from < count; from += ENTRIES_PER_PIECE) {
    for (let i = from; i < Math.min(count, from + ENTRIES_PER_PIECE); i++) {
      ends[i] = keyEnd(i);
      if (ends[i] >= 0) keys++;
    }
    yield;
  }
  let size = 2;
  while (size < keys * 2) size *= 2;
  const slots = new Int32Array(size);
  const mask = size - 1;
  for (let from = 0; from < count; from += ENTRIES_PER_PIECE) {
    for (let i = from; i < Math.min(count, from + ENTRIES_PER_PIECE); i++) {
      if (ends[i] < 0) continue;
      let at = hashOf(text, bounds[2 * i], ends[i]) & mask;
      while (slots[at] !== 0) at = (at + 1) & mask;
      slots[at] = i + 1;
    }
    yield;
  }
  return slots;
}

function* entryBounds(text: string, separator: string): Generator<void, { starts: number[]; ends: number[] }> {
  const starts: number[] = [];
  const ends: number[] = [];
  let from = 0;
  while (from <= text.length) {
    for (let n = 0; n < ENTRIES_PER_PIECE && from <= text.length; n++) {
      let to = text.indexOf(separator, from);
      if (to < 0) to = text.length;
      if (to > from) {
        starts.push(from);
        ends.push(to);
      }
      from = to + separator.length;
    }
    yield;
  }
  return { starts, ends };
}

function* isSorted(text: string, starts: readonly number[], ends: readonly number[]): Generator<void, boolean> {
  for (let from = 1; from < starts.length; from += ENTRIES_PER_PIECE) {
    for (let i = from; i < Math.min(starts.length, from + ENTRIES_PER_PIECE); i++)
      if (compareRanges(text, starts[i - 1], ends[i - 1], starts[i], ends[i]) > 0) return false;
    yield;
  }
  return true;
}

/**
 * The entries of `text` between `separator`s (empty ones dropped), as a list, built a few
 * thousand entries at a time with the table whole words are looked up in: the work yields
 * between its pieces, so that a page can take its turn between them.
 */
export function* wordListInPieces(text: string, separator: string): Generator<void, WordList> {
  let { starts, ends } = yield* entryBounds(text, separator);
  // The shipped lists come sorted; any other text is sorted once here.
  if (!(yield* isSorted(text, starts, ends))) {
    const words = starts.map((s, i) => text.slice(s, ends[i])).sort();
    text = words.join(separator);
    ({ starts, ends } = finished(entryBounds(text, separator)));
  }
  const count = starts.length;
  const bounds = new Uint32Array(count * 2);
  for (let i = 0; i < count; i++) {
    bounds[2 * i] = starts[i];
    bounds[2 * i + 1] = ends[i];
  }
  // Whole words are asked about far more often than prefixes, and one probe mostly answers.
  const slots = yield* hashTable(text, bounds, count, (i) => bounds[2 * i + 1]);
  // The first words of the entries with a blank, for the entries a word may open. Entries that
  // share a first word stand together in sorted order, and only the first of them is kept: a
  // word opening many entries would otherwise fill a long run of slots that every probe landing
  // in it reads through. A list cut at blanks has no such entry: its table waits for a question.
  let firstWordSlots: Int32Array | undefined;
  const blankIn = (i: number) => {
    const blank = text.indexOf(' ', bounds[2 * i]);
    return blank >= 0 && blank < bounds[2 * i + 1] ? blank : -1;
  };
  const firstBlank = (i: number) => {
    const blank = blankIn(i);
    if (blank < 0 || i === 0) return blank;
    const from = bounds[2 * i];
    const before = bounds[2 * (i - 1)];
    const sharesFirstWord =
      blankIn(i - 1) - before === blank - from && text.startsWith(text.slice(from, blank + 1), before);
    return sharesFirstWord ? -1 : blank;
  };
  if (separator !== ' ') firstWordSlots = yield* hashTable(text, bounds, count, firstBlank);
  const list: WordList = {
    has(word: string): boolean {
      const mask = slots.length - 1;
      for (let at = hashOf(word, 0, word.length) & mask; slots[at] !== 0; at = (at + 1) & mask) {
        const i = slots[at] - 1;
        const from = bounds[2 * i];
        if (bounds[2 * i + 1] - from === word.length && text.startsWith(word, from)) return true;
      }
      return false;
    },
    hasPrefix(prefix: string): boolean {
      // The first entry not before the prefix is the one that begins with it, if any does.
      let low = 0;
      let high = count;
      while (low < high) {
        const mid = (low + high) >>> 1;
        if (compareAt(text, bounds[2 * mid], bounds[2 * mid + 1], prefix) < 0) low = mid + 1;
        else high = mid;
      }
      return (
        low < count &&
        bounds[2 * low + 1] - bounds[2 * low] >= prefix.length &&
        text.startsWith(prefix, bounds[2 * low])
      );
    },
    beginsEntry(word: string): boolean {
      // A word without a blank is the whole first word of any entry it begins with a blank.
      if (word.includes(' ')) return list.hasPrefix(`${word} `);
      firstWordSlots ??= finished(hashTable(text, bounds, count, firstBlank));
      const mask = firstWordSlots.length - 1;
      for (let at = hashOf(word, 0, word.length) & mask; firstWordSlots[at] !== 0; at = (at + 1) & mask) {
        const i = firstWordSlots[at] - 1;
        const blank = bounds[2 * i] + word.length;
        if (blank < bounds[2 * i + 1] && text.charCodeAt(blank) === 0x20 && text.startsWith(word, bounds[2 * i]))
          return true;
      }
      return false;
    },
  };
  return list;
}

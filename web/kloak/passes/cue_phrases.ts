// The dictionary pass's cue phrase lists, by their last word, and the field labels' last words.
import * as cue from '../cue_words';

export function bitsByWord(lists: ReadonlyArray<readonly [Iterable<string>, number]>): ReadonlyMap<string, number> {
  const bits = new Map<string, number>();
  for (const [list, bit] of lists) for (const word of list) bits.set(word, (bits.get(word) ?? 0) | bit);
  return bits;
}
export interface PhraseList {
  bit: number;
  phrases: ReadonlySet<string>;
  lastWords: ReadonlySet<string>;
  // The phrases of one to four words by their last word, each as its words from the last back:
  // the tails of the left context hold four words at most, one blank apart.
  byLastWord: ReadonlyMap<string, ReadonlyArray<readonly string[]>>;
}

function phraseList(list: readonly string[], bit: number): PhraseList {
  const byLastWord = new Map<string, string[][]>();
  for (const phrase of list) {
    const back = phrase.split(' ').reverse();
    if (back.length > 4 || back.some((w) => w === '' || /\s/.test(w))) continue;
    byLastWord.set(back[0], [...(byLastWord.get(back[0]) ?? []), back]);
  }
  return { bit, phrases: new Set(list), lastWords: new Set(list.map((p) => p.split(' ').pop()!)), byLastWord };
}

export const strongNamingPhrases = phraseList(cue.strongNamingPhrases, 1 << 0);
export const weakNamingPhrases = phraseList(cue.weakNamingPhrases, 1 << 1);
export const requestVerbs = phraseList(cue.requestVerbs, 1 << 2);
export const messageToPhrases = phraseList(cue.messageToPhrases, 1 << 3);
export const eventCues = phraseList(cue.eventCues, 1 << 4);
export const phraseEndBits = bitsByWord(
  [strongNamingPhrases, weakNamingPhrases, requestVerbs, messageToPhrases, eventCues].map(
    (list) => [list.lastWords, list.bit] as const,
  ),
);

// The plain ASCII characters of the phrases' last words, in either case: a token before a word
// that holds any other, such as a word and its comma, ends no phrase.
export const phraseEndAscii = new Uint8Array(128);
for (const last of phraseEndBits.keys())
  for (const ch of last) {
    const c = ch.charCodeAt(0);
    if (c < 128) phraseEndAscii[c] = phraseEndAscii[ch.toUpperCase().charCodeAt(0)] = 1;
  }

export const fieldLabelSet = new Set(cue.fieldLabels);
export const fieldLabelLastWords = [...new Set(cue.fieldLabels.map((label) => label.split(' ').pop()!))];

// The small numeric style profile that travels with Natural replies, derived from the samples.
import { cleanSampleText, type WritingSample } from './writing_samples';

export type StyleProfile = {
  sentence_words_mean: number;
  sentence_words_sd: number;
  paragraph_words: number;
  contraction_per_100: number;
  first_person_per_100: number;
  comma_per_100: number;
  exclaim_share: number;
  question_share: number;
  formality: 'casual' | 'formal' | 'neutral';
};

const WORD = /\p{L}[\p{L}'’-]*/gu;
const CONTRACTION = /^(?:[A-Za-z\u00C0-\u00FF]+n['’]t|[A-Za-z\u00C0-\u00FF]+['’](?:s|re|ve|ll|d|m))$/i;
const SINGULAR = new Set(
  [
    'i',
    'me',
    'my',
    'mine',
    "i'm",
    "i've",
    "i'd",
    "i'll",
    'ich',
    'mich',
    'mir',
    'mein',
    'meine',
    'meinen',
    'meiner',
    'je',
    'moi',
    'mon',
    'ma',
    'mes',
    'yo',
    'mí',
    'mis',
    'io',
    'mio',
    'mia',
    'miei',
    'mie',
    'ik',
    'mij',
    'mijn',
  ].flatMap((w) => [w, w.replace("'", '’')]),
);
const PLURAL = new Set(
  [
    'we',
    'us',
    'our',
    'ours',
    "we're",
    "we've",
    "we'll",
    'wir',
    'uns',
    'unser',
    'unsere',
    'unseren',
    'nous',
    'notre',
    'nos',
    'nosotros',
    'nosotras',
    'nuestro',
    'nuestra',
    'nuestros',
    'nuestras',
    'noi',
    'nostro',
    'nostra',
    'nostri',
    'nostre',
    'wij',
    'ons',
    'onze',
  ].flatMap((w) => [w, w.replace("'", '’')]),
);

const wordsOf = (text: string) => text.match(WORD) ?? [];

/** Sentences of one sample: split after ".", "!", "?" or "…" and white space, and at line breaks. */
function sentencesOf(text: string): string[] {
  return text
    .split('\n')
    .flatMap((line) => line.split(/(?<=[.!?…])\s+/))
    .map((s) => s.trim())
    .filter((s) => wordsOf(s).length > 0);
}

const paragraphsOf = (text: string) =>
  text
    .split(/\n[ \t]*\n/)
    .map((p) => p.trim())
    .filter((p) => wordsOf(p).length > 0);

function isEmoji(codePoint: number): boolean {
  return (codePoint >= 0x1f300 && codePoint <= 0x1faff) || (codePoint >= 0x2600 && codePoint <= 0x27bf);
}

const mean = (values: readonly number[]) => (values.length ? values.reduce((a, b) => a + b, 0) / values.length : 0);

function bounded(value: number, max: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(max, Math.max(0, Math.round(value)));
}

/** The profile of all samples; null when they hold no words. */
export function styleProfile(samples: readonly WritingSample[]): StyleProfile | null {
  const texts = samples.map((s) => cleanSampleText(s.text));
  const words = texts.flatMap(wordsOf);
  if (words.length === 0) return null;
  const sentences = texts.flatMap(sentencesOf);
  const sentenceWords = sentences.map((s) => wordsOf(s).length);
  const paragraphWords = texts.flatMap(paragraphsOf).map((p) => wordsOf(p).length);
  const average = mean(sentenceWords);
  const spread = Math.sqrt(mean(sentenceWords.map((n) => (n - average) ** 2)));
  const per100 = (count: number) => (100 * count) / words.length;
  const lower = words.map((w) => w.toLowerCase());
  const contractions = words.filter((w) => CONTRACTION.test(w)).length;
  const singular = lower.filter((w) => SINGULAR.has(w) || w.startsWith("j'") || w.startsWith('j’')).length;
  const plural = lower.filter((w) => PLURAL.has(w)).length;
  const commas = texts.reduce((n, t) => n + (t.match(/[,;]/g)?.length ?? 0), 0);
  const share = (ending: string) =>
    sentences.length ? (100 * sentences.filter((s) => s.endsWith(ending)).length) / sentences.length : 0;
  const emoji = texts.reduce((n, t) => n + [...t].filter((c) => isEmoji(c.codePointAt(0)!)).length, 0);
  const lowerStarts = sentences.filter((s) => /^\p{Ll}/u.test(s)).length;

  const contractionRate = bounded(per100(contractions), 100);
  const exclaim = bounded(share('!'), 100);
  const meanWords = bounded(average, 100);
  const casual =
    contractionRate >= 3 ||
    exclaim >= 10 ||
    (sentences.length > 0 && Math.round((100 * lowerStarts) / sentences.length) >= 20) ||
    Math.round(per100(emoji)) >= 1;
  const formal = !casual && contractionRate === 0 && exclaim === 0 && meanWords >= 16;
  return {
    sentence_words_mean: meanWords,
    sentence_words_sd: bounded(spread, 100),
    paragraph_words: bounded(mean(paragraphWords), 1000),
    contraction_per_100: contractionRate,
    first_person_per_100: Math.min(100, Math.round(per100(singular)) + Math.round(per100(plural))),
    comma_per_100: bounded(per100(commas), 100),
    exclaim_share: exclaim,
    question_share: bounded(share('?'), 100),
    formality: casual ? 'casual' : formal ? 'formal' : 'neutral',
  };
}

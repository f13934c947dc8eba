// The excerpts of the user's writing that go with one message: candidates cut from the samples
// at paragraphs and sentences, then a seeded, repeatable choice that suits the ask.
import { cleanSampleText, fnv1a, WRITING_SAMPLE_LIMITS, type WritingSample } from './writing_samples';

export type Candidate = { text: string; sample: number; order: number; letterLike: boolean };

export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function isLetterLike(text: string): boolean {
  const lines = text.split('\n').filter((l) => l.trim() !== '');
  if (lines.length < 3) return false;
  const first = lines[0]!.trim();
  const last = lines[lines.length - 1]!.trim();
  return (first.length <= 40 && /[,:]$/.test(first)) || (last.length <= 40 && !/[.!?…]$/.test(last));
}

// Sentence ends: ".", "!", "?" or "…" with closing quotes or brackets, then white space; not a
// "." after a capitalised word of one to three letters ("Mr.").
function sentencesOf(paragraph: string): string[] {
  const out: string[] = [];
  const end = /[.!?…]["'”’)\]»]*(?=\s)/g;
  let from = 0;
  for (const match of paragraph.matchAll(end)) {
    const at = match.index ?? 0;
    if (match[0][0] === '.' && /(?:^|[^\p{L}])\p{Lu}\p{Ll}{0,2}$/u.test(paragraph.slice(from, at))) continue;
    const sentence = paragraph.slice(from, at + match[0].length).trim();
    if (sentence) out.push(sentence);
    from = at + match[0].length;
  }
  const rest = paragraph.slice(from).trim();
  if (rest) out.push(rest);
  return out;
}

function sentenceGroups(paragraph: string, length: number): string[] {
  const groups: string[] = [];
  let group = '';
  for (const sentence of sentencesOf(paragraph)) {
    if (sentence.length > length) continue;
    if (group && `${group} ${sentence}`.length <= length) group = `${group} ${sentence}`;
    else {
      if (group) groups.push(group);
      group = sentence;
    }
  }
  if (group) groups.push(group);
  return groups;
}

export function excerptCandidates(samples: readonly WritingSample[], length: number): Candidate[] {
  const out: Candidate[] = [];
  samples.forEach((sample, index) => {
    const text = cleanSampleText(sample.text);
    const letterLike = isLetterLike(text);
    const pieces = text
      .split(/\n[ \t]*\n/)
      .map((p) => p.trim())
      .filter(Boolean)
      .flatMap((p) => (p.length > length ? sentenceGroups(p, length) : [p]));
    let order = 0;
    let current = '';
    const flush = () => {
      if (current && current.length <= length) out.push({ text: current, sample: index, order: order++, letterLike });
    };
    for (const piece of pieces) {
      if (current && current.length < length / 2 && `${current}\n\n${piece}`.length <= length)
        current = `${current}\n\n${piece}`;
      else {
        flush();
        current = piece;
      }
    }
    flush();
  });
  return out;
}

const LETTER_WORDS = new Set([
  ...['e-mail', 'email', 'mail', 'letter', 'message', 'text', 'note', 'dm'].flatMap((w) => [w, `${w}s`]),
  'reply',
  'replies',
  'brief',
  'briefe',
  'nachricht',
  'nachrichten',
  'antwort',
  'lettre',
  'lettres',
  'courriel',
  'courriels',
  'réponse',
  'carta',
  'cartas',
  'correo',
  'correos',
  'mensaje',
  'mensajes',
  'respuesta',
  'lettera',
  'lettere',
  'messaggio',
  'messaggi',
  'risposta',
  'bericht',
  'berichten',
  'antwoord',
]);

const askWords = (ask: string) => ask.match(/\p{L}[\p{L}'’-]*/gu) ?? [];

export function wantsLetter(ask: string): boolean {
  return askWords(ask).some((w) => LETTER_WORDS.has(w.toLowerCase()));
}

const within = (value: number | undefined, fallback: number, min: number, max: number) =>
  Math.min(max, Math.max(min, Math.floor(value ?? fallback)));

export function pickExcerpts(input: {
  samples: readonly WritingSample[];
  ask: string;
  seed?: number;
  maxExcerpts?: number;
  excerptChars?: number;
  totalChars?: number;
}): string[] {
  const limits = WRITING_SAMPLE_LIMITS;
  const count = within(input.maxExcerpts, limits.maxExcerpts, 0, limits.maxExcerpts);
  const length = within(input.excerptChars, limits.pickExcerptChars, 1, limits.excerptChars);
  let remaining = within(input.totalChars, limits.pickTotalChars, 1, limits.totalExcerptChars);
  const random = mulberry32(input.seed ?? fnv1a(input.ask));
  const letter = wantsLetter(input.ask);
  const words = askWords(input.ask).length;
  const target = words <= 8 ? Math.min(length, 220) : words <= 20 ? Math.min(length, 380) : length;
  const scored = excerptCandidates(input.samples, length).map((c) => ({
    candidate: c,
    score:
      (c.letterLike === letter ? 1 : 0) +
      (1 - Math.min(1, Math.abs(c.text.length - target) / length)) +
      ((c.text.match(/\p{L}[\p{L}'’-]*/gu)?.length ?? 0) >= 12 ? 0.5 : 0) +
      0.05 * random(),
  }));
  const taken: Candidate[] = [];
  const used = new Set<number>();
  while (taken.length < count) {
    let best = -1;
    let bestScore = -Infinity;
    scored.forEach(({ candidate, score }, i) => {
      if (used.has(i) || candidate.text.length > remaining) return;
      const adjusted = score - 0.75 * taken.filter((t) => t.sample === candidate.sample).length;
      if (adjusted > bestScore) {
        bestScore = adjusted;
        best = i;
      }
    });
    if (best < 0) break;
    used.add(best);
    taken.push(scored[best]!.candidate);
    remaining -= scored[best]!.candidate.text.length;
  }
  return taken.sort((a, b) => a.sample - b.sample || a.order - b.order).map((c) => c.text);
}

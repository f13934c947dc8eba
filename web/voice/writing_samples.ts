// Writing samples: the user's own pieces of writing that Natural replies follow. Cleaning,
// ids, the list's limits and readiness.

export const WRITING_SAMPLE_LIMITS = Object.freeze({
  maxSamples: 5,
  sampleChars: 4000,
  minTotalChars: 300,
  maxExcerpts: 3,
  excerptChars: 600,
  totalExcerptChars: 1500,
  pickExcerptChars: 540,
  pickTotalChars: 1380,
});

export type WritingSample = { readonly id: string; readonly text: string };

const ID_CHARS = 64;

/** 32-bit FNV-1a over the text's UTF-16 code units. */
export function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export function sampleId(text: string): string {
  return `s${fnv1a(text).toString(36)}`;
}

// Control characters (but tab and line feed) and the bidirectional controls.
// eslint-disable-next-line no-control-regex -- the controls are what it removes
const REMOVED = /[\u0000-\u0008\u000B-\u001F\u007F-\u009F\u202A-\u202E\u2066-\u2069]/g;

/** Line ends as line feeds, tabs as spaces, no control or bidi characters, trimmed. */
export function cleanSampleText(text: string): string {
  return text
    .replace(/\r\n|\r|\u2028|\u2029/g, '\n')
    .replace(/\t/g, ' ')
    .replace(REMOVED, '')
    .replace(/ +$/gm, '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

/** A stored list made sound: cleaned texts of 1 to 4,000 characters, unique ids, at most five. */
export function normalizeSamples(list: unknown): WritingSample[] {
  if (!Array.isArray(list)) return [];
  const out: WritingSample[] = [];
  const ids = new Set<string>();
  for (const entry of list) {
    if (out.length === WRITING_SAMPLE_LIMITS.maxSamples) break;
    if (typeof entry !== 'object' || entry === null) continue;
    const { id, text } = entry as { id?: unknown; text?: unknown };
    if (typeof text !== 'string') continue;
    const clean = cleanSampleText(text);
    if (clean.length < 1 || clean.length > WRITING_SAMPLE_LIMITS.sampleChars) continue;
    const given = typeof id === 'string' && id.length >= 1 && id.length <= ID_CHARS ? id : sampleId(clean);
    if (ids.has(given)) continue;
    ids.add(given);
    out.push({ id: given, text: clean });
  }
  return out;
}

export type AddResult =
  | { ok: true; samples: WritingSample[] }
  | { ok: false; reason: 'empty' | 'too_long' | 'full' | 'duplicate'; samples: WritingSample[] };

export function addWritingSample(samples: readonly WritingSample[], text: string): AddResult {
  const list = [...samples];
  const clean = cleanSampleText(text);
  if (clean === '') return { ok: false, reason: 'empty', samples: list };
  if (clean.length > WRITING_SAMPLE_LIMITS.sampleChars) return { ok: false, reason: 'too_long', samples: list };
  if (list.length >= WRITING_SAMPLE_LIMITS.maxSamples) return { ok: false, reason: 'full', samples: list };
  if (list.some((s) => s.text === clean)) return { ok: false, reason: 'duplicate', samples: list };
  let id = sampleId(clean);
  while (list.some((s) => s.id === id)) id += 'x';
  return { ok: true, samples: [...list, { id, text: clean }] };
}

export function removeWritingSample(samples: readonly WritingSample[], id: string): WritingSample[] {
  return samples.filter((s) => s.id !== id);
}

export type Readiness = { total: number; needed: number; ready: boolean };

export function sampleReadiness(samples: readonly WritingSample[]): Readiness {
  const total = samples.reduce((n, s) => n + s.text.length, 0);
  const needed = Math.max(0, WRITING_SAMPLE_LIMITS.minTotalChars - total);
  return { total, needed, ready: samples.length > 0 && needed === 0 };
}

/** A sample's title: its first words, at most 6 and 40 characters, "…" when shortened. */
export function sampleTitle(text: string): string {
  const words = text.split(/\s+/).filter(Boolean);
  if (words.length === 0) return '';
  const codePoints = [...words[0]!];
  if (codePoints.length > 40) return `${codePoints.slice(0, 40).join('')}…`;
  let title = words[0]!;
  let used = 1;
  while (used < words.length && used < 6 && [...`${title} ${words[used]}`].length <= 40) {
    title = `${title} ${words[used]}`;
    used += 1;
  }
  return used < words.length ? `${title}…` : title;
}

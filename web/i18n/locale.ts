// Locale tags: normalisation through the web view's Intl support, and the choice of catalogue
// language from a list of preferred tags. Never throws: anything unusable becomes "en".

export function normalizeLocale(tag: unknown): string {
  const text =
    String(tag ?? '')
      .trim()
      .replace(/_/g, '-')
      .split('@')[0] ?? '';
  if (text === '' || text === 'undefined' || text === 'null') return 'en';
  const query = (Intl.DateTimeFormat as { supportedLocalesOf?: (t: string) => string[] }).supportedLocalesOf;
  if (typeof query !== 'function') return text;
  try {
    return query.call(Intl.DateTimeFormat, text)[0] ?? 'en';
  } catch {
    return 'en';
  }
}

export function normalizeLocaleList(value: unknown): string[] {
  const items = Array.isArray(value) ? value : [value];
  const tags: string[] = [];
  for (const item of items) {
    if (item === undefined || item === null) continue;
    for (const part of String(item).split(',')) {
      const trimmed = part.trim();
      if (trimmed !== '') tags.push(normalizeLocale(trimmed));
    }
  }
  return tags.length > 0 ? tags : ['en'];
}

export function systemLocale(): string {
  try {
    return normalizeLocale(new Intl.DateTimeFormat().resolvedOptions().locale);
  } catch {
    return 'en';
  }
}

// Norwegian Nynorsk and the macro tag "no" both read the Bokmål catalogue: it is the one
// Norwegian catalogue there is, and a Nynorsk reader is far better served by it than by English.
const BASE_ALIASES: Readonly<Record<string, string>> = { no: 'nb', nn: 'nb' };

export function baseLanguage(tag: string): string {
  const first = tag.split('-')[0]?.toLowerCase() ?? '';
  if (first === '') return 'en';
  return BASE_ALIASES[first] ?? first;
}

const BRITISH_REGIONS = new Set(['gb', 'uk', 'au', 'nz', 'ie']);

export function matchCatalogLocale(preferred: readonly string[], available: readonly string[]): string {
  const has = (tag: string) => available.includes(tag);
  for (const raw of preferred) {
    const tag = normalizeLocale(raw);
    const base = baseLanguage(tag);
    // Plain "en" is the base dictionary, not a choice: an English reader gets a regional set.
    if (has(tag) && tag !== 'en') return tag;
    if (base === 'en') {
      const region = tag.split('-')[1]?.toLowerCase() ?? '';
      if (BRITISH_REGIONS.has(region) && has('en-GB')) return 'en-GB';
      if (has('en-US')) return 'en-US';
    }
    if (has(base)) return base;
  }
  return 'en';
}

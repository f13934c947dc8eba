// The per-conversation placeholder store. Lives in memory only; it is persisted
// solely as the mappings list inside the sealed conversation record.
import { type EntityType, type PlaceholderMapping, isEntityType, isFloorType, placeholderPrefix } from './types';

// English has no case rules of its own: its lower-casing is the plain one, which is many times
// faster than asking for the locale.
export function normalizeOriginal(text: string): string {
  return text.normalize('NFKC').trim().replace(/\s+/g, ' ').toLowerCase();
}

const givenNameTitles = new Set([
  'mr',
  'mrs',
  'ms',
  'dr',
  'prof',
  'mme',
  'mlle',
  'herr',
  'frau',
  'dhr',
  'heer',
  'mevr',
  'sr',
  'sra',
  'sig',
  'srta',
]);

export function givenNameOf(name: string): string | undefined {
  const words = name.split(/\s+/).filter((w) => w.length > 0);
  if (words.length === 0) return undefined;
  const first = words[0].toLowerCase().replace(/\.$/, '');
  if (givenNameTitles.has(first)) return words[1];
  return words[0];
}

export function makeMapping(fields: PlaceholderMapping): PlaceholderMapping {
  return Object.freeze({
    placeholder: fields.placeholder,
    original: fields.original,
    type: fields.type,
    rehydratable: fields.rehydratable && !isFloorType(fields.type),
    confidence: fields.confidence,
  });
}

// Reads one stored mapping; anything malformed reads as nothing.
export function parseStoredMapping(value: unknown): PlaceholderMapping | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (typeof v.placeholder !== 'string' || typeof v.original !== 'string' || !isEntityType(v.type)) {
    return undefined;
  }
  const rehydratable = typeof v.rehydratable === 'boolean' ? v.rehydratable : true;
  const confidence = typeof v.confidence === 'number' && Number.isFinite(v.confidence) ? v.confidence : 0.9;
  return makeMapping({ placeholder: v.placeholder, original: v.original, type: v.type, rehydratable, confidence });
}

export function serializeMapping(m: PlaceholderMapping): PlaceholderMapping {
  return {
    placeholder: m.placeholder,
    original: m.original,
    type: m.type,
    rehydratable: m.rehydratable,
    confidence: m.confidence,
  };
}

const AMBIGUOUS = 'ambiguous' as const;
type GivenEntry = PlaceholderMapping | typeof AMBIGUOUS;

export function placeholderNumber(placeholder: string): number {
  const m = /_(\d+)\]$/.exec(placeholder);
  return m ? Number(m[1]) : 0;
}

export class PlaceholderVault {
  readonly conversationId: string;
  readonly byOriginal = new Map<string, PlaceholderMapping>();
  readonly byPlaceholder = new Map<string, PlaceholderMapping>();
  readonly byNormalizedOriginal = new Map<string, PlaceholderMapping>();
  readonly byGiven = new Map<string, GivenEntry>();
  readonly counts = new Map<string, number>();

  constructor(conversationId: string) {
    this.conversationId = conversationId;
  }

  originalKey(original: string, type: EntityType): string {
    return `${type}:${original}`;
  }

  getByOriginal(original: string, type: EntityType): PlaceholderMapping | undefined {
    const exact = this.byOriginal.get(this.originalKey(original, type));
    if (exact) return exact;
    const normalized = this.byNormalizedOriginal.get(normalizeOriginal(original));
    if (normalized) return normalized;
    if (type === 'PERSON_NAME' && !/\s/.test(original)) {
      const given = this.byGiven.get(original.toLowerCase());
      if (given && given !== AMBIGUOUS) return given;
    }
    return undefined;
  }

  getByPlaceholder(placeholder: string): PlaceholderMapping | undefined {
    return this.byPlaceholder.get(placeholder);
  }

  all(): PlaceholderMapping[] {
    return [...this.byPlaceholder.values()];
  }

  nextIndex(type: EntityType): number {
    return (this.counts.get(placeholderPrefix[type]) ?? 0) + 1;
  }

  rememberCount(mapping: PlaceholderMapping): void {
    const prefix = placeholderPrefix[mapping.type];
    const n = placeholderNumber(mapping.placeholder);
    if (n > (this.counts.get(prefix) ?? 0)) this.counts.set(prefix, n);
  }

  replacePlaceholderReferences(mapping: PlaceholderMapping): void {
    const ph = mapping.placeholder;
    this.byPlaceholder.set(ph, mapping);
    this.byNormalizedOriginal.set(normalizeOriginal(mapping.original), mapping);
    for (const [key, m] of this.byOriginal) if (m.placeholder === ph) this.byOriginal.set(key, mapping);
    for (const [key, m] of this.byGiven) {
      if (m !== AMBIGUOUS && m.placeholder === ph) this.byGiven.set(key, mapping);
    }
  }

  put(incoming: PlaceholderMapping): void {
    let mapping = makeMapping(incoming);
    // rehydratable only ever goes from true to false, whatever order mappings arrive in.
    const samePlaceholder = this.byPlaceholder.get(mapping.placeholder);
    if (samePlaceholder && !samePlaceholder.rehydratable && mapping.rehydratable) {
      mapping = makeMapping({ ...mapping, rehydratable: false });
    }
    const normalized = normalizeOriginal(mapping.original);
    const earlier = this.byNormalizedOriginal.get(normalized);
    if (earlier && earlier.placeholder !== mapping.placeholder) {
      let winner = earlier;
      if (earlier.rehydratable && !mapping.rehydratable) {
        winner = makeMapping({ ...earlier, rehydratable: false });
        this.replacePlaceholderReferences(winner);
      }
      this.byOriginal.set(this.originalKey(mapping.original, mapping.type), winner);
      this.byPlaceholder.set(mapping.placeholder, mapping);
      this.rememberCount(mapping);
      return;
    }
    if (earlier && earlier.rehydratable && !mapping.rehydratable) {
      this.replacePlaceholderReferences(mapping);
    }
    this.byOriginal.set(this.originalKey(mapping.original, mapping.type), mapping);
    this.byPlaceholder.set(mapping.placeholder, mapping);
    this.byNormalizedOriginal.set(normalized, mapping);
    this.rememberCount(mapping);
    if (mapping.type === 'PERSON_NAME') {
      const given = givenNameOf(mapping.original)?.toLowerCase();
      if (given) {
        const held = this.byGiven.get(given);
        if (held === undefined) this.byGiven.set(given, mapping);
        else if (held !== AMBIGUOUS && held.placeholder !== mapping.placeholder) this.byGiven.set(given, AMBIGUOUS);
        else if (held !== AMBIGUOUS) this.byGiven.set(given, mapping);
      }
    }
  }

  destroy(): void {
    this.byOriginal.clear();
    this.byPlaceholder.clear();
    this.byNormalizedOriginal.clear();
    this.byGiven.clear();
    this.counts.clear();
  }
}

// Sealed payloads: the only form in which masked text may reach a send gate.
// The registry and the raw text live in weak tables keyed by the payload, so the
// raw text never travels with the frozen object and a copy is never registered.
import { type EntityType, type PlaceholderMapping, minConfidence } from './types';

export interface SealedPayload {
  readonly scrubbed: string;
  readonly mappings: readonly PlaceholderMapping[];
  readonly confidence: number;
  readonly pii_scrubbed: true;
}

export interface ScrubCounts {
  readonly byType: Readonly<Partial<Record<EntityType, number>>>;
  readonly floor: number;
  readonly custom: number;
}

export interface ScrubEvent {
  placeholderCount: number;
  lowConfidenceTypes: EntityType[];
  inputLength: number;
  queuedAt: string;
}

export class FailClosedError extends Error {
  readonly event: ScrubEvent;
  constructor(event: ScrubEvent) {
    super('PII tokenization failed closed; original content was not sent.');
    this.name = 'FailClosedError';
    this.event = event;
  }
}

export class GateRejectedError extends Error {
  constructor(message = 'Dispatch gate rejected input: pii_scrubbed is not a sealed true.') {
    super(message);
    this.name = 'GateRejectedError';
  }
}

export { minConfidence };

const registered = new WeakSet<object>();
const rawTexts = new WeakMap<object, string>();
const countsOf = new WeakMap<object, ScrubCounts>();

// Only the scrubber calls this; everything it returns is frozen and registered.
export function sealPayload(
  scrubbed: string,
  mappings: readonly PlaceholderMapping[],
  confidence: number,
  raw: string,
  counts: ScrubCounts,
): SealedPayload {
  const payload: SealedPayload = Object.freeze({
    scrubbed,
    mappings: Object.freeze(mappings.map((m) => (Object.isFrozen(m) ? m : Object.freeze({ ...m })))),
    confidence,
    pii_scrubbed: true as const,
  });
  registered.add(payload);
  rawTexts.set(payload, raw);
  countsOf.set(payload, Object.freeze({ ...counts, byType: Object.freeze({ ...counts.byType }) }));
  return payload;
}

export function isSealedPayload(value: unknown): value is SealedPayload {
  return typeof value === 'object' && value !== null && registered.has(value);
}

// The gate rule: a registered payload passes, anything else (a string, a copy, a look-alike) is refused.
export function requireSealedPayload(value: unknown, message?: string): SealedPayload {
  if (!isSealedPayload(value)) throw new GateRejectedError(message);
  return value;
}

export function rawTextOf(payload: SealedPayload): string {
  const raw = rawTexts.get(payload);
  if (raw !== undefined) return raw;
  const distinct = new Map<string, string>();
  for (const m of payload.mappings ?? []) if (!distinct.has(m.placeholder)) distinct.set(m.placeholder, m.original);
  // Longest first so that [TOKEN_12] is not read as [TOKEN_1] followed by text.
  const order = [...distinct.keys()].sort((a, b) => b.length - a.length);
  let out = String(payload.scrubbed ?? '');
  for (const ph of order) out = out.split(ph).join(distinct.get(ph)!);
  return out;
}

export function scrubCountsOf(payload: unknown): ScrubCounts | undefined {
  return typeof payload === 'object' && payload !== null ? countsOf.get(payload) : undefined;
}

// Whether `piece` is a part of `source`, once the ends of a cut-through joiner are set aside:
// a piece may begin with the tail of a joiner and end with its head (a clip that itself was
// clipped, or cut at a length limit). Joiner text is fixed text, never a value.
function isPartOf(piece: string, source: string, joiner: string): boolean {
  if (source.includes(piece)) return true;
  if (joiner === '') return false;
  for (let s = 0; s < joiner.length && s <= piece.length; s++) {
    if (s > 0 && !piece.startsWith(joiner.slice(joiner.length - s))) continue;
    for (let e = 0; e < joiner.length && s + e <= piece.length; e++) {
      if (e > 0 && !piece.endsWith(joiner.slice(0, e))) continue;
      if (source.includes(piece.slice(s, piece.length - e))) return true;
    }
  }
  return false;
}

// A registered payload cut down to parts of its own masked text (a turn clipped to fit the
// context window: a head and a tail kept around a fixed joiner) stays sealed with the payload's
// mappings and counts. Every part between joiners must come from the payload's masked text,
// so nothing unmasked can be sealed here.
export function resealSlice(
  original: SealedPayload,
  scrubbedSlice: string,
  restore: (masked: string) => string,
  joiner = '',
): SealedPayload {
  const sealed = requireSealedPayload(original);
  if (scrubbedSlice === sealed.scrubbed) return sealed;
  const pieces = joiner === '' ? [scrubbedSlice] : scrubbedSlice.split(joiner);
  if (!pieces.every((piece) => isPartOf(piece, sealed.scrubbed, joiner))) throw new GateRejectedError();
  const counts = scrubCountsOf(sealed) ?? { byType: {}, floor: 0, custom: 0 };
  return sealPayload(scrubbedSlice, sealed.mappings, sealed.confidence, restore(scrubbedSlice), counts);
}

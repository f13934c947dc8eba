// Chooses placeholders for accepted findings, replaces their spans, refuses the whole
// text when a new mapping is too uncertain, and seals the result.
import {
  type EntityType,
  type Finding,
  type PlaceholderMapping,
  isFloorType,
  minConfidence,
  placeholderPrefix,
} from './types';
import { wirePlaceholder } from './placeholders';
import { FailClosedError, type ScrubCounts, type ScrubEvent, type SealedPayload, sealPayload } from './sealed';
import { givenNameOf, makeMapping, type PlaceholderVault } from './vault';
import type { ViewSettings } from './view_settings';

export type LowConfidenceHandler = (event: ScrubEvent) => void;

// A finding's span with the placeholder it was given: all that replacing and counting read.
interface Placed {
  start: number;
  end: number;
  type: EntityType;
  source: Finding['source'];
  placeholder: string;
}

function hasWhitespace(s: string): boolean {
  return /\s/.test(s);
}

// A finding to place, with its wording as the text has it. Whether a name has a blank is asked
// by every comparison of the sort, so it is read once.
class Mention {
  readonly spaced: boolean;
  constructor(
    readonly start: number,
    readonly end: number,
    readonly type: EntityType,
    readonly source: Finding['source'],
    readonly confidence: number,
    readonly original: string,
  ) {
    this.spaced = type === 'PERSON_NAME' && hasWhitespace(original);
  }
}

// Full names go before lone given names so that "Tamsin" can reuse "Tamsin Quellby".
function allocationOrder(a: Mention, b: Mention): number {
  if (a.type === 'PERSON_NAME' && b.type === 'PERSON_NAME' && a.spaced !== b.spaced) return a.spaced ? -1 : 1;
  return a.start - b.start || a.end - b.end;
}

// What the loop knows of one value (a type and an original): its mapping in the store, looked
// up once since the store does not change before the loop ends, and its new mapping's index.
interface ValueSlot {
  stored: PlaceholderMapping | undefined;
  newIndex: number;
}

export function applyAndSeal(
  text: string,
  findings: readonly Finding[],
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  failClosed = true,
  onLowConfidence?: LowConfidenceHandler,
): SealedPayload {
  const isLocked = (type: EntityType) => isFloorType(type) || viewSettings.extraNonRehydratable.has(type);
  const usable: Mention[] = [];
  for (const f of findings) {
    if (f.end > f.start && f.start >= 0 && f.end <= text.length)
      usable.push(new Mention(f.start, f.end, f.type, f.source, f.confidence, text.slice(f.start, f.end)));
  }
  usable.sort(allocationOrder);

  const newMappings: PlaceholderMapping[] = [];
  // Tightenings of mappings already in the store wait for the fail-closed check,
  // so a refused text leaves the store exactly as it was.
  const storeTightenings = new Map<string, PlaceholderMapping>();
  const counters = new Map<string, number>();
  const recorded: Placed[] = [];
  // Where each new mapping sits, by type and original and by given name: a long text repeats
  // its values, and each mention finds its mapping without a scan.
  const slots = new Map<EntityType, Map<string, ValueSlot>>();
  const newByGiven = new Map<string, number[]>();
  const addNew = (slot: ValueSlot, mapping: PlaceholderMapping) => {
    slot.newIndex = newMappings.length;
    const given = mapping.type === 'PERSON_NAME' ? givenNameOf(mapping.original)?.toLowerCase() : undefined;
    if (given !== undefined) {
      const sharing = newByGiven.get(given);
      if (sharing) sharing.push(newMappings.length);
      else newByGiven.set(given, [newMappings.length]);
    }
    newMappings.push(mapping);
  };

  for (const finding of usable) {
    const { original, type } = finding;
    let ofType = slots.get(type);
    if (!ofType) {
      ofType = new Map();
      slots.set(type, ofType);
    }
    let slot = ofType.get(original);
    if (!slot) {
      slot = { stored: vault.getByOriginal(original, type), newIndex: -1 };
      ofType.set(original, slot);
    }
    let existing = slot.stored;
    if (existing) existing = storeTightenings.get(existing.placeholder) ?? existing;
    let existingIsNew = false;
    if (!existing && slot.newIndex >= 0) {
      existing = newMappings[slot.newIndex];
      existingIsNew = true;
    }
    if (!existing && type === 'PERSON_NAME' && !finding.spaced) {
      const word = original.toLowerCase();
      const sharing = (newByGiven.get(word) ?? []).map((i) => newMappings[i]);
      if (sharing.length > 0 && sharing.every((m) => m.placeholder === sharing[0].placeholder)) {
        existing = sharing[0];
        existingIsNew = true;
      }
    }

    let placeholder: string;
    if (existing) {
      placeholder = existing.placeholder;
      if (isLocked(type) && existing.rehydratable) {
        const tightened = makeMapping({
          placeholder,
          original: existing.original,
          type,
          rehydratable: false,
          confidence: Math.max(existing.confidence, finding.confidence),
        });
        if (existingIsNew) newMappings[newMappings.indexOf(existing)] = tightened;
        else storeTightenings.set(placeholder, tightened);
      }
    } else {
      const prefix = placeholderPrefix[type];
      const next = (counters.get(prefix) ?? vault.nextIndex(type) - 1) + 1;
      counters.set(prefix, next);
      placeholder = wirePlaceholder(prefix, next);
      addNew(
        slot,
        makeMapping({ placeholder, original, type, rehydratable: !isLocked(type), confidence: finding.confidence }),
      );
    }
    recorded.push({ start: finding.start, end: finding.end, type, source: finding.source, placeholder });
  }

  const scrubbed = replaceSpans(text, recorded);
  const confidence = newMappings.reduce((low, m) => Math.min(low, m.confidence), 1);

  if (failClosed && confidence < minConfidence) {
    const event: ScrubEvent = {
      placeholderCount: newMappings.length,
      lowConfidenceTypes: newMappings.filter((m) => m.confidence < minConfidence).map((m) => m.type),
      inputLength: text.length,
      queuedAt: new Date().toISOString(),
    };
    onLowConfidence?.(event);
    throw new FailClosedError(event);
  }

  for (const tightened of storeTightenings.values()) vault.put(tightened);
  for (const mapping of newMappings) if (!vault.getByPlaceholder(mapping.placeholder)) vault.put(mapping);

  return sealPayload(scrubbed, newMappings, confidence, text, countPlaceholders(recorded));
}

// Walks the spans from the start; a span that overlaps one already replaced gives up only
// the overlapping part, and one lying wholly inside it is dropped, so every character of
// every span is replaced and none survives between two placeholders.
function replaceSpans(text: string, recorded: readonly Placed[]): string {
  const byStart = [...recorded].sort((a, b) => a.start - b.start || b.end - a.end);
  let out = '';
  let cursor = 0;
  for (const f of byStart) {
    if (f.end <= cursor) continue;
    out += text.slice(cursor, Math.max(cursor, f.start)) + f.placeholder;
    cursor = f.end;
  }
  return out + text.slice(cursor);
}

function countPlaceholders(recorded: readonly Placed[]): ScrubCounts {
  const typeOf = new Map<string, EntityType>();
  const custom = new Set<string>();
  for (const f of recorded) {
    const ph = f.placeholder;
    if (!typeOf.has(ph)) typeOf.set(ph, f.type);
    if (f.source === 'custom') custom.add(ph);
  }
  const byType: Partial<Record<EntityType, number>> = {};
  let floor = 0;
  for (const type of typeOf.values()) {
    byType[type] = (byType[type] ?? 0) + 1;
    if (isFloorType(type)) floor += 1;
  }
  return { byType, floor, custom: custom.size };
}

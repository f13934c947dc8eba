// Review before sending: the rows a review shows, whether a review is needed, and how the
// user's choices become the next scrub's options and mappings in the live store.
import { normalizeCustomTerms } from './protected_terms';
import { type EntityType, type Finding, type PlaceholderMapping, isFloorType } from './types';
import { PlaceholderVault } from './vault';

export type ReviewChoice = 'protect' | 'ignore' | 'always';

export interface ReviewFinding {
  original: string;
  type: EntityType;
  defaultProtect: boolean;
  token: string;
  source: 'custom' | 'automatic';
  locked: boolean;
  confidence: number;
}

export interface ReviewProposal {
  original: string;
  type: EntityType;
  defaultProtect: true;
}

export type ConfidenceClass = 'high' | 'medium' | 'low';

export function confidenceClass(confidence: number): ConfidenceClass {
  if (confidence >= 0.9) return 'high';
  if (confidence >= 0.75) return 'medium';
  return 'low';
}

const lowerKey = (s: string) => s.toLowerCase();

export function previewVault(live: PlaceholderVault): PlaceholderVault {
  const copy = new PlaceholderVault(`${live.conversationId}:review`);
  for (const m of live.all()) copy.put(m);
  return copy;
}

// The rows in the order of the collected findings (end of the text first), one per lower-cased
// original; a later finding of the same original takes over the row but keeps its place.
export function reviewRows(findings: readonly Finding[], preview: PlaceholderVault): ReviewFinding[] {
  const rows: ReviewFinding[] = [];
  const at = new Map<string, number>();
  for (const f of findings) {
    const mapping = preview.getByOriginal(f.original, f.type);
    const row: ReviewFinding = {
      original: f.original,
      type: f.type,
      defaultProtect: f.type !== 'DATE',
      token: mapping?.placeholder ?? '[TOKEN]',
      source: f.source === 'custom' ? 'custom' : 'automatic',
      locked: isFloorType(f.type),
      confidence: f.confidence,
    };
    const key = lowerKey(f.original);
    const index = at.get(key);
    if (index === undefined) {
      at.set(key, rows.length);
      rows.push(row);
    } else rows[index] = row;
  }
  return rows;
}

export function needsReview(rows: readonly ReviewFinding[]): boolean {
  return rows.length > 0 && rows.some((r) => r.source === 'automatic' || r.locked || isFloorType(r.type));
}

export function resolveReviewChoices(input: {
  findings: readonly ReviewFinding[];
  choices: ReadonlyMap<string, ReviewChoice>;
  automaticEnabled: boolean;
}): { accepted: Set<string>; ignored: Set<string>; always: string[] } {
  const accepted = new Set<string>();
  const ignored = new Set<string>();
  const always: string[] = [];
  for (const row of input.findings) {
    // A protected term and a floor value are masked whatever the choice and the switch say.
    if (row.source === 'custom' || row.locked) {
      accepted.add(row.original);
      continue;
    }
    if (!input.automaticEnabled) {
      ignored.add(row.original);
      continue;
    }
    const choice = input.choices.get(row.original) ?? (row.defaultProtect ? 'protect' : 'ignore');
    if (choice === 'protect' || choice === 'always') accepted.add(row.original);
    else ignored.add(row.original);
    if (choice === 'always') always.push(row.original);
  }
  return { accepted, ignored, always };
}

export function applyReviewToVault(input: {
  live: PlaceholderVault;
  previewMappings: readonly PlaceholderMapping[];
  findings: readonly ReviewFinding[];
  accepted: ReadonlySet<string>;
  automaticEnabled: boolean;
}): void {
  const kept = new Set(input.findings.filter((r) => r.source === 'custom' || r.locked).map((r) => r.original));
  for (const m of input.previewMappings) {
    if (!input.accepted.has(m.original)) continue;
    if (!input.automaticEnabled && !kept.has(m.original)) continue;
    if (input.live.getByPlaceholder(m.placeholder)) continue;
    input.live.put(m);
  }
}

export type AddTermResult = 'added' | 'duplicate' | 'not_found';

const nfkcKey = (s: string) => s.normalize('NFKC').trim().toLowerCase();

// Whether a phrase may be added to a review: refused by normalising, already a row, or (when it
// is to be saved) already a protected term.
export function termAdmission(
  phrase: string,
  rows: readonly ReviewFinding[],
  terms: readonly string[],
  persist: boolean,
): { term: string } | AddTermResult {
  const normalized = normalizeCustomTerms([phrase]);
  if (normalized.length === 0) return 'not_found';
  const key = nfkcKey(normalized[0].term);
  if (rows.some((r) => nfkcKey(r.original) === key)) return 'duplicate';
  if (persist && terms.some((t) => nfkcKey(t) === key)) return 'duplicate';
  return { term: normalized[0].term };
}

// The list without the given terms, compared as a review compares them.
export function termsWithout(terms: readonly string[], removed: readonly string[]): string[] {
  const gone = new Set(removed.map(nfkcKey));
  return terms.filter((term) => !gone.has(nfkcKey(term)));
}

// needsReview over collected findings, before any preview exists.
export function findingsNeedReview(findings: readonly Finding[]): boolean {
  return needsReview(reviewRows(findings, new PlaceholderVault('review-check')));
}

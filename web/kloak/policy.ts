// Merging by priority, proof, and the acceptance policy that decides what is masked.
import { ibanValid, luhnValid } from './checksums';
import { SpanSet } from './span_set';
import { type Finding, type Proof, isFloorType } from './types';
import { hasAsciiDigit } from '../lib/code_points';

export function sortFromEnd(findings: Finding[]): Finding[] {
  return findings.sort((a, b) => b.start - a.start || b.end - a.end);
}

// Primary findings keep their order of priority; among secondaries the longer span wins
// (equal length: the earlier start). A secondary that overlaps a kept primary is never taken, so
// `admit`, a test of each finding on its own, is asked only about the others, and only those are
// sorted: the sort keeps equal ones in their order, so the rest fall in the order they had.
export function mergeFindings(
  primary: readonly Finding[],
  secondary: readonly Finding[] = [],
  admit?: (free: Finding[]) => readonly Finding[],
): Finding[] {
  const taken = new SpanSet();
  let kept: Finding[] = [];
  const take = (f: Finding) => {
    if (f.end > f.start && taken.takeIfFree(f.start, f.end)) kept.push(f);
  };
  const fromEnd = startsDescend(primary);
  if (fromEnd) {
    kept = keptFromEnd(primary);
    // Added from the start, each span goes on the end of the set.
    if (secondary.length > 0) for (let k = kept.length - 1; k >= 0; k--) taken.add(kept[k].start, kept[k].end);
  } else for (const f of primary) take(f);
  // Most secondaries stand where a primary does: only the others are sorted.
  const free = secondary.filter((f) => f.end > f.start && taken.isFree(f.start, f.end));
  const bySize = (admit ? [...admit(free)] : free).sort(
    (a, b) => b.end - b.start - (a.end - a.start) || a.start - b.start,
  );
  const primaryCount = kept.length;
  for (const f of bySize) take(f);
  // Kept spans are disjoint, so their order from the end is one: primaries read from the end
  // already stand in it.
  return fromEnd && kept.length === primaryCount ? kept : sortFromEnd(kept);
}

function startsDescend(findings: readonly Finding[]): boolean {
  for (let k = 1; k < findings.length; k++) if (findings[k].start > findings[k - 1].start) return false;
  return true;
}

// A merged list comes sorted from the end: every span taken so far starts at or after the next
// one, so the next is free when it ends before the last one taken starts.
function keptFromEnd(findings: readonly Finding[]): Finding[] {
  const kept: Finding[] = [];
  let firstStart = Infinity;
  for (const f of findings) {
    if (f.end > f.start && f.end <= firstStart) {
      kept.push(f);
      firstStart = f.start;
    }
  }
  return kept;
}

const cueProvenTypes = new Set([
  'CARD_NUMBER',
  'IBAN',
  'EMAIL',
  'SSN',
  'PHONE',
  'PASSPORT_NUMBER',
  'BANK_ACCOUNT',
  'DOB',
]);

export function proofOf(finding: Finding): Proof {
  if (finding.proof) return finding.proof;
  const { source, type } = finding;
  if (source === 'custom' || source === 'vault' || source === 'self') return 'proven';
  if (source === 'cue') return cueProvenTypes.has(type) ? 'proven' : 'proposed';
  if (source === 'contextual') return 'proposed';
  if (type === 'CARD_NUMBER' || type === 'IBAN' || type === 'EMAIL' || type === 'SSN') return 'proven';
  if (type === 'PHONE' && finding.original.includes('+')) return 'proven';
  return 'proposed';
}

const courtOpinion =
  /united states court of appeals|united states bankruptcy court|bankruptcy court|circuit judges?|memorandum opinion|memorandum of decision|in re:|plaintiff-appellant|defendant-appellee|on appeal from|adversary proceeding/i;
const scholarlyPaper =
  /doi:\s*10\.|doi\.org\/|medrxiv|biorxiv|arxiv\.org|pubmed|\bpmid\b|\bissn\b|et al\.|creative commons|preprint|copyright ©/i;
const filingMarkers: readonly RegExp[] = [
  /securities and exchange commission/i,
  /commission file (?:no\.|number)/i,
  /\bform (?:10-Q|10-K|8-K|20-F|6-K|40-F|S-1|S-3|11-K)\b/i,
  /securities exchange act of 1934/i,
  /\bCIK\b\D{0,3}\d{5,10}\b/i,
];

export function isPublicLiterature(text: string): boolean {
  if (courtOpinion.test(text) || scholarlyPaper.test(text)) return true;
  // Two markers make a filing: the rest are not read once two are found, or once too few are left.
  let found = 0;
  for (let k = 0; k < filingMarkers.length && found < 2 && found + filingMarkers.length - k >= 2; k++) {
    if (filingMarkers[k].test(text)) found++;
  }
  return found >= 2;
}

const paperWords = new Set(
  'patient patients survival methods results abstract introduction discussion conclusion conclusions references figure table appendix author authors editor pubmed medrxiv biorxiv preprint copyright license'.split(
    ' ',
  ),
);

export function isReviewable(finding: Finding, publicLit: boolean): boolean {
  if (proofOf(finding) === 'proven') return false;
  if (finding.original.trim() === '') return false;
  const { type, source } = finding;
  if (type === 'DATE' || type === 'BANK_ACCOUNT' || type === 'PASSPORT_NUMBER' || type === 'DOC_REF') return false;
  if (publicLit && (type === 'PERSON_NAME' || type === 'ORGANIZATION' || type === 'LOCATION')) return false;
  if (type === 'PERSON_NAME' && source !== 'cue' && source !== 'contextual' && source !== 'self') {
    const words = finding.original.toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) return false;
    if (words.every((w) => paperWords.has(w.replace(/[^\p{L}]/gu, '')))) return false;
    if (words.length <= 3 && words.every((w) => w.length <= 4)) return false;
  }
  return true;
}

export interface AcceptancePolicy {
  acceptProposals?: 'all' | 'none' | readonly string[];
  ignoreOriginals?: readonly string[];
  publicLit?: boolean;
}

const noOriginals: readonly string[] = [];

export function acceptFinding(finding: Finding, policy: AcceptancePolicy = {}): boolean {
  if (finding.type === 'DATE' && finding.source !== 'custom') return false;
  if (isFloorType(finding.type)) return true;
  // Most policies name no originals: the finding's lower case is made only for one that does.
  const ignored = policy.ignoreOriginals ?? noOriginals;
  const lower = ignored.length > 0 ? finding.original.toLowerCase() : undefined;
  if (lower !== undefined && ignored.some((o) => o.toLowerCase() === lower)) return false;
  if (proofOf(finding) === 'proven') return true;
  const proposals = policy.acceptProposals ?? 'all';
  if (proposals === 'all') return true;
  const publicLit = policy.publicLit ?? false;
  const nameLike = (finding.type === 'PERSON_NAME' || finding.type === 'ORGANIZATION') && !publicLit;
  if (proposals === 'none') return nameLike && !isReviewable(finding, publicLit);
  const lowered = lower ?? finding.original.toLowerCase();
  if (proposals.some((o) => o.toLowerCase() === lowered)) return true;
  return nameLike;
}

// A number that passes a check digit is masked as what it is, whoever found it.
export function reclassifyChecksummed(findings: readonly Finding[]): Finding[] {
  return findings.map((f) => {
    // A card number has fifteen digits at least, an IBAN fourteen characters with two digits:
    // most names are turned away without an expression.
    if (isFloorType(f.type) || f.original.length < 14 || !hasAsciiDigit(f.original)) return f;
    if (/^[\d \t.-]+$/.test(f.original)) {
      const bare = f.original.replace(/[ \t.-]/g, '');
      if (/^\d{15,19}$/.test(bare) && luhnValid(bare)) return { ...f, type: 'CARD_NUMBER' };
    }
    if (!/^[A-Za-z0-9\s]+$/.test(f.original)) return f;
    const compact = f.original.replace(/\s/g, '');
    if (/^[A-Za-z]{2}\d{2}[A-Za-z0-9]{10,30}$/.test(compact) && ibanValid(compact)) return { ...f, type: 'IBAN' };
    return f;
  });
}

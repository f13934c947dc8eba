// Card, bank and ID numbers in a Direct import's texts: found by the pattern rules (and, where
// the text looks like it holds such a number, by the label cues) and replaced by a line saying
// what was removed. Pure.
import {
  defaultPatterns,
  labelCues,
  patternWindows,
  runPatterns,
  type EntityType,
  type Finding,
  type PatternRule,
} from '../kloak/index';

const patternTypes = new Set<EntityType>(['CARD_NUMBER', 'BANK_ACCOUNT', 'IBAN', 'PASSPORT_NUMBER', 'SSN']);
const cueTypes = new Set<EntityType>([...patternTypes, 'DOC_REF']);
const counted = (f: Pick<Finding, 'type' | 'proof'>) => patternTypes.has(f.type) && f.proof !== 'proposed';

// Within one window a rule's matches depend only on the rules before it, so the table up to its
// last counted rule finds exactly what the whole table finds of those types.
const countedRules: readonly PatternRule[] = defaultPatterns.slice(0, defaultPatterns.findLastIndex(counted) + 1);

// Across windows, a later rule's match in one window can still block a counted match in the
// next; both then meet where the windows overlap (a window's expressions see as far past its end
// as the next one starts before it). Such texts run the whole table.
function meetsOverlap(length: number, found: readonly Finding[]): boolean {
  const windows = patternWindows(length);
  for (let i = 1; i < windows.length; i += 1) {
    const from = windows[i][0];
    const to = 2 * windows[i - 1][1] - from;
    if (found.some((f) => f.start < to && f.end > from)) return true;
  }
  return false;
}

function patternFindings(text: string): Finding[] {
  const found = runPatterns(text, countedRules);
  return meetsOverlap(text.length, found) ? runPatterns(text) : found;
}

const replacement: Partial<Record<EntityType, string>> = {
  CARD_NUMBER: '[card number removed]',
  BANK_ACCOUNT: '[bank account number removed]',
  IBAN: '[IBAN removed]',
  PASSPORT_NUMBER: '[passport number removed]',
};
const ID_REMOVED = '[ID number removed]';

const longDigits = /\d(?:[ ./-]?\d){5}/;
const fiscalCode = /codice fiscale|\b[A-Z]{6}\d{2}[A-EHLMPR-T]\d{2}[A-Z]\d{3}[A-Z]\b/i;

function findings(text: string): Finding[] {
  if (!/\d/.test(text)) return [];
  const found = patternFindings(text).filter(counted);
  if (longDigits.test(text) || fiscalCode.test(text))
    found.push(...labelCues(text).filter((f) => cueTypes.has(f.type)));
  // Overlaps keep the earlier finding, then the longer one.
  found.sort((a, b) => a.start - b.start || b.end - b.start - (a.end - a.start));
  const kept: Finding[] = [];
  for (const f of found) if (!kept.length || f.start >= kept[kept.length - 1].end) kept.push(f);
  return kept;
}

/** How many card, bank and ID numbers the text holds. */
export function countHardIds(text: string): number {
  return findings(text).length;
}

/** The text with each card, bank and ID number replaced, and how many there were. */
export function removeHardIds(text: string): { text: string; removed: number } {
  const kept = findings(text);
  if (!kept.length) return { text, removed: 0 };
  let out = '';
  let at = 0;
  for (const f of kept) {
    out += text.slice(at, f.start) + (replacement[f.type] ?? ID_REMOVED);
    at = f.end;
  }
  return { text: out + text.slice(at), removed: kept.length };
}

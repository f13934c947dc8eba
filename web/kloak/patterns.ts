// The pattern table's runner: long texts are read in overlapping windows, and within one window
// an earlier row's match blocks every later overlapping match.
import { routeLanguage } from './language';
import type { PatternRule } from './pattern_rule';
import { defaultPatterns } from './pattern_table';
import { SpanSet } from './span_set';
import { type Finding, containsPlaceholder } from './types';

function candidateOf(rule: PatternRule, m: RegExpExecArray): { text: string; offset: number } | undefined {
  const groups =
    rule.captureGroup === undefined
      ? []
      : typeof rule.captureGroup === 'number'
        ? [rule.captureGroup]
        : rule.captureGroup;
  let raw = m[0];
  let offset = m.index;
  for (const g of groups) {
    if (m[g] !== undefined && m[g] !== '') {
      raw = m[g];
      offset = m.index + Math.max(0, m[0].indexOf(m[g]));
      break;
    }
  }
  const trimmed = (rule.trim ? rule.trim(raw) : raw).trim();
  if (trimmed === '') return undefined;
  const at = raw.indexOf(trimmed);
  return { text: trimmed, offset: offset + (at < 0 ? 0 : at) };
}

// Scans text[from, to) and reports findings that start before `limit`. Expressions see up
// to `lookahead` characters past `to`, so a value that straddles the cut is matched whole.
function scanWindow(
  text: string,
  from: number,
  to: number,
  limit: number,
  lookahead: number,
  table: readonly PatternRule[],
): Finding[] {
  const sliceStart = Math.max(0, from - 32);
  const sliceEnd = Math.min(text.length, to + lookahead);
  const view = text.slice(sliceStart, sliceEnd);
  let untitledOn = true;
  // Only the untitled-name rule reads the route; a table without it skips the routing.
  if (table.some((rule) => rule.untitledTitleCase)) {
    try {
      untitledOn = routeLanguage(text.slice(from, to)).untitledTitleCasePerson;
    } catch {
      untitledOn = true;
    }
  }
  const kept: Finding[] = [];
  const taken = new SpanSet();
  for (const rule of table) {
    if (rule.untitledTitleCase && !untitledOn) continue;
    const re = rule.regex;
    re.lastIndex = from - sliceStart;
    let m: RegExpExecArray | null;
    while ((m = re.exec(view)) !== null) {
      const matchStart = m.index + sliceStart;
      if (matchStart >= limit) break;
      const resumeAfterRefusal = () => {
        const ws = m![0].search(/\s/);
        re.lastIndex = m!.index + (ws < 0 ? 1 : ws + 1);
      };
      if (m[0] === '') {
        re.lastIndex = m.index + 1;
        continue;
      }
      const cand = candidateOf(rule, m);
      if (!cand) {
        resumeAfterRefusal();
        continue;
      }
      let candidate = cand.text;
      const start = cand.offset + sliceStart;
      if ((candidate.startsWith('[') && candidate.endsWith(']')) || containsPlaceholder(candidate)) {
        resumeAfterRefusal();
        continue;
      }
      if (rule.accept && !rule.accept(candidate)) {
        const narrowed = rule.narrow?.(candidate);
        if (narrowed === undefined || !rule.accept(narrowed)) {
          resumeAfterRefusal();
          continue;
        }
        candidate = narrowed;
      }
      const end = start + candidate.length;
      if (rule.acceptAt && !rule.acceptAt(text, start, end)) {
        resumeAfterRefusal();
        continue;
      }
      if (taken.isFree(start, end)) {
        taken.add(start, end);
        kept.push({
          start,
          end,
          type: rule.type,
          confidence: rule.baseConfidence,
          original: candidate,
          source: 'regex',
          ...(rule.proof ? { proof: rule.proof } : {}),
        });
      }
    }
  }
  return kept;
}

export const singleWindowLimit = 10_000;
export const windowSize = 5_000;
export const windowOverlap = 250;

export function patternWindows(length: number): Array<[number, number]> {
  if (length <= singleWindowLimit) return [[0, length]];
  const windows: Array<[number, number]> = [];
  let start = 0;
  for (;;) {
    const end = Math.min(length, start + windowSize);
    windows.push([start, end]);
    if (end >= length) return windows;
    start = end - windowOverlap;
  }
}

export function runPatterns(text: string, table: readonly PatternRule[] = defaultPatterns): Finding[] {
  const windows = patternWindows(text.length);
  const kept: Finding[] = [];
  const taken = new SpanSet();
  windows.forEach(([from, to], i) => {
    const last = i === windows.length - 1;
    // A finding that starts at or after this window's end belongs to the next window.
    const found = scanWindow(text, from, to, to, last ? 0 : windowOverlap, table);
    for (const f of found) {
      if (!taken.isFree(f.start, f.end)) continue;
      taken.add(f.start, f.end);
      kept.push(f);
    }
  });
  return kept.sort((a, b) => b.start - a.start || b.end - a.end);
}

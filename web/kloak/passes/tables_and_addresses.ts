// Table cells, address blocks, and dates of birth and social security numbers in phrases.
import { found } from './cue_finding';
import { type RunStarts, cueMatches, cueMayMatch } from './cue_runs';
import { dateValue, dobPhrases, isMySsn, labelRows, ssnIsMinePhrase } from './cue_tables';
import { valueAt } from './label_rows';
import type { Finding } from '../types';

export function tableCells(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  const starts: number[] = [];
  let offset = 0;
  for (const l of lines) {
    starts.push(offset);
    offset += l.length + 1;
  }
  for (let i = 0; i + 1 < lines.length; i++) {
    if (!/^\s*\|.*\|\s*$/.test(lines[i]) || !/^\s*\|[\s:|-]+\|\s*$/.test(lines[i + 1])) continue;
    const headers = lines[i]
      .split('|')
      .slice(1, -1)
      .map((h) => h.trim());
    const rowsFor = headers.map((h) =>
      labelRows.find((r) => r.type && new RegExp(`^(?:${r.label.source})$`, 'iu').test(h)),
    );
    for (let r = i + 2; r < lines.length && /^\s*\|/.test(lines[r]); r++) {
      const bars = [...lines[r].matchAll(/\|/g)].map((b) => b.index!);
      for (let c = 0; c + 1 < bars.length; c++) {
        const row = rowsFor[c];
        if (!row) continue;
        const cellStart = starts[r] + bars[c] + 1;
        const raw = lines[r].slice(bars[c] + 1, bars[c + 1]);
        const lead = raw.length - raw.trimStart().length;
        row.value.lastIndex = cellStart + lead;
        const v = row.value.exec(text);
        if (v && v.index + v[0].length <= starts[r] + bars[c + 1])
          out.push(
            found(text, v.index, v.index + v[0].trimEnd().length, row.type!, row.confidence, row.proof ?? 'proven'),
          );
      }
    }
  }
  return out;
}

const postcodeLine =
  /^[ \t]*(?:\d{4}[ \t]?[A-Z]{2}|\d{5}|\d{4}|\d{2}-\d{3}|\d{3}[ \t]\d{2}|[A-Z]{1,2}\d[A-Z\d]?[ \t]?\d[A-Z]{2})[ \t]+\p{Lu}[\p{L}-]+/u;
const streetLine =
  /^[ \t]*(?:\d+[a-zA-Z]?[ \t]+(?:[\p{L}.'-]+[ \t]*){1,5}|\p{Lu}[\p{L}.'-]+(?:[ \t]+[\p{L}.'-]+){0,4}[ \t]+\d+[a-zA-Z]?(?:[ \t]*[-/][ \t]*\d+)?)[ \t]*,?[ \t]*$/u;

export function addressBlocks(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  let offset = 0;
  for (let i = 0; i + 1 < lines.length; i++) {
    const line = lines[i];
    const start = offset;
    offset += line.length + 1;
    // The postcode, tried at the next line's start only, turns nearly every line away first.
    if (!postcodeLine.test(lines[i + 1]) || !/\d/.test(line) || !streetLine.test(line)) continue;
    const lead = line.length - line.trimStart().length;
    const next = lines[i + 1].replace(/[ \t,]+$/, '');
    const end = offset + next.length;
    out.push(found(text, start + lead, end, 'ADDRESS', 0.88));
  }
  return out;
}

export function dobAndSsnPhrases(text: string, runs: RunStarts | undefined): Finding[] {
  const out: Finding[] = [];
  for (const m of cueMatches(text, dobPhrases, runs)) {
    const span = valueAt(text, m.index! + m[0].length, dateValue);
    if (span) out.push(found(text, span[0], span[1], 'DOB', 0.93));
  }
  if (cueMayMatch(ssnIsMinePhrase, runs))
    for (const m of text.matchAll(isMySsn)) out.push(found(text, m.index!, m.index! + m[1].length, 'SSN', 0.93));
  return out;
}

// The label rows' pass: a value of the row's shape after its label.
import { found, overlapsAny } from './cue_finding';
import { type RunStarts, cueMatches } from './cue_runs';
import { labelRows, ssnShape } from './cue_tables';
import { type Finding, containsPlaceholder } from '../types';

const linking = /(?:is|was|ist|est|es|är|er|è|é|it's|it is|c'est|#)[ \t]+/iy;
export const skipChars = /[ \t:=#\-–]*/y;

export function valueAt(text: string, at: number, value: RegExp): [number, number] | undefined {
  const tryAt = (pos: number) => {
    value.lastIndex = pos;
    const m = value.exec(text);
    return m ? ([pos, pos + m[0].length] as [number, number]) : undefined;
  };
  skipChars.lastIndex = at;
  const start = at + (skipChars.exec(text)?.[0].length ?? 0);
  const direct = tryAt(start);
  if (direct) return direct;
  linking.lastIndex = start;
  const link = linking.exec(text);
  return link ? tryAt(start + link[0].length) : undefined;
}

const itinNear = /(?<!\d)9\d{2}[-. ]\d{2}[-. ]\d{4}(?!\d)/;
const ssnNear = /(?<!\d)\d{3}[-. /|]\d{2}[-. /|]\d{4}(?!\d)/;
const spacedSsnLine = /(?:^|\n)[ \t]*(\d(?: \d){8})[ \t]*(?:\n|$)/;

function nearSsn(text: string, labelStart: number, labelEnd: number, itin: boolean): [number, number] | undefined {
  let window = text.slice(labelEnd, labelEnd + 180);
  const blank = window.search(/\n[ \t]*\n/);
  if (blank >= 0) window = window.slice(0, blank);
  // The first five lines of what is left.
  for (let lineBreak = -1, n = 0; n < 5; n++) {
    lineBreak = window.indexOf('\n', lineBreak + 1);
    if (lineBreak < 0) break;
    if (n === 4) window = window.slice(0, lineBreak);
  }
  const m = (itin ? itinNear : ssnNear).exec(window) ?? spacedSsnLine.exec(window);
  if (m) {
    const inner = m[1] ?? m[0];
    const s = labelEnd + m.index + m[0].indexOf(inner);
    return [s, s + inner.length];
  }
  const lineStart = text.lastIndexOf('\n', text.lastIndexOf('\n', labelStart - 1) - 1) + 1;
  const lineEnd = text.indexOf('\n', labelEnd);
  const region = text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd);
  const all = [...region.matchAll(ssnShape)];
  const last = all[all.length - 1];
  return last ? [lineStart + last.index!, lineStart + last.index! + last[0].length] : undefined;
}

export const yearRangeOrDate =
  /^(?:(?:19|20)\d{2}\s*[-–]\s*(?:19|20)?\d{2}|\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{2}-\d{2})$/;

export function labelRowFindings(text: string, runs: RunStarts | undefined, out: Finding[]): void {
  for (const row of labelRows) {
    for (const m of cueMatches(text, row.label, runs)) {
      const labelEnd = m.index! + m[0].length;
      let span = valueAt(text, labelEnd, row.value);
      if (!span && row.near) span = nearSsn(text, m.index!, labelEnd, row.near === 'itin');
      if (!span) continue;
      let [s, e] = span;
      if (row.type === 'PHONE') {
        const digitsAt = text.slice(s, e).search(/[+\d(]/);
        s += digitsAt;
        if (yearRangeOrDate.test(text.slice(s, e).trim())) continue;
      }
      while (e > s && /\s/.test(text[e - 1])) e--;
      if (containsPlaceholder(text.slice(s, e)) || overlapsAny(out, s, e)) continue;
      if (row.type === undefined) {
        out.push({ ...found(text, s, e, 'DOC_REF', 0), source: 'cue', confidence: -1 });
        continue;
      }
      out.push(found(text, s, e, row.type, row.confidence, row.proof ?? 'proven'));
    }
  }
}

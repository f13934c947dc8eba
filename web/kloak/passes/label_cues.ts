// The label-cue pass: values recognisable only by the words in front of them (label rows,
// identifier rows, spelled digits, tables, organisation cues), the first found kept where they meet.
import { brokenIbans, spelledDigits } from './broken_ibans';
import { overlapsAny } from './cue_finding';
import { letterRuns } from './cue_runs';
import { identifierFindings } from './identifier_rows';
import { labelRowFindings } from './label_rows';
import { organizationCues } from './organization_cues';
import { employerNumbers, structuredIdentifiers } from './structured_identifiers';
import { addressBlocks, dobAndSsnPhrases, tableCells } from './tables_and_addresses';
import { splitWords } from '../cue_text';
import type { Finding } from '../types';
import type { CollectContext } from '../collect_context';

export function labelCues(text: string, collect?: CollectContext): Finding[] {
  const out: Finding[] = [];
  const words = splitWords(text, collect);
  const runs = letterRuns(text, words, collect);
  labelRowFindings(text, runs, out);
  const primary = [
    ...employerNumbers(text),
    ...brokenIbans(text),
    ...spelledDigits(text, runs),
    ...tableCells(text),
    ...addressBlocks(text),
  ];
  for (const f of primary) if (!overlapsAny(out, f.start, f.end)) out.push(f);
  identifierFindings(text, runs, out);
  for (const f of [
    ...dobAndSsnPhrases(text, runs),
    ...structuredIdentifiers(text),
    ...organizationCues(text, words, runs),
  ]) {
    if (/^\d+$/.test(f.original) && f.type === 'DOC_REF' && f.confidence === 0.9) continue;
    if (!overlapsAny(out, f.start, f.end)) out.push(f);
  }
  // Form codes were held only so that no other row read them.
  return out.filter((f) => f.confidence >= 0).sort((a, b) => a.start - b.start);
}

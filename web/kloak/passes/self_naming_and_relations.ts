// A name given in answer to a request for it, and names after relation words.
import { finding } from './name_finding';
import { isPublicEntity } from './public_entities';
import { finance } from './salutations_and_fields';
import { repeatCaseless } from './self_introductions';
import { nameWordPattern, nonOverlapping, splitWords } from '../cue_text';
import * as cue from '../cue_words';
import { isGivenName } from '../dictionaries';
import type { Finding } from '../types';
import type { CollectContext } from '../collect_context';

const stopAnswerWords = new Set(['yes', 'yeah', 'ok', 'okay', 'thanks', 'thank', 'sure', 'and', 'but', 'so', 'please']);
const askedForName = /my name|your name|share it|sharing it|share your name|sharing your name|mind sharing/i;

function readNameRun(text: string, at: number, max: number): [number, number] | undefined {
  const re = new RegExp(
    `^(?:${nameWordPattern})(?:[ \\t]+(?:(?:van|von|der|den|de|del|della|da|dos|das|du|le|la|di|bin|al|ten|ter|zu)[ \\t]+)?(?:${nameWordPattern})){0,${max - 1}}`,
    'u',
  );
  const m = re.exec(text.slice(at));
  if (!m) return undefined;
  const parts = m[0].split(/([ \t]+)/);
  let len = 0;
  for (let k = 0; k < parts.length; k += 2) {
    if (stopAnswerWords.has(parts[k].toLowerCase())) break;
    len += (k > 0 ? parts[k - 1].length : 0) + parts[k].length;
  }
  return len > 0 ? [at, at + len] : undefined;
}

export function selfNamingAnswer(text: string, priorText: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(/(?:^|[^\p{L}])(?:my name is|my name's|i'm|i’m|i am)[ \t]+/giu)) {
    const span = readNameRun(text, m.index! + m[0].length, 4);
    if (!span) continue;
    const surface = text.slice(span[0], span[1]);
    const first = surface.split(/\s+/)[0];
    if (!/^\p{Lu}/u.test(first) && !isGivenName(first)) continue;
    if (cue.functionWords.has(first.toLowerCase())) continue;
    out.push(finding(text, span[0], span[1], 0.93, 'self'));
  }
  if (out.length === 0 && askedForName.test(priorText)) {
    const trimmed = text.trim();
    const lead = text.indexOf(trimmed);
    const whole = readNameRun(trimmed.replace(/[.!]$/, ''), 0, 4);
    if (whole && whole[1] === trimmed.replace(/[.!]$/, '').length && !stopAnswerWords.has(trimmed.toLowerCase()))
      out.push(finding(text, lead, lead + whole[1], 0.93, 'self'));
  }
  return repeatCaseless(text, nonOverlapping(out), 0.02);
}

export function relationNames(text: string, collect?: CollectContext): Finding[] {
  const out: Finding[] = [];
  const words = splitWords(text, collect);
  for (let i = 0; i + 2 < words.length; i++) {
    if (!cue.possessives.has(words[i].key) || !cue.relationWords.has(words[i + 1].key)) continue;
    const at = words[i + 2];
    if (!/^[ \t,]+$/.test(text.slice(words[i + 1].end, at.start))) continue;
    if (cue.relationWords.has(at.key) || cue.yesNoWords.has(at.key) || cue.functionWords.has(at.key)) continue;
    if (!at.capitalised && !isGivenName(at.text)) continue;
    const span = readNameRun(text, at.start, 3);
    const end = span ? span[1] : at.end;
    const surface = text.slice(at.start, end);
    if (isPublicEntity(surface) || finance(surface) || cue.calendarWords.has(at.key)) continue;
    out.push(finding(text, at.start, end, 0.86));
  }
  return nonOverlapping(out);
}

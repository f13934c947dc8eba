// Mentions of the names the placeholder store already holds, whole or with an inflection.
import { finding } from './name_finding';
import { nonOverlapping, splitWords } from '../cue_text';
import * as cue from '../cue_words';
import type { Finding } from '../types';
import type { PlaceholderVault } from '../vault';
import type { CollectContext } from '../collect_context';

export interface StoreNameOptions {
  givenNames: boolean;
}

const latinOrDigit = /[A-Za-z0-9\u00c0-\u00ff]/;

// Endings a stored name takes in running text: possessives and the case endings of the eleven languages.
const inflection = /^(?:['’]s?|s|es|e|a|n|en|em|om|u|ie|owi|ego|emu|ą|ę|y|i|ys|as|os)$/u;

function storeOriginals(vault: PlaceholderVault) {
  return vault
    .all()
    .filter((m) => (m.type === 'PERSON_NAME' || m.type === 'ORGANIZATION') && m.original.length >= 2)
    .sort((a, b) => b.original.length - a.original.length);
}

function mentionsOf(text: string, vault: PlaceholderVault, stems: boolean): Finding[] {
  const out: Finding[] = [];
  const lower = text.toLowerCase();
  for (const m of storeOriginals(vault)) {
    const needle = m.original.toLowerCase();
    const oneWord = !/\s/.test(m.original);
    let at = lower.indexOf(needle);
    while (at >= 0) {
      const end = at + needle.length;
      const before = text[at - 1];
      const after = text[end];
      const next = at + needle.length;
      if (!(before && latinOrDigit.test(before))) {
        const runsOn = !!after && (/\p{L}/u.test(after) || (/['’]/.test(after) && /\p{L}/u.test(text[end + 1] ?? '')));
        const startsLonger = oneWord && /^[ \t]\p{Lu}/u.test(text.slice(end, end + 2));
        if (!runsOn && !startsLonger && !stems && (!after || !latinOrDigit.test(after)))
          out.push(finding(text, at, end, 0.92, 'vault', m.type));
        else if (runsOn && stems) {
          const rest = /^[\p{L}\p{M}'’]+/u.exec(text.slice(end))![0];
          const whole = text.slice(at, end + rest.length).toLowerCase();
          if (inflection.test(rest) && !cue.calendarWords.has(whole) && !cue.functionWords.has(whole))
            out.push(finding(text, at, end + rest.length, 0.92, 'vault', m.type));
        }
      }
      at = lower.indexOf(needle, next);
    }
  }
  return out;
}

function givenNameMentions(
  text: string,
  vault: PlaceholderVault,
  stems: boolean,
  collect: CollectContext | undefined,
): Finding[] {
  const owners = new Map<string, Set<string>>();
  for (const m of storeOriginals(vault)) {
    if (m.type !== 'PERSON_NAME') continue;
    const parts = m.original.trim().split(/\s+/);
    if (parts.length < 2) continue;
    const given = parts[0].toLowerCase();
    if (!owners.has(given)) owners.set(given, new Set());
    owners.get(given)!.add(m.original.toLowerCase());
  }
  if (owners.size === 0) return [];
  const out: Finding[] = [];
  for (const w of splitWords(text, collect)) {
    if (!w.capitalised) continue;
    const k = w.text.toLowerCase();
    if (!stems && owners.get(k)?.size === 1) out.push(finding(text, w.start, w.end, 0.8, 'vault'));
    if (stems)
      for (const [given, names] of owners)
        if (
          names.size === 1 &&
          k.length > given.length &&
          k.startsWith(given) &&
          /^\p{L}+$/u.test(k.slice(given.length))
        )
          out.push(finding(text, w.start, w.end, 0.8, 'vault'));
  }
  return out;
}

export function storeNames(
  text: string,
  vault: PlaceholderVault,
  options: StoreNameOptions,
  collect?: CollectContext,
): Finding[] {
  const exact = mentionsOf(text, vault, false);
  return nonOverlapping(options.givenNames ? [...exact, ...givenNameMentions(text, vault, false, collect)] : exact);
}

export function storeStems(
  text: string,
  vault: PlaceholderVault,
  options: StoreNameOptions,
  collect?: CollectContext,
): Finding[] {
  const stems = mentionsOf(text, vault, true);
  return nonOverlapping(options.givenNames ? [...stems, ...givenNameMentions(text, vault, true, collect)] : stems);
}

// Names after a salutation, in labelled person fields, in name fields and in a table's name column.
import { finding } from './name_finding';
import { isBlank, newlineCode } from './name_pass_context';
import { isPublicEntity } from './public_entities';
import { nameWordPattern, nonOverlapping } from '../cue_text';
import * as cue from '../cue_words';
import type { Finding } from '../types';

const formalSalutations = /^(?:dear|geachte|beste|cher|chère|estimad[oa]|gentile|prezad[oa]|sehr)/i;
const salutationHead =
  /(?:^|\n)[ \t]*(Dear|Hi|Hello|Hey|Geachte|Beste|Sehr geehrte[rs]?|Cher|Chère|Estimad[oa]|Gentile|Prezad[oa])[ \t]+(?:(?:Mr|Mrs|Ms|Miss|Dr|Prof|Herr|Frau|Monsieur|Madame|Mme|Sr|Sra|heer|mevrouw|Signor|Signora|Sig\.ra)\.?[ \t]+)?/giu;

function nameWordsAt(text: string, at: number, max: number): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const re = new RegExp(`(?:[ \\t]*(?:,|&|and|und|et|en|y|e|og|och|i)?[ \\t]*)(${nameWordPattern})`, 'yu');
  re.lastIndex = at;
  let m: RegExpExecArray | null;
  while (out.length < max && (m = re.exec(text))) {
    const start = m.index + m[0].length - m[1].length;
    if (cue.relationWords.has(m[1].toLowerCase())) continue;
    out.push([start, start + m[1].length]);
  }
  return out;
}

export function salutationNames(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(salutationHead)) {
    const at = m.index! + m[0].length;
    const parts = nameWordsAt(text, at, 4).filter(([s, e]) => !cue.functionWords.has(text.slice(s, e).toLowerCase()));
    if (parts.length === 0) continue;
    // Group adjacent words (joined by blanks) into names.
    const names: Array<[number, number]> = [];
    for (const p of parts) {
      const lastName = names[names.length - 1];
      if (lastName && /^[ \t]+$/.test(text.slice(lastName[1], p[0]))) lastName[1] = p[1];
      else names.push([p[0], p[1]]);
    }
    const after = text.slice(names[names.length - 1][1]);
    const counts = names.length >= 2 || formalSalutations.test(m[1]) || /^[ \t]*(?:[,:]|\r?\n)/.test(after);
    if (!counts) continue;
    for (const [s, e] of names) {
      if (isPublicEntity(text.slice(s, e))) continue;
      out.push(finding(text, s, e, 0.86));
    }
  }
  return nonOverlapping(out);
}

const personFieldLabel =
  /(?:^|[\n;|(]|[ \t]{2})[ \t]*(?:nom et prénom|nom du patient|nom|noms|prénom|patient|name|names|client|employé|employee|applicant|identité|concernée?|assurée?|bénéficiaire|requérante?|intimée?|subject)[ \t]*[:=#\-–][ \t]*/giu;

export const finance = (s: string) =>
  s
    .toLowerCase()
    .split(/\s+/)
    .some((w) => cue.financeWords.has(w));

const fieldNameWord = String.raw`(?:\p{Lu}[\p{L}\p{M}'’-]*\.?|\p{Lu}\.)`;
const fieldNameParticle = String.raw`(?:van|von|der|den|de|del|della|da|dos|das|du|le|la|di|bin|al|ten|ter|zu)`;
// Read in place from the field's start: a run of its words holds no line break, so it ends
// where it would in the field's line cut out.
const fieldNameRun = new RegExp(
  `${fieldNameWord}(?:,?[ \\t]+(?:${fieldNameParticle}[ \\t]+)?${fieldNameWord}){0,5}`,
  'uy',
);

// The name of at most six words that opens a field at `at`.
function readFieldName(text: string, at: number): [number, number] | undefined {
  fieldNameRun.lastIndex = at;
  const m = fieldNameRun.exec(text);
  if (!m) return undefined;
  return [at, at + m[0].replace(/[,.\s]+$/u, '').length];
}

// The rest of the line from `at`, without its line break (\n or \r\n).
function restOfLine(text: string, at: number): string {
  let end = text.indexOf('\n', at);
  if (end < 0) end = text.length;
  else if (end > at && text.charCodeAt(end - 1) === 13) end--;
  return text.slice(at, end);
}

function acceptFieldName(surface: string): boolean {
  const letters = surface.replace(/[^\p{L}]/gu, '');
  const allCaps = letters === letters.toUpperCase();
  if (allCaps && letters.length < 4) return false;
  if (finance(surface)) return false;
  const words = surface.split(/\s+/);
  if (
    allCaps &&
    words.length > 2 &&
    !surface.includes(',') &&
    !words.some((w) => cue.nameParticleWords.has(w.toLowerCase()))
  )
    return false;
  return !isPublicEntity(surface);
}

export function labelledPersonFields(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(personFieldLabel)) {
    let at = m.index! + m[0].length;
    const breakAt = text.charCodeAt(at) === 13 ? at + 1 : at;
    if (text.charCodeAt(breakAt) === newlineCode) {
      at = breakAt + 1;
      while (isBlank(text.charCodeAt(at))) at++;
      const nextLine = restOfLine(text, at);
      if (nextLine !== nextLine.toUpperCase()) continue;
    }
    const span = readFieldName(text, at);
    if (!span) continue;
    const surface = text.slice(span[0], span[1]);
    if (acceptFieldName(surface)) out.push(finding(text, span[0], span[1], 0.9));
  }
  return nonOverlapping(out);
}

const nameFieldLine =
  /(?:^|\n)[ \t]*(?:[-*•][ \t]*)?(?:full name|name|volledige naam|naam|nom complet|nom|nombre completo|nombre|nome completo|nome|vor- und nachname)[ \t]*:[ \t]*/giu;
const nameHeader =
  /^(?:full name|name|volledige naam|naam|nom complet|nom|nombre completo|nombre|nome completo|nome|vor- und nachname)$/i;

export function nameFields(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(nameFieldLine)) {
    const span = readFieldName(text, m.index! + m[0].length);
    if (span && acceptFieldName(text.slice(span[0], span[1]))) out.push(finding(text, span[0], span[1], 0.9));
  }
  out.push(...tableNameCells(text));
  return nonOverlapping(out);
}

function tableNameCells(text: string): Finding[] {
  const out: Finding[] = [];
  const lines = text.split('\n');
  let offset = 0;
  const starts = lines.map((l) => {
    const s = offset;
    offset += l.length + 1;
    return s;
  });
  for (let i = 0; i + 1 < lines.length; i++) {
    if (!/^\s*\|.*\|\s*$/.test(lines[i]) || !/^\s*\|[\s:|-]+\|\s*$/.test(lines[i + 1])) continue;
    const headers = lines[i]
      .split('|')
      .slice(1, -1)
      .map((h) => h.trim());
    const columns = headers.map((h, c) => (nameHeader.test(h) ? c : -1)).filter((c) => c >= 0);
    if (columns.length === 0) continue;
    for (let r = i + 2; r < lines.length && /^\s*\|/.test(lines[r]); r++) {
      const cells = cellSpans(lines[r]);
      for (const c of columns) {
        const cell = cells[c];
        if (!cell) continue;
        const span = readFieldName(text, starts[r] + cell[0]);
        if (span && span[1] <= starts[r] + cell[1] && acceptFieldName(text.slice(span[0], span[1])))
          out.push(finding(text, span[0], span[1], 0.9));
      }
    }
  }
  return out;
}

function cellSpans(line: string): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const bars = [...line.matchAll(/\|/g)].map((m) => m.index!);
  for (let k = 0; k + 1 < bars.length; k++) {
    const raw = line.slice(bars[k] + 1, bars[k + 1]);
    const lead = raw.length - raw.trimStart().length;
    out.push([bars[k] + 1 + lead, bars[k] + 1 + lead + raw.trim().length]);
  }
  return out;
}

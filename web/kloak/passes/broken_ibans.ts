// IBANs broken over blanks or a line break, and card and social security numbers spelled out in
// words after their label.
import { found } from './cue_finding';
import { type RunStarts, cueMatches } from './cue_runs';
import { spelledLabel } from './cue_tables';
import { ibanValid, luhnValid } from '../checksums';
import { nonOverlapping } from '../cue_text';
import type { Finding } from '../types';

const ibanLengths: Readonly<Record<string, number>> = {
  AD: 24,
  AT: 20,
  BE: 16,
  BG: 22,
  CH: 21,
  CY: 28,
  CZ: 24,
  DE: 22,
  DK: 18,
  EE: 20,
  ES: 24,
  FI: 18,
  FR: 27,
  GB: 22,
  GI: 23,
  GR: 27,
  HR: 21,
  HU: 28,
  IE: 22,
  IS: 26,
  IT: 27,
  LI: 21,
  LT: 20,
  LU: 20,
  LV: 21,
  MC: 27,
  MT: 31,
  NL: 18,
  NO: 15,
  PL: 28,
  PT: 25,
  RO: 24,
  SE: 24,
  SI: 19,
  SK: 24,
  SM: 27,
};

const ibanOpening = /([A-Za-z]{2})(\d{2})/g;
const ibanGap = /[ \t\r]{1,2}(?:\n[ \t\r]{0,2})?|\n[ \t\r]{0,2}/y;

export const isAsciiLetterOrDigit = (c: number) =>
  (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a);

// Country codes with their check digits, no letter or digit before them. The edge is checked here:
// an expression that opens with a look-behind is tried at every place of the text.
export function ibanOpenings(text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  ibanOpening.lastIndex = 0;
  for (let m = ibanOpening.exec(text); m; m = ibanOpening.exec(text)) {
    if (m.index > 0 && isAsciiLetterOrDigit(text.charCodeAt(m.index - 1))) ibanOpening.lastIndex = m.index + 1;
    else out.push(m);
  }
  return out;
}

export function brokenIbans(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of ibanOpenings(text)) {
    const length = ibanLengths[m[1].toUpperCase()];
    if (!length) continue;
    let i = m.index;
    let count = 0;
    let lineBreaks = 0;
    while (i < text.length && count < length) {
      const c = text.charCodeAt(i);
      if (isAsciiLetterOrDigit(c)) {
        count++;
        i++;
        continue;
      }
      // One blank before the next group is the common gap: stepped over without the expression.
      if (c === 0x20 && i + 1 < text.length && isAsciiLetterOrDigit(text.charCodeAt(i + 1))) {
        i++;
        continue;
      }
      ibanGap.lastIndex = i;
      const gap = ibanGap.exec(text);
      if (!gap) break;
      if (gap[0].includes('\n')) {
        if (lineBreaks > 0 || count < 8) break;
        lineBreaks++;
      }
      i += gap[0].length;
    }
    if (count !== length || (i < text.length && isAsciiLetterOrDigit(text.charCodeAt(i)))) continue;
    const start = m.index;
    const span = text.slice(start, i);
    if (!/\s/.test(span)) continue; // a whole IBAN is the pattern rows' job
    // The span holds only the characters read and the gaps between them.
    const collected = span.replace(/[^A-Za-z0-9]/g, '');
    if (ibanValid(collected.toUpperCase())) out.push(found(text, start, i, 'IBAN', 0.95));
    else if (/^[A-Z]{2}\d{2}/.test(collected) && (collected.match(/\d/g) ?? []).length >= 10)
      out.push(found(text, start, i, 'IBAN', 0.95, 'proposed'));
  }
  return nonOverlapping(out);
}

const digitWords: Readonly<Record<string, string>> = Object.fromEntries(
  (
    [
      ['0', 'zero oh nul null zéro cero zero zero nolla noll zero'],
      ['1', 'one een eins un uno um en ett jeden'],
      ['2', 'two twee zwei deux dos due dois to två dwa'],
      ['3', 'three drie drei trois tres tre três tre trzy'],
      ['4', 'four vier quatre cuatro quattro quatro fire fyra cztery'],
      ['5', 'five vijf fünf cinq cinco cinque fem pięć'],
      ['6', 'six zes sechs seis sei seks sex sześć'],
      ['7', 'seven zeven sieben sept siete sette sete syv sju siedem'],
      ['8', 'eight acht huit ocho otto oito åtte åtta otte osiem'],
      ['9', 'nine negen neun neuf nueve nove ni nio dziewięć'],
    ] as const
  ).flatMap(([d, list]) => list.split(' ').map((w) => [w, d])),
);

export function spelledDigits(text: string, runs?: RunStarts): Finding[] {
  const out: Finding[] = [];
  for (const m of cueMatches(text, spelledLabel, runs)) {
    const card = !/social|ssn/i.test(m[0]);
    const re = /(?:[ \t,:\-–]|is|ist|est|es)*?(\d|[\p{L}]+)/uy;
    re.lastIndex = m.index! + m[0].length;
    let digits = '';
    let spelled = false;
    let start = -1;
    let end = -1;
    let r: RegExpExecArray | null;
    while (digits.length < 19 && (r = re.exec(text))) {
      const token = r[1].toLowerCase();
      const d = /^\d$/.test(token) ? token : digitWords[token];
      if (d === undefined) {
        if (start < 0 && /^(?:is|ist|est|es|number|nummer)$/.test(token)) continue;
        break;
      }
      if (d !== token) spelled = true;
      if (start < 0) start = r.index + r[0].length - r[1].length;
      end = r.index + r[0].length;
      digits += d;
    }
    if (!spelled || start < 0) continue;
    if (card ? digits.length >= 13 && luhnValid(digits) : digits.length === 9)
      out.push(found(text, start, end, card ? 'CARD_NUMBER' : 'SSN', 0.93));
  }
  return out;
}

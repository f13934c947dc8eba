// The identifier rows' pass: an identifier after the label that names it.
import { found, overlapsAny } from './cue_finding';
import { type RunStarts, cueMatches } from './cue_runs';
import { identifierRows } from './cue_tables';
import { skipChars } from './label_rows';
import type { EntityType, Finding } from '../types';

const identifierValue = /[A-Za-z0-9](?:[A-Za-z0-9]|[ .\-/](?=[A-Za-z0-9])){3,40}/y;
const shortWord = /[\p{L}]{1,14}[ \t:.]+/uy;

export function identifierFindings(text: string, runs: RunStarts | undefined, out: Finding[]): void {
  for (const row of identifierRows) {
    for (const m of cueMatches(text, row.label, runs)) {
      let at = m.index! + m[0].length;
      skipChars.lastIndex = at;
      at += skipChars.exec(text)?.[0].length ?? 0;
      let span: [number, number] | undefined;
      for (let skipped = 0; skipped <= 4 && !span; skipped++) {
        identifierValue.lastIndex = at;
        const v = identifierValue.exec(text);
        if (v && /\d/.test(v[0])) span = [at, at + trimValue(v[0], row.type).length];
        else {
          shortWord.lastIndex = at;
          const w = shortWord.exec(text);
          if (!w) break;
          at += w[0].length;
        }
      }
      if (!span) continue;
      const value = text.slice(span[0], span[1]);
      if (!identifierValueOk(value, row.type)) continue;
      if (overlapsAny(out, span[0], span[1])) continue;
      out.push(found(text, span[0], span[1], row.type, row.confidence));
    }
  }
}

// A value ends before a trailing word (letters only) that is not part of it.
function trimValue(value: string, type: EntityType): string {
  let v = value;
  if (type !== 'PASSPORT_NUMBER' && type !== 'IBAN' && type !== 'DOC_REF') v = v.replace(/[ .\-/]+[A-Za-z]+$/, '');
  v = v.replace(/[ .\-/]+[a-z]{2,}$/, '');
  return v;
}

function identifierValueOk(value: string, type: EntityType): boolean {
  const compact = value.replace(/[ .\-/]/g, '');
  if (type === 'IBAN' && compact.length < 8) return false;
  if (type === 'PASSPORT_NUMBER') {
    if (compact.length < 4) return false;
    if (!/[A-Za-z]/.test(compact) && compact.length < 7) return false;
  } else if (compact.length < 6) return false;
  if (/^(?:19|20)\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])$/.test(compact)) return false;
  if (type === 'CARD_NUMBER') return /^\d{12,19}$/.test(compact);
  return true;
}

const identifierLabelWords = new RegExp(
  String.raw`^(?:iban|bic|swift|ssn|dob|pesel|bsn|nif|nie|dni|cpr|nir|nss|ahv|ein|itin|mrn|passport|passeport|reisepass|pasaporte|paspoort|passaporto|steuer-?id|codice fiscale|personnummer|fødselsnummer|sozialversicherungsnummer|matricule|account|konto|kontonummer|rekeningnummer|card|karte|carte|tarjeta|carta|kaart|kort|karta)$`,
  'iu',
);

export function isIdentifierLabel(text: string): boolean {
  return identifierLabelWords.test(text.trim());
}

// Identifiers told by their structure (Italian fiscal codes, numbers after an order word) and
// employer identification numbers.
import { found } from './cue_finding';
import type { Finding } from '../types';

const orderWords =
  /(?<![\p{L}])(?:order|ref|reference|invoice|nr|no|ticket|case|bestellung|rechnung|commande|facture|pedido|factura|ordine|fattura|bestelling|factuur|encomenda|fatura|order|faktura|zamówienie|ärende|sak)[ .:#]*$/iu;

function validDayMonth(yy: string, mm: string, dd: string): boolean {
  const m = Number(mm);
  const d = Number(dd) > 60 ? Number(dd) - 60 : Number(dd);
  return m >= 1 && m <= 12 && d >= 1 && d <= 31 && yy.length === 2;
}

const fiscalCode = /(?<![A-Za-z0-9])[A-Z]{6}\d{2}[ABCDEHLMPRST]\d{2}[A-Z]\d{3}[A-Z](?![A-Za-z0-9])/g;
// The part of a fiscal code after its six capitals: looked for first, as a scan opening with a
// digit is several times cheaper than one opening with a run of capitals.
const fiscalCodeDigits = /\d{2}[ABCDEHLMPRST]\d{2}[A-Z]\d{3}[A-Z]/;

export function structuredIdentifiers(text: string): Finding[] {
  const out: Finding[] = [];
  for (const m of text.matchAll(/(?<![\d-])(?:19|20)?(\d{2})(\d{2})(\d{2})([-+])\d{4}(?!\d)/g)) {
    if (!validDayMonth(m[1], m[2], m[3])) continue;
    if (orderWords.test(text.slice(Math.max(0, m.index! - 16), m.index!).trimEnd())) continue;
    out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  }
  for (const m of text.matchAll(/(?<!\d)\d{3}\.\d{3}\.\d{3}-\d{2}(?!\d)/g))
    out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  if (fiscalCodeDigits.test(text))
    for (const m of text.matchAll(fiscalCode)) out.push(found(text, m.index!, m.index! + m[0].length, 'DOC_REF', 0.9));
  for (const m of text.matchAll(/(?<!\d)[12] \d{2} (?:0[1-9]|1[0-2]) (?:\d{2}|2[AB]) \d{3} \d{3}(?: \d{2})?(?!\d)/g))
    out.push(found(text, m.index!, m.index! + m[0].length, 'SSN', 0.9));
  return out;
}

const identificationWord = /identification/i;

export function employerNumbers(text: string): Finding[] {
  const out: Finding[] = [];
  // No line names it where the text does not: most texts are not split into lines for it.
  if (!identificationWord.test(text)) return out;
  let offset = 0;
  for (const line of text.split('\n')) {
    if (identificationWord.test(line))
      for (const m of line.matchAll(/(?<!\d)\d{2}-\d{7}(?!\d)/g))
        out.push(found(text, offset + m.index!, offset + m.index! + m[0].length, 'DOC_REF', 0.92));
    offset += line.length + 1;
  }
  return out;
}

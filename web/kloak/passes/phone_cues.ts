// Phone numbers a phone word points at, and the extensions after numbers already found.
import { isAsciiLetterOrDigit } from './broken_ibans';
import { found } from './cue_finding';
import { yearRangeOrDate } from './label_rows';
import { type Finding, isFloorType } from '../types';

export const phoneCandidate =
  /(?<![\d\w+])(?:\(\d{2,5}\)[ .-]?\d{2,4}(?:[ .-]\d{2,4}){0,3}|\d{2,4}(?:[-. ]\d{2,4}){1,4}|\d{7,12})(?![\d\w])/g;
const phoneCandidateBody = new RegExp(phoneCandidate.source.replace(String.raw`(?<![\d\w+])`, ''), 'g');

const refusedBeforePhone = (c: number) => isAsciiLetterOrDigit(c) || c === 0x5f || c === 0x2b;

// The matches of `phoneCandidate`, with its edge checked here: the expression opening with a
// look-behind is tried at every place of the text, its body only where a digit or "(" stands.
export function phoneCandidates(text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  const scan = phoneCandidateBody;
  scan.lastIndex = 0;
  for (let m = scan.exec(text); m; m = scan.exec(text)) {
    if (m.index > 0 && refusedBeforePhone(text.charCodeAt(m.index - 1))) scan.lastIndex = m.index + 1;
    else out.push(m);
  }
  return out;
}

// Whether a span meets any of `spans`, asked for spans that move only to the right: the spans
// are read once, in order of their starts, keeping the furthest end of those begun.
function overlapsMovingRight(spans: readonly Finding[]): (s: number, e: number) => boolean {
  const byStart = [...spans].sort((a, b) => a.start - b.start);
  let next = 0;
  let furthestEnd = -Infinity;
  return (s, e) => {
    while (next < byStart.length && byStart[next].start < e) furthestEnd = Math.max(furthestEnd, byStart[next++].end);
    return furthestEnd > s;
  };
}
const unitAfter =
  /^[ \t]*(?:%|€|\$|£|kr|kroner|kronor|złotych|zł|francs|reais|pesos|yen|dollars|pounds|euros?|bytes|kb|mb|gb|words|users|views|steps|copies|people|visitors|km|kg|m²|m2)(?![\p{L}])/iu;
const phoneWord =
  /(?:call|text|txt|ring|rang|dial|phone|telephone|tel|cell|mobile|landline|whatsapp|sms|extension|reach me|contact me|anrufen|ruf|telefon|handy|appelle|appeler|téléphone|portable|llama|llamar|teléfono|móvil|chiama|chiamare|telefono|cellulare|bel|bellen|telefoon|mobiel|liga|ligar|telemóvel|telefone|ringa|ring|mobil|zadzwoń|dzwoń|komórka)(?![\p{L}])/giu;
const referenceWord =
  /(?:order|invoice|ref|reference|tracking|ticket|booking|confirmation|flight|serial|sku|isbn|postcode|vat|receipt|transaction|shipment|bestellung|rechnung|sendung|commande|facture|réservation|pedido|factura|reserva|ordine|fattura|prenotazione|bestelling|factuur|boeking|encomenda|fatura|beställning|faktura|bokning|bestilling|zamówienie|rezerwacja|numer zamówienia)(?![\p{L}])/giu;

// Where the last of the matches `s.matchAll(re)` gives ends, read without the copy of the
// expression it makes: asked twice for every number a cue may take for a phone number.
function lastIndexOfRe(s: string, re: RegExp): number {
  let last = -1;
  re.lastIndex = 0;
  for (let m = re.exec(s); m; m = re.exec(s)) {
    last = m.index + m[0].length;
  }
  return last;
}

function sentenceBefore(text: string, at: number, span: number): string {
  const head = text.slice(Math.max(0, at - span), at);
  const cut = Math.max(head.lastIndexOf('. '), head.lastIndexOf('! '), head.lastIndexOf('? '), head.lastIndexOf('\n'));
  return cut >= 0 ? head.slice(cut + 1) : head;
}

function digitCount(s: string): number {
  let n = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) n++;
  }
  return n;
}

// Whether every digit of `s` is the same one, read without copying them out.
function oneDigitRepeated(s: string): boolean {
  let first = -1;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c < 0x30 || c > 0x39) continue;
    if (first < 0) first = c;
    else if (c !== first) return false;
  }
  return true;
}

function phoneCandidateOk(text: string, m: RegExpMatchArray): boolean {
  const v = m[0];
  // Most candidates are too short or too long: counted before the digits are read again.
  const count = digitCount(v);
  if (count < 7 || count > 12 || oneDigitRepeated(v)) return false;
  if (yearRangeOrDate.test(v) || /^\d{1,3}(?:[.,]\d{3})+$/.test(v)) return false;
  return !unitAfter.test(text.slice(m.index! + v.length, m.index! + v.length + 12));
}

export function phoneCues(text: string, findings: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  // Candidates do not overlap and come from the left, so no accepted one can block a later one.
  const meetsFloor = overlapsMovingRight(findings.filter((f) => isFloorType(f.type)));
  let lastAccepted = -Infinity;
  for (const m of phoneCandidates(text)) {
    if (!phoneCandidateOk(text, m)) continue;
    const s = m.index;
    const e = s + m[0].length;
    if (meetsFloor(s, e)) continue;
    const before = sentenceBefore(text, s, 70).toLowerCase();
    const phoneAt = lastIndexOfRe(before, phoneWord);
    const refAt = lastIndexOfRe(before, referenceWord);
    let ok = phoneAt >= 0 && phoneAt > refAt;
    if (!ok && s - lastAccepted <= 70 && !/[.!?\n]/.test(text.slice(lastAccepted, s))) ok = refAt < 0;
    if (!ok && refAt < 0) {
      const after = text
        .slice(e, e + 30)
        .split(/[.!?\n]/)[0]
        .toLowerCase();
      const p = after.search(phoneWord);
      const r = after.search(referenceWord);
      ok = p >= 0 && p < 20 && (r < 0 || p < r);
    }
    if (!ok) continue;
    out.push(found(text, s, e, 'PHONE', 0.9));
    lastAccepted = e;
  }
  return out;
}

const extension =
  /^,?[ \t]*(?:ext\.?|extn\.?|extension|x|#|durchwahl|dw\.?|poste|extensión|int\.?|interno|toestel|tst\.?|ramal|wewn\.?|anknytning|lokalnummer|lokal|apparat)[ \t]*\d{1,5}(?!\d)/iu;

export function extendPhoneExtensions(text: string, findings: Finding[]): Finding[] {
  return findings.map((f) => {
    if (f.type !== 'PHONE') return f;
    const m = extension.exec(text.slice(f.end, f.end + 24));
    if (!m) return f;
    const end = f.end + m[0].length;
    if (findings.some((o) => o !== f && o.start < end && f.end < o.end)) return f;
    return { ...f, end, original: text.slice(f.start, end) };
  });
}

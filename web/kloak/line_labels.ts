// A finding never runs across a line break into the next line's label: "Tamsin Quellby\nIBAN"
// or "12 Baker Street\nPhone" ends at the line break; nor past a comma into a label on its line. A value that goes on over a line (a
// street line and its postcode line) is kept whole.
import { isIdentifierLabel } from './passes/identifier_rows';
import { type Finding, isStrongSource } from './types';

const contactLabel =
  /^(?:tel|tlf|phone|telephone|telefon|telefoon|téléphone|teléfono|telefone|telefono|mobile|mobil|mobiel|handy|cell|fax|e-?mail|mail|web|website)(?![\p{L}\p{N}])/iu;
// One to three words and a colon: a form field's label.
const fieldLabel = /^[\p{L}][\p{L}\p{M}.'’/-]*(?:[ \t]+[\p{L}][\p{L}\p{M}.'’/-]*){0,2}[ \t]*:/u;

function startsWithLabel(line: string): boolean {
  const rest = line.replace(/^[ \t]*(?:[-*•][ \t]*)?/u, '');
  const first = /^[\p{L}\p{M}-]+/u.exec(rest)?.[0] ?? '';
  return fieldLabel.test(rest) || contactLabel.test(rest) || (first !== '' && isIdentifierLabel(first));
}

// The finding up to the first line break whose next line begins with a label; nothing when no
// text is left before it.
export function cutAtNextLineLabel(text: string, f: Finding): Finding | undefined {
  if (isStrongSource(f) || !f.original.includes('\n')) return f;
  const lineAfter = (at: number) => {
    const from = f.start + at + 1;
    const next = text.indexOf('\n', from);
    return text.slice(from, next < 0 ? undefined : next);
  };
  let at = f.original.indexOf('\n');
  while (at >= 0 && !startsWithLabel(lineAfter(at))) at = f.original.indexOf('\n', at + 1);
  if (at < 0) return f;
  const original = f.original.slice(0, at).replace(/[\s,;:]+$/u, '');
  if (!original.trim()) return undefined;
  return { ...f, end: f.start + original.length, original };
}

// Nor past a comma or semicolon into the label that follows on its line: "Oliver Hughes, DOB:
// …" ends before the comma. Only labels of a value are read there, as a name written family
// name first ("Hughes, Oliver:") holds a comma too.
const sameLineLabel =
  /^(?:date of birth|birth date|born|geburtsdatum|geb\.|geboren|date de naissance|née?|data di nascita|nat[oa]|fecha de nacimiento|nacid[oa]|data de nascimento|nascid[oa]|geboortedatum|födelsedatum|född|fødselsdato|født|data urodzenia|urodzon[ya]|tél|address|adresse|anschrift|dirección|indirizzo|adres|endereço|adress)(?![\p{L}\p{N}])/iu;
export function cutAtSameLineLabel(text: string, f: Finding): Finding | undefined {
  if (isStrongSource(f) || !/[,;]/.test(f.original)) return f;
  for (const m of f.original.matchAll(/[,;][ \t]*/gu)) {
    const rest = text.slice(f.start + m.index + m[0].length, f.end + 40);
    const first = /^[\p{L}\p{M}.-]+/u.exec(rest)?.[0].replace(/\.$/u, '') ?? '';
    if (!(sameLineLabel.test(rest) || contactLabel.test(rest) || (first !== '' && isIdentifierLabel(first)))) continue;
    const original = f.original.slice(0, m.index).trimEnd();
    if (!original.trim()) return undefined;
    return { ...f, end: f.start + original.length, original };
  }
  return f;
}

export function withoutNextLineLabels(text: string, findings: readonly Finding[]): Finding[] {
  return findings.flatMap((f) => {
    const cut = cutAtNextLineLabel(text, f);
    return cut ? (cutAtSameLineLabel(text, cut) ?? []) : [];
  });
}

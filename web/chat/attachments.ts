// Attachment turns in the histories: only the newest attached file travels in full.
import { safeFileName } from './prompt';
import type { WireMessage } from './chat_types';

const attachmentMarker = /Attached file:|Attached image:|\[FILE:/i;
const promptInstruction =
  /identify what this document is|do not reprint|no readable text was found|answer with a short summary of what this document is|placeholders in the attached file/i;
const barePlaceholder = /^[A-Z][A-Z_]*_\d+$/;
const placeholderInText = /\[[A-Za-z][A-Za-z0-9_]*_\d+\]/g;

function distinct<T>(values: T[]): T[] {
  return [...new Set(values)];
}

export function reduceAttachmentTurn(text: string): string {
  if (!attachmentMarker.test(text)) return text;
  let names = [...text.matchAll(/\[FILE:([^\]]*)\]/g)]
    .map((m) => m[1])
    .filter((name) => !barePlaceholder.test(name.trim()))
    .map(safeFileName);
  if (names.length === 0) {
    names = [...text.matchAll(/Attached (?:file|image): ([^\n]*)/gi)]
      .map((m) => m[1].replace(placeholderInText, '').trim())
      .map(safeFileName);
  }
  const cut = text.search(/\n(?:Attached file:|Attached image:|\[FILE:)/i);
  const before = cut >= 0 ? text.slice(0, cut) : text.search(attachmentMarker) === 0 ? '' : text;
  let kept = before
    .split('\n')
    .filter((line) => !promptInstruction.test(line))
    .join('\n')
    .trim();
  if (kept && kept.replace(placeholderInText, '').trim() === '') kept = 'Summarize';
  const unique = distinct(names);
  return unique.length ? `${kept}\n${unique.map((n) => `[FILE:${n}]`).join('\n')}` : kept;
}

export function attachmentPlaceholderNote(text: string): string {
  const reduced = reduceAttachmentTurn(text);
  if (!attachmentMarker.test(text)) return reduced;
  const placeholders = distinct([...text.matchAll(placeholderInText)].map((m) => m[0])).slice(0, 40);
  return placeholders.length ? `${reduced}\nPlaceholders in the attached file: ${placeholders.join(', ')}.` : reduced;
}

export function reduceOlderAttachments(wire: readonly WireMessage[]): WireMessage[] {
  let last = -1;
  wire.forEach((m, i) => {
    if (m.role === 'user' && m.content.includes('Attached file:')) last = i;
  });
  return wire.map((m, i) =>
    m.role === 'user' && i !== last && m.content.includes('Attached file:')
      ? { ...m, content: attachmentPlaceholderNote(m.content) }
      : m,
  );
}

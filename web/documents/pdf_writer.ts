// The PDF writer of its own: PDF 1.4, the standard Helvetica fonts, US Letter pages, printable
// ASCII only. A reply becomes styled lines; a whole chat becomes plain lines. Pure.
import { isHeadingLike, replyBlocks, rowText, styledRuns, EMPTY_REPLY, type StyledRun } from './reply_blocks';

const common: Record<string, string> = {
  '\u2018': "'",
  '\u2019': "'",
  '\u201C': '"',
  '\u201D': '"',
  '\u2013': '-',
  '\u2014': '-',
  '\u2026': '...',
  '\u00A0': ' ',
};

function toAscii(text: string, bullet: string): string {
  let out = '';
  for (const char of text.replace(/\r/g, '')) {
    const code = char.codePointAt(0)!;
    if (char === '\n' || (code >= 32 && code <= 126)) out += char;
    else if (char === '\u2022') out += bullet;
    else out += common[char] ?? '?';
  }
  return out;
}

/** The reply mapping: "•" is dropped. */
export const replyAscii = (text: string) => toAscii(text, '');
/** The whole-chat mapping: "•" becomes "-". */
export const chatAscii = (text: string) => toAscii(text, '-');

export const escapePdfText = (text: string) => text.replace(/[\\()]/g, (c) => `\\${c}`);

export type PdfLine = { runs: StyledRun[]; size: number; indent: number; gap: number };

export function wrapRuns(runs: readonly StyledRun[], width: number): StyledRun[][] {
  const lines: StyledRun[][] = [];
  let line: StyledRun[] = [];
  let length = 0;
  const add = (text: string, style: StyledRun) => {
    const last = line[line.length - 1];
    if (last && last.bold === style.bold && last.italic === style.italic) last.text += text;
    else line.push({ text, bold: style.bold, italic: style.italic });
    length += text.length;
  };
  for (const run of runs) {
    for (const piece of replyAscii(run.text).match(/\s+|\S+/g) ?? []) {
      const space = /^\s/.test(piece);
      if (!space && length > 0 && length + piece.length > width) {
        lines.push(line);
        line = [];
        length = 0;
      }
      if (space && length === 0 && lines.length > 0) continue;
      add(space ? piece.replace(/\s/g, ' ') : piece, run);
    }
  }
  if (line.length > 0 || lines.length === 0)
    lines.push(line.length ? line : [{ text: '', bold: false, italic: false }]);
  return lines;
}

function block(
  out: PdfLine[],
  runs: StyledRun[],
  width: number,
  style: { size: number; indent?: number; gap: number; after: number },
) {
  const lines = wrapRuns(runs, width);
  lines.forEach((r, i) =>
    out.push({
      runs: r,
      size: style.size,
      indent: style.indent ?? 0,
      gap: i === lines.length - 1 ? style.after : style.gap,
    }),
  );
}

const headingSize = { 1: 16, 2: 14, 3: 13 } as const;

export function replyPdfLines(text: string): PdfLine[] {
  const out: PdfLine[] = [];
  for (const b of replyBlocks(text)) {
    if (b.kind === 'image') continue;
    if (b.kind === 'table') {
      const rows = [b.headers, ...b.rows].filter((r) => r.length > 0);
      rows.forEach((row, r) => {
        const lines = wrapRuns([{ text: rowText(row), bold: r === 0 && b.headers.length > 0, italic: false }], 78);
        lines.forEach((runs, i) =>
          out.push({ runs, size: 11, indent: 0, gap: r === rows.length - 1 && i === lines.length - 1 ? 10 : 4 }),
        );
      });
    } else if (b.kind === 'code') block(out, styledRuns(b.inlines), 74, { size: 10, indent: 18, gap: 3, after: 10 });
    else if (b.kind === 'h' || isHeadingLike(b)) {
      const size = b.kind === 'h' ? headingSize[b.level] : 14;
      block(out, styledRuns(b.inlines, true), 62, { size, gap: 2, after: 8 });
    } else if (b.kind === 'li') {
      const prefix = b.ordered && b.index !== undefined ? `${b.index}. ` : '\u2022 ';
      const runs = [{ text: prefix, bold: false, italic: false }, ...styledRuns(b.inlines)];
      block(out, runs, 72, { size: 11, indent: 18, gap: 2, after: 5 });
    } else block(out, styledRuns(b.inlines), 78, { size: 11, gap: 2, after: 9 });
  }
  if (out.length === 0)
    out.push({ runs: [{ text: EMPTY_REPLY, bold: false, italic: false }], size: 11, indent: 0, gap: 2 });
  return out;
}

const fontOf = (run: StyledRun) => (run.bold ? '/F2' : run.italic ? '/F3' : '/F1');

function replyPages(lines: readonly PdfLine[]): string[][] {
  const pages: string[][] = [[]];
  let y = 760;
  for (const line of lines) {
    if (y < 56 + line.size) {
      pages.push([]);
      y = 760;
    }
    const ops = pages[pages.length - 1];
    ops.push(`1 0 0 1 ${48 + line.indent} ${y} Tm`);
    for (const run of line.runs) {
      if (!run.text) continue;
      ops.push(`${fontOf(run)} ${line.size} Tf`, `(${escapePdfText(run.text)}) Tj`);
    }
    y -= line.size + line.gap;
  }
  return pages.map((ops) => (ops.length ? ops : ['1 0 0 1 48 760 Tm', '/F1 11 Tf', `(${EMPTY_REPLY}) Tj`]));
}

const PAGE_BOX = '/MediaBox [0 0 612 792]';

function serialise(objects: readonly string[]): Uint8Array {
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer << /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  const bytes = new Uint8Array(out.length);
  for (let i = 0; i < out.length; i += 1) bytes[i] = out.charCodeAt(i);
  return bytes;
}

const stream = (content: string) => `<< /Length ${content.length} >>\nstream\n${content}\nendstream`;

function pdfOf(pages: readonly string[][], fonts: readonly string[], resources: string, prelude: string[]): Uint8Array {
  const first = 3 + fonts.length;
  const pageIds = pages.map((_, i) => first + 2 * i + 1);
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`,
    ...fonts.map((name) => `<< /Type /Font /Subtype /Type1 /BaseFont /${name} >>`),
  ];
  pages.forEach((ops, i) => {
    const content = first + 2 * i;
    objects.push(stream(['BT', ...prelude, ...ops, 'ET'].join('\n')));
    objects.push(
      `<< /Type /Page /Parent 2 0 R ${PAGE_BOX} /Contents ${content} 0 R /Resources << /Font << ${resources} >> >> >>`,
    );
  });
  return serialise(objects);
}

export function replyPdf(text: string): Uint8Array {
  return pdfOf(
    replyPages(replyPdfLines(text)),
    ['Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique'],
    '/F1 3 0 R /F2 4 0 R /F3 5 0 R',
    [],
  );
}

export type ChatLine = { role: 'user' | 'assistant'; content: string };

function wrapWords(line: string, width: number): string[] {
  const words = line.split(/\s+/).filter(Boolean);
  if (words.length === 0) return [''];
  const out: string[] = [];
  let current = '';
  for (const word of words) {
    if (current && current.length + 1 + word.length > width) {
      out.push(current);
      current = word;
    } else current = current ? `${current} ${word}` : word;
  }
  out.push(current);
  return out;
}

export function chatPdfLines(messages: readonly ChatLine[]): string[] {
  const lines = ['Orvane chat', ''];
  if (messages.length === 0) lines.push('Empty chat.');
  for (const message of messages) {
    lines.push(message.role === 'user' ? 'You' : 'Orvane');
    for (const textLine of chatAscii(message.content).split('\n')) lines.push(...wrapWords(textLine, 86));
    lines.push('');
  }
  return lines;
}

export function chatPdf(messages: readonly ChatLine[]): Uint8Array {
  const pages: string[][] = [[]];
  let y = 770;
  for (const line of chatPdfLines(messages)) {
    if (y < 56) {
      pages.push([]);
      y = 770;
    }
    // Cut before escaping: a cut inside "\(" would leave an open string.
    pages[pages.length - 1].push(`1 0 0 1 48 ${y} Tm`, `(${escapePdfText(line.slice(0, 120))}) Tj`);
    y -= 16;
  }
  return pdfOf(pages, ['Helvetica'], '/F1 3 0 R', ['/F1 11 Tf']);
}

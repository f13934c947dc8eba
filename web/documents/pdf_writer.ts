// The PDF writer of its own: PDF 1.4, the standard Helvetica fonts, US Letter pages, printable
// ASCII only. A reply becomes styled lines; a whole chat becomes plain lines wrapped by their
// drawn width, with attached files as pills. Pure.
import { splitFilePills } from '../chat/prompt';
import { helveticaWidth } from './pdf_metrics';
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

// `pages`: each page's whole content stream, one operator per entry.
function pdfOf(pages: readonly string[][], fonts: readonly string[], resources: string): Uint8Array {
  const first = 3 + fonts.length;
  const pageIds = pages.map((_, i) => first + 2 * i + 1);
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`,
    ...fonts.map((name) => `<< /Type /Font /Subtype /Type1 /BaseFont /${name} >>`),
  ];
  pages.forEach((ops, i) => {
    const content = first + 2 * i;
    objects.push(stream(ops.join('\n')));
    objects.push(
      `<< /Type /Page /Parent 2 0 R ${PAGE_BOX} /Contents ${content} 0 R /Resources << /Font << ${resources} >> >> >>`,
    );
  });
  return serialise(objects);
}

export function replyPdf(text: string): Uint8Array {
  return pdfOf(
    replyPages(replyPdfLines(text)).map((ops) => ['BT', ...ops, 'ET']),
    ['Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique'],
    '/F1 3 0 R /F2 4 0 R /F3 5 0 R',
  );
}

export type ChatLine = { role: 'user' | 'assistant'; content: string };

/** One line of the whole-chat PDF: text, or an attached file drawn as a pill, as on screen. */
export type ChatPdfLine = { text: string; pill?: { badge: string } };

const CHAT_SIZE = 11;
const CHAT_LEFT = 48;
// The page less a margin of 48 points on either side.
export const CHAT_TEXT_WIDTH = 612 - 2 * CHAT_LEFT;
const BADGE_SIZE = 8;
// A pill: padding, the badge (its text padded 4 points each side), a gap, the name, an end.
const PILL_PADDING = 4;
const PILL_GAP = 6;
const PILL_END = 8;

const widthOf = (text: string) => helveticaWidth(text, CHAT_SIZE);

// The longest start of the word that fits the width, at least one character.
function fittingStart(word: string, width: number): number {
  let end = 1;
  while (end < word.length && widthOf(word.slice(0, end + 1)) <= width) end += 1;
  return end;
}

// Words joined by single spaces while the line stays within the width; a word wider than a
// line is broken across lines.
export function wrapToWidth(line: string, width: number): string[] {
  const out: string[] = [];
  let current = '';
  for (let word of line.split(/\s+/).filter(Boolean)) {
    if (current && widthOf(`${current} ${word}`) <= width) {
      current = `${current} ${word}`;
      continue;
    }
    if (current) out.push(current);
    while (widthOf(word) > width) {
      const end = fittingStart(word, width);
      out.push(word.slice(0, end));
      word = word.slice(end);
    }
    current = word;
  }
  out.push(current);
  return out;
}

const badgeOf = (name: string) => (name.split('.').pop() ?? '').slice(0, 4).toUpperCase();
const badgeWidth = (badge: string) => helveticaWidth(badge, BADGE_SIZE) + 8;

// The file's name as the pill holds it: cut with "..." when the pill would pass the margin.
function pillName(name: string, badge: string): string {
  const room = CHAT_TEXT_WIDTH - PILL_PADDING - badgeWidth(badge) - PILL_GAP - PILL_END;
  if (widthOf(name) <= room) return name;
  let end = name.length;
  while (end > 0 && widthOf(`${name.slice(0, end)}...`) > room) end -= 1;
  return `${name.slice(0, end)}...`;
}

function messageLines(message: ChatLine): ChatPdfLine[] {
  const pieces =
    message.role === 'user' ? splitFilePills(message.content) : [{ kind: 'text' as const, text: message.content }];
  const out: ChatPdfLine[] = [];
  for (const piece of pieces) {
    if (piece.kind === 'file') {
      const name = chatAscii(piece.name);
      const badge = badgeOf(name);
      out.push({ text: pillName(name, badge), pill: { badge } });
      continue;
    }
    // The line break before and after a pill belongs to the pill's own line.
    const text = piece.text.replace(/^\n/, '').replace(/\n$/, '');
    if (!text && pieces.length > 1) continue;
    for (const textLine of chatAscii(text).split('\n'))
      out.push(...wrapToWidth(textLine, CHAT_TEXT_WIDTH).map((t) => ({ text: t })));
  }
  return out;
}

export function chatPdfLines(messages: readonly ChatLine[]): ChatPdfLine[] {
  const lines: ChatPdfLine[] = [{ text: 'Orvane chat' }, { text: '' }];
  if (messages.length === 0) lines.push({ text: 'Empty chat.' });
  for (const message of messages) {
    lines.push({ text: message.role === 'user' ? 'You' : 'Orvane' });
    lines.push(...messageLines(message));
    lines.push({ text: '' });
  }
  return lines;
}

// A closed path of a rectangle with rounded corners, for "f" (fill) or "S" (stroke).
function roundedBox(x: number, y: number, w: number, h: number, r: number): string[] {
  const k = r * 0.5523;
  const n = (v: number) => Number(v.toFixed(2)).toString();
  const at = (...values: number[]) => values.map(n).join(' ');
  return [
    `${at(x + r, y)} m`,
    `${at(x + w - r, y)} l`,
    `${at(x + w - r + k, y, x + w, y + r - k, x + w, y + r)} c`,
    `${at(x + w, y + h - r)} l`,
    `${at(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h)} c`,
    `${at(x + r, y + h)} l`,
    `${at(x + r - k, y + h, x, y + h - r + k, x, y + h - r)} c`,
    `${at(x, y + r)} l`,
    `${at(x, y + r - k, x + r - k, y, x + r, y)} c`,
    'h',
  ];
}

// The pill's frame and badge go under the text; its texts join the page's text.
function pillOps(line: ChatPdfLine & { pill: { badge: string } }, y: number) {
  const badge = badgeWidth(line.pill.badge);
  const nameX = CHAT_LEFT + PILL_PADDING + badge + PILL_GAP;
  const width = nameX - CHAT_LEFT + widthOf(line.text) + PILL_END;
  const graphics = [
    'q',
    '0.95 0.96 0.97 rg',
    '0.82 0.84 0.86 RG',
    '0.75 w',
    ...roundedBox(CHAT_LEFT, y - 4, width, 15, 5),
    'B',
    '0.059 0.463 0.431 rg',
    ...roundedBox(CHAT_LEFT + PILL_PADDING, y - 2, badge, 11, 3),
    'f',
    'Q',
  ];
  const text = [
    `/F1 ${BADGE_SIZE} Tf`,
    '1 g',
    `1 0 0 1 ${CHAT_LEFT + PILL_PADDING + 4} ${y + 0.5} Tm`,
    `(${escapePdfText(line.pill.badge)}) Tj`,
    '0 g',
    `/F1 ${CHAT_SIZE} Tf`,
    `1 0 0 1 ${Number(nameX.toFixed(2))} ${y} Tm`,
    `(${escapePdfText(line.text)}) Tj`,
  ];
  return { graphics, text };
}

export function chatPdf(messages: readonly ChatLine[]): Uint8Array {
  const pages: { graphics: string[]; text: string[] }[] = [{ graphics: [], text: [] }];
  let y = 770;
  for (const line of chatPdfLines(messages)) {
    if (y < 56) {
      pages.push({ graphics: [], text: [] });
      y = 770;
    }
    const page = pages[pages.length - 1];
    if (line.pill) {
      const ops = pillOps({ ...line, pill: line.pill }, y);
      page.graphics.push(...ops.graphics);
      page.text.push(...ops.text);
    } else page.text.push(`1 0 0 1 ${CHAT_LEFT} ${y} Tm`, `(${escapePdfText(line.text)}) Tj`);
    y -= 16;
  }
  return pdfOf(
    pages.map((p) => [...p.graphics, 'BT', `/F1 ${CHAT_SIZE} Tf`, ...p.text, 'ET']),
    ['Helvetica'],
    '/F1 3 0 R',
  );
}

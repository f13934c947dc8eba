// The PDF writer of its own: PDF 1.4, US Letter pages, drawn in embedded subsets of DejaVu Sans
// and DejaVu Sans Mono (./pdf_fonts), so every letter shows and reads back. A reply becomes
// styled lines drawn from its Markdown (tables in columns, code in the fixed-width face line by
// line, links that open their address); a whole chat becomes the user's plain lines, with
// attached files as pills, and the replies drawn the same way. Lines wrap by their drawn width.
// Pure.
import { splitFilePills } from '../chat/prompt';
import { parseReply, type Block } from '../chat/render/index';
import { asciiBytes, ITALIC_SLANT, PdfInk, type PdfFace, type PdfFonts, type PdfObject } from './pdf_fonts';
import { codeLines, isHeadingLike, replyBlocks, styledRuns, EMPTY_REPLY, type StyledRun } from './reply_blocks';

/**
 * The text as it is drawn: in composed form (a letter and its accent one glyph), without
 * carriage returns and control characters; line feeds and tabs stay for the wrapping.
 */
export function pdfText(text: string): string {
  // eslint-disable-next-line no-control-regex
  return text.normalize('NFC').replace(/[\u0000-\u0008\u000B-\u001F\u007F-\u009F]/g, '');
}

// An address as a PDF string holds it: "\\", "(" and ")" escaped, anything outside ASCII
// percent-encoded.
const uriString = (text: string) =>
  text.replace(/[\\()]/g, (c) => `\\${c}`).replace(/[^\x20-\x7e]/g, (c) => encodeURIComponent(c));

// A drawn line: its runs at the indent, or a table row's cells each at its own offset; `rule`
// underlines a header row.
export type PdfCell = { x: number; runs: StyledRun[] };
export type PdfLine = {
  runs: StyledRun[];
  size: number;
  indent: number;
  gap: number;
  cells?: PdfCell[];
  rule?: number;
};

const faceOf = (run: Pick<StyledRun, 'bold' | 'mono'>): PdfFace => (run.mono ? 'mono' : run.bold ? 'bold' : 'regular');
const FONT_NAME: Readonly<Record<PdfFace, string>> = { regular: '/F1', bold: '/F2', mono: '/F3' };

/** The drawn width of a run's text. */
export const runWidth = (ink: PdfInk, text: string, run: Pick<StyledRun, 'bold' | 'mono'>, size: number) =>
  ink.width(faceOf(run), text, size);

/** A line's room in points, the size it is drawn at and the fonts that measure it. */
export type Room = { points: number; size: number; ink: PdfInk };

// The longest start of the piece that fits the room, at least one character.
function fittingLength(piece: string, run: StyledRun, room: Room): number {
  let end = 1;
  while (end < piece.length && runWidth(room.ink, piece.slice(0, end + 1), run, room.size) <= room.points) end += 1;
  return end;
}

/**
 * Wraps runs at `width` characters, and within `room` when given: a word never breaks at white
 * space, white space never breaks a line, and a word wider than the room is cut across lines.
 */
export function wrapRuns(runs: readonly StyledRun[], width: number, room?: Room): StyledRun[][] {
  const lines: StyledRun[][] = [];
  let line: StyledRun[] = [];
  let length = 0;
  let drawn = 0;
  // A hair of tolerance, so that a column measured to fit its widest word still holds it.
  const measure = (text: string, style: StyledRun) => (room ? runWidth(room.ink, text, style, room.size) - 0.01 : 0);
  const add = (text: string, style: StyledRun) => {
    const last = line[line.length - 1];
    const same =
      last &&
      last.bold === style.bold &&
      last.italic === style.italic &&
      last.mono === style.mono &&
      last.href === style.href;
    if (same) last.text += text;
    else {
      const run: StyledRun = { text, bold: style.bold, italic: style.italic };
      if (style.mono) run.mono = true;
      if (style.href) run.href = style.href;
      line.push(run);
    }
    length += text.length;
    drawn += measure(text, style);
  };
  const breakLine = () => {
    lines.push(line);
    line = [];
    length = 0;
    drawn = 0;
  };
  for (const run of runs) {
    for (let piece of pdfText(run.text).match(/\s+|\S+/g) ?? []) {
      const space = /^\s/.test(piece);
      if (space) {
        if (length === 0 && lines.length > 0) continue;
        add(piece.replace(/\s/g, ' '), run);
        continue;
      }
      const over = () =>
        length + piece.length > width || (room !== undefined && drawn + measure(piece, run) > room.points);
      if (length > 0 && over()) breakLine();
      while (room && measure(piece, run) > room.points) {
        const end = fittingLength(piece, run, room);
        add(piece.slice(0, end), run);
        breakLine();
        piece = piece.slice(end);
      }
      if (piece) add(piece, run);
    }
  }
  if (line.length > 0 || lines.length === 0)
    lines.push(line.length ? line : [{ text: '', bold: false, italic: false }]);
  return lines;
}

// The page less a margin of 48 points on either side.
const LEFT = 48;
export const TEXT_WIDTH = 612 - 2 * LEFT;

type LineStyle = { size: number; indent?: number; gap: number; after: number };

function pushLines(out: PdfLine[], lines: StyledRun[][], style: LineStyle) {
  lines.forEach((r, i) =>
    out.push({
      runs: r,
      size: style.size,
      indent: style.indent ?? 0,
      gap: i === lines.length - 1 ? style.after : style.gap,
    }),
  );
}

function block(out: PdfLine[], runs: StyledRun[], width: number, style: LineStyle, ink: PdfInk) {
  const room = { points: TEXT_WIDTH - (style.indent ?? 0), size: style.size, ink };
  pushLines(out, wrapRuns(runs, width, room), style);
}

// Code keeps every line and its indentation; a line longer than the width goes on below.
function codeBlock(out: PdfLine[], lines: readonly string[]) {
  const drawn: StyledRun[][] = [];
  for (const line of lines) {
    const text = pdfText(line).replace(/\n/g, '');
    for (let at = 0; at === 0 || at < text.length; at += CODE_WIDTH)
      drawn.push([{ text: text.slice(at, at + CODE_WIDTH), bold: false, italic: false, mono: true }]);
  }
  pushLines(out, drawn, { size: 10, indent: 18, gap: 3, after: 10 });
}

const CODE_WIDTH = 74;
const CELL_PADDING = 12;
// Tables wider than this keep one line a row: columns that narrow hold no readable word.
const MOST_COLUMNS = 8;

// Column widths: each column as wide as its widest cell; when the table is wider than the
// page, the wide columns share what the narrow ones leave.
export function columnWidths(natural: readonly number[], room: number): number[] {
  const total = natural.reduce((a, b) => a + b, 0);
  if (total <= room) return [...natural];
  const fair = room / natural.length;
  const narrow = natural.filter((w) => w <= fair);
  const left = room - narrow.reduce((a, b) => a + b, 0);
  const wide = natural.filter((w) => w > fair).reduce((a, b) => a + b, 0);
  return natural.map((w) => (w <= fair ? w : (w / wide) * left));
}

function tableBlock(out: PdfLine[], table: Extract<Block, { kind: 'table' }>, ink: PdfInk) {
  const size = 11;
  const header = table.headers.length > 0;
  const rows = [table.headers, ...table.rows]
    .filter((row) => row.length > 0)
    .map((row, r) => row.map((cell) => styledRuns(cell, header && r === 0)));
  const columns = Math.max(...rows.map((row) => row.length));
  if (columns > MOST_COLUMNS) {
    rows.forEach((row, r) => {
      const runs = row.flatMap((cell, c) => (c ? [{ text: '   ', bold: false, italic: false }, ...cell] : cell));
      const last = r === rows.length - 1;
      block(out, runs, 78, { size, gap: 4, after: last ? 10 : 4 }, ink);
    });
    return;
  }
  const natural = Array.from(
    { length: columns },
    (_, c) =>
      Math.max(
        ...rows.map((row) => (row[c] ?? []).reduce((w, run) => w + runWidth(ink, pdfText(run.text), run, size), 0)),
      ) + CELL_PADDING,
  );
  const widths = columnWidths(natural, TEXT_WIDTH);
  const starts = widths.map((_, c) => widths.slice(0, c).reduce((a, b) => a + b, 0));
  rows.forEach((row, r) => {
    const wrapped = widths.map((w, c) =>
      wrapRuns(row[c] ?? [], Number.MAX_SAFE_INTEGER, { points: Math.max(w - CELL_PADDING, 6), size, ink }),
    );
    const height = Math.max(...wrapped.map((lines) => lines.length));
    for (let k = 0; k < height; k += 1) {
      const lastOfRow = k === height - 1;
      out.push({
        runs: [],
        cells: wrapped.map((lines, c) => ({ x: Number(starts[c].toFixed(2)), runs: lines[k] ?? [] })),
        size,
        indent: 0,
        gap: !lastOfRow ? 2 : r === rows.length - 1 ? 10 : header && r === 0 ? 6 : 4,
        ...(header && r === 0 && lastOfRow ? { rule: Number(TEXT_WIDTH.toFixed(2)) } : {}),
      });
    }
  });
}

const headingSize = { 1: 16, 2: 14, 3: 13 } as const;

const BULLET = '\u2022 ';

function blockLines(blocks: readonly Block[], ink: PdfInk): PdfLine[] {
  const out: PdfLine[] = [];
  for (const b of blocks) {
    if (b.kind === 'image') continue;
    if (b.kind === 'table') tableBlock(out, b, ink);
    else if (b.kind === 'code') codeBlock(out, codeLines(b));
    else if (b.kind === 'h' || isHeadingLike(b)) {
      const size = b.kind === 'h' ? headingSize[b.level] : 14;
      block(out, styledRuns(b.inlines, true), 62, { size, gap: 2, after: 8 }, ink);
    } else if (b.kind === 'li') {
      const prefix = b.ordered && b.index !== undefined ? `${b.index}. ` : BULLET;
      const runs = [{ text: prefix, bold: false, italic: false }, ...styledRuns(b.inlines)];
      block(out, runs, 72, { size: 11, indent: 18, gap: 2, after: 5 }, ink);
    } else block(out, styledRuns(b.inlines), 78, { size: 11, gap: 2, after: 9 }, ink);
  }
  return out;
}

export function replyPdfLines(text: string, ink: PdfInk): PdfLine[] {
  const out = blockLines(replyBlocks(text), ink);
  if (out.length === 0)
    out.push({ runs: [{ text: EMPTY_REPLY, bold: false, italic: false }], size: 11, indent: 0, gap: 2 });
  return out;
}

const LINK_COLOUR = '0.059 0.463 0.431 rg';
const points = (v: number) => Number(v.toFixed(2)).toString();

/** Where a link is drawn on its page, and the address it opens. */
export type PdfLink = { rect: [number, number, number, number]; href: string };

// The text operators of one line whose baseline is at y, each run at its own place (slanted when
// italic, in the link colour when a link); a table row's cells each start at their own offset.
function lineOps(ink: PdfInk, line: PdfLine, y: number, links: PdfLink[]): string[] {
  const ops: string[] = [];
  const place = (start: number, runs: readonly StyledRun[]) => {
    let x = LEFT + start;
    for (const run of runs) {
      if (!run.text) continue;
      const face = faceOf(run);
      const width = ink.width(face, run.text, line.size);
      const slant = run.italic ? ITALIC_SLANT : 0;
      ops.push(`1 0 ${slant} 1 ${points(x)} ${y} Tm`, `${FONT_NAME[face]} ${line.size} Tf`);
      if (run.href) ops.push(LINK_COLOUR);
      ops.push(`${ink.show(face, run.text)} Tj`);
      if (run.href) {
        ops.push('0 g');
        links.push({ rect: [x, y - line.size * 0.25, x + width, y + line.size * 0.9], href: run.href });
      }
      x += width;
    }
  };
  if (line.cells) for (const cell of line.cells) place(cell.x, cell.runs);
  else place(line.indent, line.runs);
  return ops;
}

// A thin grey rule under a header row.
const ruleOps = (width: number, y: number) => [
  'q',
  '0.75 G',
  '0.5 w',
  `${LEFT} ${y} m`,
  `${LEFT + width} ${y} l`,
  'S',
  'Q',
];

type Page = { graphics: string[]; text: string[]; links: PdfLink[] };
const newPage = (): Page => ({ graphics: [], text: [], links: [] });

function replyPages(ink: PdfInk, lines: readonly PdfLine[]): Page[] {
  const pages: Page[] = [newPage()];
  let y = 760;
  for (const line of lines) {
    if (y < 56 + line.size) {
      pages.push(newPage());
      y = 760;
    }
    const page = pages[pages.length - 1];
    page.text.push(...lineOps(ink, line, y, page.links));
    if (line.rule) page.graphics.push(...ruleOps(line.rule, y - 4));
    y -= line.size + line.gap;
  }
  return pages.map((p) =>
    p.text.length
      ? p
      : { ...newPage(), text: ['1 0 0 1 48 760 Tm', '/F1 11 Tf', `${ink.show('regular', EMPTY_REPLY)} Tj`] },
  );
}

const PAGE_BOX = '/MediaBox [0 0 612 792]';

function concat(parts: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function serialise(objects: readonly PdfObject[]): Uint8Array {
  const parts: Uint8Array[] = [];
  let length = 0;
  const write = (part: string | Uint8Array) => {
    const bytes = typeof part === 'string' ? asciiBytes(part) : part;
    parts.push(bytes);
    length += bytes.length;
  };
  write('%PDF-1.4\n');
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(length);
    write(`${i + 1} 0 obj\n`);
    if (typeof body === 'string') write(body);
    else {
      const extra = body.dictionary ? ` ${body.dictionary}` : '';
      write(`<< /Length ${body.bytes.length}${extra} >>\nstream\n`);
      write(body.bytes);
      write('\nendstream');
    }
    write('\nendobj\n');
  });
  const xref = length;
  let tail = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) tail += `${String(offset).padStart(10, '0')} 00000 n \n`;
  tail += `trailer << /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  write(tail);
  return concat(parts);
}

const rect = (r: PdfLink['rect']) => `[${r.map(points).join(' ')}]`;

// Only addresses a reader may open; each is written in ASCII, as a PDF string holds it.
const linkAnnotation = (link: PdfLink) =>
  `<< /Type /Annot /Subtype /Link /Rect ${rect(link.rect)} /Border [0 0 0] /A << /S /URI /URI (${uriString(link.href)}) >> >>`;

// The catalog, the page tree, each page's content and page, then the fonts the pages draw with.
function pdfOf(pages: readonly Page[], ink: PdfInk, prelude: readonly string[]): Uint8Array {
  const pageIds = pages.map((_, i) => 3 + 2 * i + 1);
  const objects: PdfObject[] = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`,
  ];
  const contents = pages.map((p) => [...p.graphics, 'BT', ...prelude, ...p.text, 'ET'].join('\n'));
  let next = 3 + 2 * pages.length;
  const fonts: string[] = [];
  const fontObjects: PdfObject[] = [];
  for (const face of ink.faces()) {
    const made = ink.fontObjects(face, next);
    fonts.push(`${FONT_NAME[face]} ${next} 0 R`);
    fontObjects.push(...made);
    next += made.length;
  }
  pages.forEach((page, i) => {
    objects.push({ dictionary: '', bytes: asciiBytes(contents[i]) });
    const annots = page.links.length ? ` /Annots [${page.links.map(linkAnnotation).join(' ')}]` : '';
    objects.push(
      `<< /Type /Page /Parent 2 0 R ${PAGE_BOX} /Contents ${3 + 2 * i} 0 R /Resources << /Font << ${fonts.join(' ')} >> >>${annots} >>`,
    );
  });
  return serialise([...objects, ...fontObjects]);
}

export function replyPdf(text: string, fonts: PdfFonts): Uint8Array {
  const ink = new PdfInk(fonts);
  return pdfOf(replyPages(ink, replyPdfLines(text, ink)), ink, []);
}

export type ChatLine = { role: 'user' | 'assistant'; content: string };

/**
 * One line of the whole-chat PDF: text, an attached file drawn as a pill, as on screen, or a
 * line of a reply drawn from its Markdown (`text` then holds its plain text).
 */
export type ChatPdfLine = { text: string; pill?: { badge: string }; drawn?: PdfLine };

const CHAT_SIZE = 11;
const CHAT_LEFT = LEFT;
export const CHAT_TEXT_WIDTH = TEXT_WIDTH;
const BADGE_SIZE = 8;
// A pill: padding, the badge (its text padded 4 points each side), a gap, the name, an end.
const PILL_PADDING = 4;
const PILL_GAP = 6;
const PILL_END = 8;

// The longest start of the word that fits the width, at least one character.
function fittingStart(word: string, width: number, widthOf: (text: string) => number): number {
  let end = 1;
  while (end < word.length && widthOf(word.slice(0, end + 1)) <= width) end += 1;
  return end;
}

// Words joined by single spaces while the line stays within the width; a word wider than a
// line is broken across lines.
export function wrapToWidth(line: string, width: number, ink: PdfInk): string[] {
  const widthOf = (text: string) => ink.width('regular', text, CHAT_SIZE);
  const out: string[] = [];
  let current = '';
  for (let word of line.split(/\s+/).filter(Boolean)) {
    if (current && widthOf(`${current} ${word}`) <= width) {
      current = `${current} ${word}`;
      continue;
    }
    if (current) out.push(current);
    while (widthOf(word) > width) {
      const end = fittingStart(word, width, widthOf);
      out.push(word.slice(0, end));
      word = word.slice(end);
    }
    current = word;
  }
  out.push(current);
  return out;
}

const badgeOf = (name: string) => (name.split('.').pop() ?? '').slice(0, 4).toUpperCase();
const badgeWidth = (ink: PdfInk, badge: string) => ink.width('regular', badge, BADGE_SIZE) + 8;

// The file's name as the pill holds it: cut with "…" when the pill would pass the margin.
function pillName(ink: PdfInk, name: string, badge: string): string {
  const widthOf = (text: string) => ink.width('regular', text, CHAT_SIZE);
  const room = CHAT_TEXT_WIDTH - PILL_PADDING - badgeWidth(ink, badge) - PILL_GAP - PILL_END;
  if (widthOf(name) <= room) return name;
  const chars = [...name];
  let end = chars.length;
  while (end > 0 && widthOf(`${chars.slice(0, end).join('')}\u2026`) > room) end -= 1;
  return `${chars.slice(0, end).join('')}\u2026`;
}

const lineText = (line: PdfLine) =>
  (line.cells ? line.cells.map((c) => c.runs) : [line.runs])
    .map((runs) => runs.map((r) => r.text).join(''))
    .join('   ');

// A reply is drawn as on screen: headings, emphasis, lists, tables and code.
function replyLines(content: string, ink: PdfInk): ChatPdfLine[] {
  const blocks = content.trim() ? parseReply([{ kind: 'text', text: content.replace(/\r\n/g, '\n') }]) : [];
  return blockLines(blocks, ink).map((drawn) => ({ text: lineText(drawn), drawn }));
}

function messageLines(message: ChatLine, ink: PdfInk): ChatPdfLine[] {
  if (message.role === 'assistant') return replyLines(message.content, ink);
  const pieces = splitFilePills(message.content);
  const out: ChatPdfLine[] = [];
  for (const piece of pieces) {
    if (piece.kind === 'file') {
      const name = pdfText(piece.name).replace(/\s/g, ' ');
      const badge = badgeOf(name);
      out.push({ text: pillName(ink, name, badge), pill: { badge } });
      continue;
    }
    // The line break before and after a pill belongs to the pill's own line.
    const text = piece.text.replace(/^\n/, '').replace(/\n$/, '');
    if (!text && pieces.length > 1) continue;
    for (const textLine of pdfText(text).split('\n'))
      out.push(...wrapToWidth(textLine, CHAT_TEXT_WIDTH, ink).map((t) => ({ text: t })));
  }
  return out;
}

export function chatPdfLines(messages: readonly ChatLine[], ink: PdfInk): ChatPdfLine[] {
  const lines: ChatPdfLine[] = [{ text: 'Orvane chat' }, { text: '' }];
  if (messages.length === 0) lines.push({ text: 'Empty chat.' });
  for (const message of messages) {
    lines.push({ text: message.role === 'user' ? 'You' : 'Orvane' });
    lines.push(...messageLines(message, ink));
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
function pillOps(ink: PdfInk, line: ChatPdfLine & { pill: { badge: string } }, y: number) {
  const badge = badgeWidth(ink, line.pill.badge);
  const nameX = CHAT_LEFT + PILL_PADDING + badge + PILL_GAP;
  const width = nameX - CHAT_LEFT + ink.width('regular', line.text, CHAT_SIZE) + PILL_END;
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
    `${ink.show('regular', line.pill.badge)} Tj`,
    '0 g',
    `/F1 ${CHAT_SIZE} Tf`,
    `1 0 0 1 ${Number(nameX.toFixed(2))} ${y} Tm`,
    `${ink.show('regular', line.text)} Tj`,
  ];
  return { graphics, text };
}

export function chatPdf(messages: readonly ChatLine[], fonts: PdfFonts): Uint8Array {
  const ink = new PdfInk(fonts);
  const pages: Page[] = [newPage()];
  let y = 770;
  // A drawn line leaves its own font set; a plain line sets the chat's again.
  let plainFont = true;
  for (const line of chatPdfLines(messages, ink)) {
    if (y < 56) {
      pages.push(newPage());
      y = 770;
      plainFont = true;
    }
    const page = pages[pages.length - 1];
    if (line.drawn) {
      page.text.push(...lineOps(ink, line.drawn, y, page.links));
      if (line.drawn.rule) page.graphics.push(...ruleOps(line.drawn.rule, y - 4));
      plainFont = false;
      y -= line.drawn.size + line.drawn.gap;
      continue;
    }
    if (!plainFont) page.text.push(`/F1 ${CHAT_SIZE} Tf`);
    plainFont = true;
    if (line.pill) {
      const ops = pillOps(ink, { ...line, pill: line.pill }, y);
      page.graphics.push(...ops.graphics);
      page.text.push(...ops.text);
    } else page.text.push(`1 0 0 1 ${CHAT_LEFT} ${y} Tm`, `${ink.show('regular', line.text)} Tj`);
    y -= 16;
  }
  return pdfOf(pages, ink, [`/F1 ${CHAT_SIZE} Tf`]);
}

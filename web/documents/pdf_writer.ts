// The PDF writer of its own: PDF 1.4, the standard Helvetica and Courier fonts, US Letter pages,
// printable ASCII only. A reply becomes styled lines drawn from its Markdown (tables in columns,
// code in Courier line by line); a whole chat becomes the user's plain lines, with attached
// files as pills, and the replies drawn the same way. Lines wrap by their drawn width. Pure.
import { splitFilePills } from '../chat/prompt';
import { helveticaWidth } from './pdf_metrics';
import { parseReply, type Block } from '../chat/render/index';
import { codeLines, isHeadingLike, replyBlocks, styledRuns, EMPTY_REPLY, type StyledRun } from './reply_blocks';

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

// The drawn width of a run's text. Bold Helvetica is up to a tenth wider than the regular
// metrics; Courier is 600 units a character.
export function runWidth(text: string, run: Pick<StyledRun, 'bold' | 'mono'>, size: number): number {
  if (run.mono) return (text.length * 600 * size) / 1000;
  return helveticaWidth(text, size) * (run.bold ? 1.1 : 1);
}

/** A line's room in points, and the size it is drawn at. */
export type Room = { points: number; size: number };

// The longest start of the piece that fits the room, at least one character.
function fittingLength(piece: string, run: StyledRun, room: Room): number {
  let end = 1;
  while (end < piece.length && runWidth(piece.slice(0, end + 1), run, room.size) <= room.points) end += 1;
  return end;
}

/**
 * Wraps runs at `width` characters, and within `room` when given: a word never breaks at white
 * space, white space never breaks a line, and a word wider than the room is cut across lines.
 */
export function wrapRuns(
  runs: readonly StyledRun[],
  width: number,
  room?: Room,
  ascii: (text: string) => string = replyAscii,
): StyledRun[][] {
  const lines: StyledRun[][] = [];
  let line: StyledRun[] = [];
  let length = 0;
  let drawn = 0;
  // A hair of tolerance, so that a column measured to fit its widest word still holds it.
  const measure = (text: string, style: StyledRun) => (room ? runWidth(text, style, room.size) - 0.01 : 0);
  const add = (text: string, style: StyledRun) => {
    const last = line[line.length - 1];
    if (last && last.bold === style.bold && last.italic === style.italic && last.mono === style.mono) last.text += text;
    else
      line.push(
        style.mono
          ? { text, bold: style.bold, italic: style.italic, mono: true }
          : { text, bold: style.bold, italic: style.italic },
      );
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
    for (let piece of ascii(run.text).match(/\s+|\S+/g) ?? []) {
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

type Mapping = { ascii: (text: string) => string };

function block(out: PdfLine[], runs: StyledRun[], width: number, style: LineStyle, map: Mapping) {
  const room = { points: TEXT_WIDTH - (style.indent ?? 0), size: style.size };
  pushLines(out, wrapRuns(runs, width, room, map.ascii), style);
}

// Code keeps every line and its indentation; a line longer than the width goes on below.
function codeBlock(out: PdfLine[], lines: readonly string[], map: Mapping) {
  const drawn: StyledRun[][] = [];
  for (const line of lines) {
    const text = map.ascii(line).replace(/\n/g, '');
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

function tableBlock(out: PdfLine[], table: Extract<Block, { kind: 'table' }>, map: Mapping) {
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
      block(out, runs, 78, { size, gap: 4, after: last ? 10 : 4 }, map);
    });
    return;
  }
  const natural = Array.from(
    { length: columns },
    (_, c) =>
      Math.max(
        ...rows.map((row) => (row[c] ?? []).reduce((w, run) => w + runWidth(map.ascii(run.text), run, size), 0)),
      ) + CELL_PADDING,
  );
  const widths = columnWidths(natural, TEXT_WIDTH);
  const starts = widths.map((_, c) => widths.slice(0, c).reduce((a, b) => a + b, 0));
  rows.forEach((row, r) => {
    const wrapped = widths.map((w, c) =>
      wrapRuns(row[c] ?? [], Number.MAX_SAFE_INTEGER, { points: Math.max(w - CELL_PADDING, 6), size }, map.ascii),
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

function blockLines(blocks: readonly Block[], map: Mapping & { bullet: string }): PdfLine[] {
  const out: PdfLine[] = [];
  for (const b of blocks) {
    if (b.kind === 'image') continue;
    if (b.kind === 'table') tableBlock(out, b, map);
    else if (b.kind === 'code') codeBlock(out, codeLines(b), map);
    else if (b.kind === 'h' || isHeadingLike(b)) {
      const size = b.kind === 'h' ? headingSize[b.level] : 14;
      block(out, styledRuns(b.inlines, true), 62, { size, gap: 2, after: 8 }, map);
    } else if (b.kind === 'li') {
      const prefix = b.ordered && b.index !== undefined ? `${b.index}. ` : map.bullet;
      const runs = [{ text: prefix, bold: false, italic: false }, ...styledRuns(b.inlines)];
      block(out, runs, 72, { size: 11, indent: 18, gap: 2, after: 5 }, map);
    } else block(out, styledRuns(b.inlines), 78, { size: 11, gap: 2, after: 9 }, map);
  }
  return out;
}

export function replyPdfLines(text: string): PdfLine[] {
  const out = blockLines(replyBlocks(text), { ascii: replyAscii, bullet: '\u2022 ' });
  if (out.length === 0)
    out.push({ runs: [{ text: EMPTY_REPLY, bold: false, italic: false }], size: 11, indent: 0, gap: 2 });
  return out;
}

const fontOf = (run: StyledRun) => (run.mono ? '/F4' : run.bold ? '/F2' : run.italic ? '/F3' : '/F1');

// The text operators of one line whose baseline is at y; a table row's cells each get their own
// text matrix.
function lineOps(line: PdfLine, y: number): string[] {
  const ops: string[] = [];
  const place = (x: number, runs: readonly StyledRun[]) => {
    ops.push(`1 0 0 1 ${LEFT + x} ${y} Tm`);
    for (const run of runs) {
      if (!run.text) continue;
      ops.push(`${fontOf(run)} ${line.size} Tf`, `(${escapePdfText(run.text)}) Tj`);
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

type Page = { graphics: string[]; text: string[] };

function replyPages(lines: readonly PdfLine[]): Page[] {
  const pages: Page[] = [{ graphics: [], text: [] }];
  let y = 760;
  for (const line of lines) {
    if (y < 56 + line.size) {
      pages.push({ graphics: [], text: [] });
      y = 760;
    }
    const page = pages[pages.length - 1];
    page.text.push(...lineOps(line, y));
    if (line.rule) page.graphics.push(...ruleOps(line.rule, y - 4));
    y -= line.size + line.gap;
  }
  return pages.map((p) =>
    p.text.length ? p : { graphics: [], text: ['1 0 0 1 48 760 Tm', '/F1 11 Tf', `(${EMPTY_REPLY}) Tj`] },
  );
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

const REPLY_FONTS = ['Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Courier'];
const REPLY_RESOURCES = '/F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R';

export function replyPdf(text: string): Uint8Array {
  return pdfOf(
    replyPages(replyPdfLines(text)).map((p) => [...p.graphics, 'BT', ...p.text, 'ET']),
    REPLY_FONTS,
    REPLY_RESOURCES,
  );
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

const lineText = (line: PdfLine) =>
  (line.cells ? line.cells.map((c) => c.runs) : [line.runs])
    .map((runs) => runs.map((r) => r.text).join(''))
    .join('   ');

// A reply is drawn as on screen: headings, emphasis, lists, tables and code.
function replyLines(content: string): ChatPdfLine[] {
  const blocks = content.trim() ? parseReply([{ kind: 'text', text: content.replace(/\r\n/g, '\n') }]) : [];
  return blockLines(blocks, { ascii: chatAscii, bullet: '\u2022 ' }).map((drawn) => ({ text: lineText(drawn), drawn }));
}

function messageLines(message: ChatLine): ChatPdfLine[] {
  if (message.role === 'assistant') return replyLines(message.content);
  const pieces = splitFilePills(message.content);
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
  const pages: Page[] = [{ graphics: [], text: [] }];
  let y = 770;
  // A drawn line leaves its own font set; a plain line sets the chat's again.
  let plainFont = true;
  for (const line of chatPdfLines(messages)) {
    if (y < 56) {
      pages.push({ graphics: [], text: [] });
      y = 770;
      plainFont = true;
    }
    const page = pages[pages.length - 1];
    if (line.drawn) {
      page.text.push(...lineOps(line.drawn, y));
      if (line.drawn.rule) page.graphics.push(...ruleOps(line.drawn.rule, y - 4));
      plainFont = false;
      y -= line.drawn.size + line.drawn.gap;
      continue;
    }
    if (!plainFont) page.text.push(`/F1 ${CHAT_SIZE} Tf`);
    plainFont = true;
    if (line.pill) {
      const ops = pillOps({ ...line, pill: line.pill }, y);
      page.graphics.push(...ops.graphics);
      page.text.push(...ops.text);
    } else page.text.push(`1 0 0 1 ${CHAT_LEFT} ${y} Tm`, `(${escapePdfText(line.text)}) Tj`);
    y -= 16;
  }
  return pdfOf(
    pages.map((p) => [...p.graphics, 'BT', `/F1 ${CHAT_SIZE} Tf`, ...p.text, 'ET']),
    REPLY_FONTS,
    REPLY_RESOURCES,
  );
}

// From the display runs of an answer to its blocks. Each line starts one block (a few kinds
// read on over following lines). The same reader serves a committed answer and one that is
// streaming: `ReplyParser` keeps every block whose lines are finished and that looked at no
// line still being written, and reads again only from there.
import { sharedPrefixLength } from '../../lib/code_points';
import { firstAbove } from '../../lib/sorted';
import type { DisplayRun } from '../display_runs';
import type { Block, Inline } from './blocks';
import { markedText, markerClose, markerOpen, parseInlines } from './inline';
import { afterOtherBlock, indentOf, placeItem, type ListLevels } from './list_levels';
import { imageSource } from './targets';
import { convertInlineTex, texToText } from './tex';

// ---- Joining runs into text ----

const specialSpaces = /[\u00A0\u2000-\u200A\u202F\u205F]/g;

function plainSegment(text: string): string {
  return text
    .replace(/[\uE000\uE001\r]/g, '')
    .replace(specialSpaces, ' ')
    .replace(/[\u2010\u2011]/g, '-');
}

// A pill or cipher run becomes a marker naming its entry in `marked`; a cipher run that spans
// lines gets one marker per line so that its line breaks still separate blocks.
function appendSegment(run: DisplayRun, marked: DisplayRun[]): string {
  if (run.kind === 'text' && !run.cipher) return plainSegment(run.text);
  if (run.kind === 'pii') {
    marked.push(run);
    return `${markerOpen}${marked.length - 1}${markerClose}`;
  }
  return run.text
    .replace(/\r/g, '')
    .split('\n')
    .map((piece) => {
      if (!piece) return '';
      marked.push({ kind: 'text', text: piece, cipher: true });
      return `${markerOpen}${marked.length - 1}${markerClose}`;
    })
    .join('\n');
}

// Two runs that give the same segment and the same marked entries.
function sameRun(a: DisplayRun, b: DisplayRun): boolean {
  if (a === b) return true;
  if (a.kind !== b.kind || a.text !== b.text) return false;
  if (a.kind === 'text') return !a.cipher === !(b as Extract<DisplayRun, { kind: 'text' }>).cipher;
  const pill = b as Extract<DisplayRun, { kind: 'pii' }>;
  return a.placeholder === pill.placeholder && a.type === pill.type && a.restored === pill.restored;
}

// The text of the plain runs from `from` on, up to the first pill or cipher run.
function plainFrom(runs: readonly DisplayRun[], segments: readonly string[], from: number): string {
  let to = from;
  while (to < runs.length && runs[to].kind === 'text' && !(runs[to] as { cipher?: true }).cipher) to++;
  return to === from ? '' : segments.slice(from, to).join('');
}

// ---- Reading lines ----

type Read = { blocks: Block[]; next: number };
// What a block read leaves for the next: the list levels (Read's `levels` when it changed them).
type Placed = Read & { levels: ListLevels };

class LineSource {
  examined = -1;
  private readonly converted: (string | undefined)[] = [];

  constructor(
    readonly lines: readonly string[],
    readonly marked: readonly DisplayRun[],
  ) {}

  get count(): number {
    return this.lines.length;
  }

  /** Line `j` as written; reading past the end records that the end was consulted. */
  raw(j: number): string | undefined {
    if (j > this.examined) this.examined = Math.min(j, this.lines.length);
    return this.lines[j];
  }

  /** Line `j` with its inline TeX turned into text. */
  text(j: number): string | undefined {
    const raw = this.raw(j);
    if (raw === undefined) return undefined;
    return (this.converted[j] ??= convertInlineTex(raw));
  }

  inlines(text: string): Inline[] {
    return parseInlines(text, this.marked);
  }
}

const isBlank = (line: string) => line.trim() === '';
const photoStart = /^\s*!?\[photo\]\(/i;
const mathStart = /^\s*(\\\[|\$\$)/;
const fenceStart = /^\s*```/;
const heading = /^ {0,3}(#{1,6})[ \t]+(.*\S)[ \t]*$/;
const ordered = /^\s*(\d{1,9})[.)](?:[ \t]+(.*))?$/;
const numberOnly = /^\s*(\*\*)?(\d{1,9})\1\s*$/;
const bullet = /^\s*[-*•](?:[ \t]+(.*))?$/;
const quote = /^ {0,3}(?:>[ \t]?)+(.*)$/;
const separatorCell = /^:?-{3,}:?$/;
const splitHeading = /^(Disposition|Holdings|Why|Summary|Timeline|Risks|Background|Discussion)\.?[ \t]+(\S.*)$/i;
const zeroWidth = /[\u200B-\u200D\u2060\uFEFF]/g;
const emptyItem = /^[\p{P}\s•*]*$/u;
const base64Line = /^[A-Za-z0-9+/=]*\)?$/;
const photoLimit = 6_000_000;

function cells(line: string): string[] {
  let t = line.trim();
  if (t.startsWith('|')) t = t.slice(1);
  if (t.endsWith('|')) t = t.slice(0, -1);
  return t.split('|').map((cell) => cell.trim());
}

function tableWidth(src: LineSource, j: number): number {
  const line = src.text(j);
  if (line === undefined || !line.includes('|')) return 0;
  const n = cells(line).length;
  return n >= 2 ? n : 0;
}

function startsTable(src: LineSource, j: number): boolean {
  const width = tableWidth(src, j);
  if (width === 0) return false;
  const next = src.text(j + 1);
  if (next === undefined || !next.includes('|')) return false;
  const separator = cells(next);
  return separator.length === width && separator.every((cell) => separatorCell.test(cell));
}

function startsBlock(src: LineSource, j: number): boolean {
  const raw = src.raw(j)!;
  const t = src.text(j)!;
  return (
    photoStart.test(raw) ||
    mathStart.test(raw) ||
    fenceStart.test(raw) ||
    startsTable(src, j) ||
    heading.test(t) ||
    ordered.test(t) ||
    numberOnly.test(t) ||
    bullet.test(t) ||
    quote.test(t)
  );
}

// The next non-empty line after `i` that starts no block of its own, taken as an item's text.
function itemContinuation(src: LineSource, i: number): number | undefined {
  for (let j = i + 1; j <= src.count; j++) {
    const raw = src.raw(j);
    if (raw === undefined) return undefined;
    if (isBlank(raw)) continue;
    return startsBlock(src, j) ? undefined : j;
  }
  return undefined;
}

function readPhoto(src: LineSource, i: number): Read | undefined {
  const first = src.raw(i)!.trim();
  const open = first.indexOf('(');
  let target = first.slice(open + 1);
  let next = i + 1;
  if (!target.endsWith(')')) {
    if (!/^data:/i.test(target)) {
      // Closed inside the line with text after it: an ordinary line. Unclosed: nothing yet.
      return target.includes(')') ? undefined : { blocks: [], next };
    }
    // Only inline data reads on, and only over lines of Base64, so an unclosed photo cannot
    // take the rest of the answer with it.
    for (;;) {
      const line = src.raw(next);
      if (line === undefined) return { blocks: [], next };
      const piece = line.trim();
      if (!base64Line.test(piece) || target.length + piece.length > photoLimit + 1) return { blocks: [], next };
      target += piece;
      next++;
      if (piece.endsWith(')')) break;
    }
  }
  const source = imageSource(target.slice(0, -1).trim());
  if (!source) return { blocks: [], next };
  const href = source.kind === 'made' ? `orvane-made:${source.name}` : source.href;
  return { blocks: [{ kind: 'image', href, alt: 'Photo' }], next };
}

function readMath(src: LineSource, i: number): Read {
  const first = src.raw(i)!.trimStart();
  const opener = first.startsWith('$$') ? '$$' : '\\[';
  const closer = opener === '$$' ? '$$' : '\\]';
  const parts: string[] = [];
  let rest = first.slice(opener.length);
  let j = i;
  let after = '';
  for (;;) {
    const close = rest.indexOf(closer);
    if (close >= 0) {
      parts.push(rest.slice(0, close));
      after = rest.slice(close + closer.length).trim();
      break;
    }
    parts.push(rest);
    const line = src.raw(++j);
    if (line === undefined) break;
    rest = line;
  }
  const tex = texToText(parts.join('\n')).trim();
  const blocks: Block[] = [];
  if (tex) blocks.push({ kind: 'code', inlines: markedText(tex, src.marked, {}) });
  if (after) blocks.push({ kind: 'p', inlines: src.inlines(convertInlineTex(after)) });
  return { blocks, next: j + 1 };
}

function readFence(src: LineSource, i: number): Read {
  const body: string[] = [];
  let j = i + 1;
  for (let line = src.raw(j); line !== undefined && !fenceStart.test(line); line = src.raw(++j)) body.push(line);
  const text = body.join('\n');
  const blocks: Block[] = text.trim() ? [{ kind: 'code', inlines: markedText(text, src.marked, {}) }] : [];
  return { blocks, next: j + 1 };
}

function readTable(src: LineSource, i: number): Read {
  const width = tableWidth(src, i);
  const row = (j: number) => cells(src.text(j)!).map((cell) => src.inlines(cell));
  const headers = row(i);
  const rows: Inline[][][] = [];
  let j = i + 2;
  while (tableWidth(src, j) === width) rows.push(row(j++));
  return { blocks: [{ kind: 'table', headers, rows }], next: j };
}

function readHeading(src: LineSource, i: number, match: RegExpExecArray): Read {
  const level = Math.min(match[1].length, 3) as 1 | 2 | 3;
  const text = match[2].replace(/[ \t]+#+$/, '');
  const split = splitHeading.exec(text);
  if (!split) return { blocks: [{ kind: 'h', level, inlines: src.inlines(text) }], next: i + 1 };
  return {
    blocks: [
      { kind: 'h', level, inlines: src.inlines(split[1]) },
      { kind: 'p', inlines: src.inlines(split[2]) },
    ],
    next: i + 1,
  };
}

// An item whose own text is empty (or only emphasis marks) takes the next plain line.
function itemText(src: LineSource, i: number, own: string): { text: string; next: number } {
  if (!/^[*_\s]*$/.test(own)) return { text: own, next: i + 1 };
  const j = itemContinuation(src, i);
  return j === undefined ? { text: '', next: i + 1 } : { text: src.text(j)!, next: j + 1 };
}

const droppedItem = (text: string) => emptyItem.test(text.replace(zeroWidth, ''));

function readItem(src: LineSource, i: number, own: string, number: number | undefined, item: ListItem): Placed {
  const { text, next } = itemText(src, i, own);
  if (droppedItem(text)) return { blocks: [], next, levels: item.levels };
  const inlines = src.inlines(text);
  const placed = placeItem(item.levels, item.indent, number);
  const depth = placed.depth ? { depth: placed.depth } : {};
  const block: Block =
    number === undefined
      ? { kind: 'li', ...depth, inlines }
      : { kind: 'li', ordered: true, index: placed.index, ...depth, inlines };
  return { blocks: [block], next, levels: placed.levels };
}

// The list levels before an item, and the indentation of the line it starts on.
type ListItem = { levels: ListLevels; indent: number };

function readBlock(src: LineSource, i: number, levels: ListLevels): Placed {
  const raw = src.raw(i)!;
  if (isBlank(raw)) return { blocks: [], next: i + 1, levels };
  const item: ListItem = { levels, indent: indentOf(raw) };
  const other = (read: Read): Placed => ({
    ...read,
    levels: read.blocks.length ? afterOtherBlock(levels, item.indent) : levels,
  });
  if (photoStart.test(raw)) {
    const photo = readPhoto(src, i);
    if (photo) return other(photo);
  }
  if (mathStart.test(raw)) return other(readMath(src, i));
  if (fenceStart.test(raw)) return other(readFence(src, i));
  if (startsTable(src, i)) return other(readTable(src, i));
  const t = src.text(i)!;
  const h = heading.exec(t);
  if (h) return other(readHeading(src, i, h));
  const o = ordered.exec(t);
  if (o) return readItem(src, i, o[2] ?? '', Number(o[1]), item);
  const n = numberOnly.exec(t);
  if (n) {
    const j = itemContinuation(src, i);
    if (j !== undefined) return { ...readItem(src, j, src.text(j)!, Number(n[2]), item), next: j + 1 };
  }
  const b = bullet.exec(t);
  if (b) return readItem(src, i, b[1] ?? '', undefined, item);
  // A quoted line is drawn as a quote; its ">" marks are not text.
  const q = quote.exec(t);
  const line = q ? q[1] : t;
  const inlines = line.trim() ? src.inlines(line) : [];
  const block: Block = q ? { kind: 'p', quote: true, inlines } : { kind: 'p', inlines };
  return other({ blocks: inlines.length ? [block] : [], next: i + 1 });
}

// ---- The parser ----

type Checkpoint = { at: number; dependsOn: number; blocks: number; levels: ListLevels };

/**
 * Parses the runs of one answer, again and again as it grows. Runs that read as in the previous
 * call are taken as unchanged; a block is kept, as the same object, when it depends only on
 * unchanged text and on lines that are finished.
 */
export class ReplyParser {
  private runs: readonly DisplayRun[] = [];
  private segments: string[] = [];
  private ends: number[] = [];
  private markedAfter: number[] = [];
  private marked: DisplayRun[] = [];
  private checkpoints: Checkpoint[] = [];
  private settled: Block[] = [];

  update(runs: readonly DisplayRun[], final: boolean): Block[] {
    const unchanged = this.join(runs);
    while (this.checkpoints.length && this.checkpoints.at(-1)!.dependsOn > unchanged) this.checkpoints.pop();
    const checkpoint = this.checkpoints.at(-1);
    const start = checkpoint?.at ?? 0;
    this.settled.length = checkpoint?.blocks ?? 0;

    const lines = this.textFrom(start).split('\n');
    const src = new LineSource(lines, this.marked);
    const finished = final ? lines.length : lines.length - 1;
    const open: Block[] = [];
    const offsets = [start];
    let settling = !final;
    let levels = checkpoint?.levels ?? [];
    for (let i = 0; i < lines.length;) {
      src.examined = i;
      const read = readBlock(src, i, levels);
      levels = read.levels;
      for (let j = i; j < read.next && j < lines.length; j++) offsets[j + 1] = offsets[j] + lines[j].length + 1;
      if (settling && src.examined < finished) {
        this.settled.push(...read.blocks);
        this.checkpoints.push({
          at: offsets[read.next],
          dependsOn: this.lineEnd(src.examined, offsets, lines),
          blocks: this.settled.length,
          levels,
        });
      } else {
        settling = false;
        open.push(...read.blocks);
      }
      i = read.next;
    }
    if (this.settled.length + open.length === 0) return this.wholeAsParagraph();
    return open.length ? this.settled.concat(open) : this.settled.slice();
  }

  // The offset just past the line break that ends line `j`: the text a block depended on.
  private lineEnd(j: number, offsets: number[], lines: readonly string[]): number {
    for (let k = offsets.length - 1; k <= j; k++) offsets[k + 1] = offsets[k] + lines[k].length + 1;
    return offsets[j + 1];
  }

  // Reuses the segments of the runs that read as before (the same objects, or new ones with the
  // same content, as a streamed answer's open part gives them on every draw); returns the length
  // of text that did not change: theirs, and what the plain runs after them share with the old
  // ones (the open run grew, or was cut into a finished line and a new open run).
  private join(runs: readonly DisplayRun[]): number {
    let same = 0;
    const limit = Math.min(runs.length, this.runs.length);
    while (same < limit && sameRun(runs[same], this.runs[same])) same++;
    const oldTail = plainFrom(this.runs, this.segments, same);
    this.segments.length = same;
    this.ends.length = same;
    this.markedAfter.length = same;
    this.marked.length = same ? this.markedAfter[same - 1] : 0;
    for (let k = same; k < runs.length; k++) {
      const segment = appendSegment(runs[k], this.marked);
      this.segments.push(segment);
      this.ends.push((this.ends.at(-1) ?? 0) + segment.length);
      this.markedAfter.push(this.marked.length);
    }
    this.runs = runs;
    const shared = oldTail ? sharedPrefixLength(oldTail, plainFrom(runs, this.segments, same)) : 0;
    return (same ? this.ends[same - 1] : 0) + shared;
  }

  private textFrom(start: number): string {
    const lo = firstAbove(this.ends, start);
    if (lo >= this.segments.length) return '';
    const first = this.segments[lo].slice(start - (lo ? this.ends[lo - 1] : 0));
    return lo + 1 < this.segments.length ? first + this.segments.slice(lo + 1).join('') : first;
  }

  private wholeAsParagraph(): Block[] {
    const text = this.segments.join('').replace(/\s+/g, ' ').trim();
    const inlines = text ? parseInlines(text, this.marked) : [];
    return inlines.length ? [{ kind: 'p', inlines }] : [];
  }
}

/** The blocks of a committed answer. */
export function parseReply(runs: readonly DisplayRun[]): Block[] {
  return new ReplyParser().update(runs, true);
}

// A TrueType font read as far as a PDF needs it: the glyph of a character, each glyph's advance,
// the figures of its font descriptor, and a subset that keeps the outlines of the glyphs a
// document draws. Glyph ids stay as they are in the whole font, so a subset's glyphs are drawn
// by their own ids (CIDToGIDMap /Identity); the outlines left out cost a few zero bytes. Pure.

type Table = { offset: number; length: number };

export type TrueTypeFont = {
  /** The PostScript name the PDF names the font by. */
  name: string;
  bytes: Uint8Array;
  tables: ReadonlyMap<string, Table>;
  unitsPerEm: number;
  ascent: number;
  descent: number;
  capHeight: number;
  bbox: readonly [number, number, number, number];
  numGlyphs: number;
  /** Each glyph's advance in font units. */
  advances: Uint16Array;
  /** Code point to glyph id. */
  glyphs: ReadonlyMap<number, number>;
};

const REQUIRED = ['head', 'hhea', 'maxp', 'hmtx', 'loca', 'glyf', 'cmap'];

class Reader {
  private readonly view: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  u16 = (at: number) => this.view.getUint16(at);
  i16 = (at: number) => this.view.getInt16(at);
  u32 = (at: number) => this.view.getUint32(at);
  tag = (at: number) => String.fromCharCode(...this.bytes.subarray(at, at + 4));
}

function readTables(r: Reader): Map<string, Table> {
  const tables = new Map<string, Table>();
  const count = r.u16(4);
  for (let i = 0; i < count; i += 1) {
    const at = 12 + 16 * i;
    const table = { offset: r.u32(at + 8), length: r.u32(at + 12) };
    if (table.offset + table.length > r.bytes.length) throw new RangeError('table past the end');
    tables.set(r.tag(at), table);
  }
  return tables;
}

// Format 4 (the Basic Multilingual Plane) and format 12 (every plane) of the Windows Unicode
// subtables; the fuller one wins.
function readCmap(r: Reader, cmap: Table): Map<number, number> {
  const glyphs = new Map<number, number>();
  const count = r.u16(cmap.offset + 2);
  let best: { at: number; format: number } | null = null;
  for (let i = 0; i < count; i += 1) {
    const record = cmap.offset + 4 + 8 * i;
    const platform = r.u16(record);
    const encoding = r.u16(record + 2);
    const at = cmap.offset + r.u32(record + 4);
    const format = r.u16(at);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode || (format !== 4 && format !== 12)) continue;
    if (!best || (format === 12 && best.format === 4)) best = { at, format };
  }
  if (!best) return glyphs;
  const { at } = best;
  if (best.format === 12) {
    const groups = r.u32(at + 12);
    for (let g = 0; g < groups; g += 1) {
      const group = at + 16 + 12 * g;
      const start = r.u32(group);
      const end = Math.min(r.u32(group + 4), 0x10ffff);
      const first = r.u32(group + 8);
      for (let c = start; c <= end; c += 1) glyphs.set(c, first + c - start);
    }
    return glyphs;
  }
  const segments = r.u16(at + 6) / 2;
  const ends = at + 14;
  const starts = ends + 2 * segments + 2;
  const deltas = starts + 2 * segments;
  const ranges = deltas + 2 * segments;
  for (let s = 0; s < segments; s += 1) {
    const start = r.u16(starts + 2 * s);
    const end = r.u16(ends + 2 * s);
    const delta = r.i16(deltas + 2 * s);
    const range = r.u16(ranges + 2 * s);
    for (let c = start; c <= end && c !== 0xffff; c += 1) {
      let glyph = range === 0 ? c : r.u16(ranges + 2 * s + range + 2 * (c - start));
      if (range !== 0 && glyph === 0) continue;
      glyph = (glyph + delta) & 0xffff;
      if (glyph !== 0) glyphs.set(c, glyph);
    }
  }
  return glyphs;
}

/** The font, or null when the bytes are no TrueType font this reader can draw with. */
export function readTrueType(bytes: Uint8Array, name: string): TrueTypeFont | null {
  try {
    const r = new Reader(bytes);
    if (r.u32(0) !== 0x00010000 && r.tag(0) !== 'true') return null;
    const tables = readTables(r);
    if (REQUIRED.some((tag) => !tables.has(tag))) return null;
    const head = tables.get('head')!.offset;
    const hhea = tables.get('hhea')!.offset;
    const numGlyphs = r.u16(tables.get('maxp')!.offset + 4);
    const longMetrics = Math.min(r.u16(hhea + 34), numGlyphs);
    const hmtx = tables.get('hmtx')!.offset;
    const advances = new Uint16Array(numGlyphs);
    for (let g = 0; g < numGlyphs; g += 1) advances[g] = r.u16(hmtx + 4 * Math.min(g, longMetrics - 1));
    const os2 = tables.get('OS/2');
    const ascent = r.i16(hhea + 4);
    const capHeight = os2 && r.u16(os2.offset) >= 2 ? r.i16(os2.offset + 88) : ascent;
    return {
      name,
      bytes,
      tables,
      unitsPerEm: r.u16(head + 18),
      ascent,
      descent: r.i16(hhea + 6),
      capHeight,
      bbox: [r.i16(head + 36), r.i16(head + 38), r.i16(head + 40), r.i16(head + 42)],
      numGlyphs,
      advances,
      glyphs: readCmap(r, tables.get('cmap')!),
    };
  } catch {
    return null;
  }
}

/** A glyph's advance in thousandths of the font size, as a PDF's widths give it. */
export const advanceOf = (font: TrueTypeFont, glyph: number) =>
  Math.round(((font.advances[glyph] ?? 0) * 1000) / font.unitsPerEm);

function glyphRanges(r: Reader, font: TrueTypeFont): (glyph: number) => Table {
  const loca = font.tables.get('loca')!.offset;
  const glyf = font.tables.get('glyf')!.offset;
  const long = r.i16(font.tables.get('head')!.offset + 50) === 1;
  const at = (g: number) => (long ? r.u32(loca + 4 * g) : 2 * r.u16(loca + 2 * g));
  return (glyph) => {
    const start = at(glyph);
    return { offset: glyf + start, length: Math.max(0, at(glyph + 1) - start) };
  };
}

const MORE_COMPONENTS = 0x20;

// The glyphs a composite glyph is built of.
function components(r: Reader, glyph: Table): number[] {
  if (glyph.length < 10 || r.i16(glyph.offset) >= 0) return [];
  const out: number[] = [];
  let at = glyph.offset + 10;
  for (;;) {
    const flags = r.u16(at);
    out.push(r.u16(at + 2));
    at += 4 + (flags & 0x1 ? 4 : 2) + (flags & 0x8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
    if (!(flags & MORE_COMPONENTS) || at >= glyph.offset + glyph.length) return out;
  }
}

function checksum(bytes: Uint8Array): number {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let sum = 0;
  for (let i = 0; i < bytes.length; i += 4) sum = (sum + view.getUint32(i)) >>> 0;
  return sum;
}

const padded = (length: number) => (length + 3) & ~3;

// Tables a renderer reads to draw and hint the outlines; the rest (names, kerning, layout)
// stays out.
const KEPT = ['OS/2', 'cvt ', 'fpgm', 'head', 'hhea', 'hmtx', 'loca', 'maxp', 'glyf', 'post', 'prep'];

/**
 * The font with only the outlines of `used` (and of the glyphs they are built of, and glyph 0)
 * left in, every glyph at its own id. Advances of glyphs left out read 0.
 */
export function subsetTrueType(font: TrueTypeFont, used: Iterable<number>): Uint8Array {
  const r = new Reader(font.bytes);
  const range = glyphRanges(r, font);
  const keep = new Set<number>([0]);
  const pending = [...used];
  while (pending.length) {
    const glyph = pending.pop()!;
    if (glyph < 0 || glyph >= font.numGlyphs || keep.has(glyph)) continue;
    keep.add(glyph);
    pending.push(...components(r, range(glyph)));
  }

  let glyfLength = 0;
  for (const g of keep) glyfLength += padded(range(g).length);
  const glyf = new Uint8Array(glyfLength);
  const loca = new Uint8Array(4 * (font.numGlyphs + 1));
  const locaView = new DataView(loca.buffer);
  let offset = 0;
  for (let g = 0; g < font.numGlyphs; g += 1) {
    locaView.setUint32(4 * g, offset);
    if (!keep.has(g)) continue;
    const { offset: from, length } = range(g);
    glyf.set(font.bytes.subarray(from, from + length), offset);
    offset += padded(length);
  }
  locaView.setUint32(4 * font.numGlyphs, offset);

  const hmtxTable = font.tables.get('hmtx')!;
  const hmtx = font.bytes.slice(hmtxTable.offset, hmtxTable.offset + hmtxTable.length);
  const longMetrics = Math.min(r.u16(font.tables.get('hhea')!.offset + 34), font.numGlyphs);
  // The last long metric's advance serves every glyph after it, so it stays.
  for (let g = 0; g < longMetrics - 1; g += 1) if (!keep.has(g)) hmtx.fill(0, 4 * g, 4 * g + 4);

  const tableBytes = new Map<string, Uint8Array>();
  for (const tag of KEPT) {
    const table = font.tables.get(tag);
    if (table) tableBytes.set(tag, font.bytes.slice(table.offset, table.offset + table.length));
  }
  tableBytes.set('glyf', glyf);
  tableBytes.set('loca', loca);
  tableBytes.set('hmtx', hmtx);
  const head = tableBytes.get('head')!;
  const headView = new DataView(head.buffer);
  headView.setUint32(8, 0);
  headView.setInt16(50, 1);
  const post = tableBytes.get('post');
  // Version 3 of the glyph names table: no names, which a subset's renamed glyphs do not need.
  if (post && post.length >= 32) {
    const short = post.slice(0, 32);
    new DataView(short.buffer).setUint32(0, 0x00030000);
    tableBytes.set('post', short);
  }
  return assemble(tableBytes);
}

function assemble(tables: Map<string, Uint8Array>): Uint8Array {
  const tags = [...tables.keys()].sort();
  const count = tags.length;
  const power = 2 ** Math.floor(Math.log2(count));
  let size = 12 + 16 * count;
  for (const tag of tags) size += padded(tables.get(tag)!.length);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  view.setUint32(0, 0x00010000);
  view.setUint16(4, count);
  view.setUint16(6, power * 16);
  view.setUint16(8, Math.log2(power));
  view.setUint16(10, count * 16 - power * 16);
  let offset = 12 + 16 * count;
  let headAt = -1;
  tags.forEach((tag, i) => {
    const bytes = tables.get(tag)!;
    const record = 12 + 16 * i;
    for (let k = 0; k < 4; k += 1) out[record + k] = tag.charCodeAt(k);
    out.set(bytes, offset);
    view.setUint32(record + 4, checksum(out.subarray(offset, offset + padded(bytes.length))));
    view.setUint32(record + 8, offset);
    view.setUint32(record + 12, bytes.length);
    if (tag === 'head') headAt = offset;
    offset += padded(bytes.length);
  });
  if (headAt >= 0) view.setUint32(headAt + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}

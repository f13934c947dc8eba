// The fonts the PDF writer draws with: DejaVu Sans, its bold and DejaVu Sans Mono, which hold
// the letters of every language of the interface and many more. Each is embedded as a subset
// of the glyphs a document draws, shown through Identity-H with a ToUnicode map, so readers
// and text extraction give every letter back. Italic is the upright face slanted. Pure.
import { zlibSync } from 'fflate';
import { advanceOf, readTrueType, subsetTrueType, type TrueTypeFont } from './truetype';

export type PdfFace = 'regular' | 'bold' | 'mono';
const FACES: readonly PdfFace[] = ['regular', 'bold', 'mono'];

/** The font files, as the build ships them under `PDF_FONT_FOLDER`. */
export const PDF_FONT_FILES: Readonly<Record<PdfFace, string>> = Object.freeze({
  regular: 'DejaVuSans.ttf',
  bold: 'DejaVuSans-Bold.ttf',
  mono: 'DejaVuSansMono.ttf',
});
export const PDF_FONT_FOLDER = 'fonts';
/** Where Debian's fonts-dejavu-core puts them, for the build and the tests. */
export const DEBIAN_FONT_FOLDER = '/usr/share/fonts/truetype/dejavu';

export type PdfFonts = Readonly<Record<PdfFace, TrueTypeFont>>;

/** The three faces, or null when a file is missing or no font. */
export function readPdfFonts(files: Readonly<Record<PdfFace, Uint8Array>>): PdfFonts | null {
  const fonts: Partial<Record<PdfFace, TrueTypeFont>> = {};
  for (const face of FACES) {
    const font = readTrueType(files[face], PDF_FONT_FILES[face].replace(/\.ttf$/, ''));
    if (!font) return null;
    fonts[face] = font;
  }
  return fonts as PdfFonts;
}

/** Reads the shipped fonts with `read` (a file name in, its bytes out). */
export async function loadPdfFonts(read: (file: string) => Promise<Uint8Array>): Promise<PdfFonts | null> {
  try {
    const bytes = await Promise.all(FACES.map((face) => read(PDF_FONT_FILES[face])));
    return readPdfFonts({ regular: bytes[0], bold: bytes[1], mono: bytes[2] });
  } catch {
    return null;
  }
}

const REPLACEMENT = 0xfffd;
/** The slant of the italic runs: about 12 degrees. */
export const ITALIC_SLANT = 0.2126;

/**
 * The glyphs a document draws, face by face, and the text each stands for. One per document:
 * the fonts are embedded with only these glyphs.
 */
export class PdfInk {
  private readonly used: Record<PdfFace, Map<number, string>> = {
    regular: new Map(),
    bold: new Map(),
    mono: new Map(),
  };
  constructor(readonly fonts: PdfFonts) {}

  private glyph(face: PdfFace, char: string): number {
    const glyphs = this.fonts[face].glyphs;
    return glyphs.get(char.codePointAt(0)!) ?? glyphs.get(REPLACEMENT) ?? 0;
  }

  /** The drawn width in points of the text in the face at the size. */
  width(face: PdfFace, text: string, size: number): number {
    let units = 0;
    for (const char of text) units += advanceOf(this.fonts[face], this.glyph(face, char));
    return (units * size) / 1000;
  }

  /** The text as a string of glyph ids for the "Tj" operator, its glyphs noted as drawn. */
  show(face: PdfFace, text: string): string {
    let hex = '';
    for (const char of text) {
      const glyph = this.glyph(face, char);
      const used = this.used[face];
      if (!used.has(glyph)) used.set(glyph, this.fonts[face].glyphs.has(char.codePointAt(0)!) ? char : '\uFFFD');
      hex += glyph.toString(16).padStart(4, '0');
    }
    return `<${hex}>`;
  }

  /** The faces drawn with, in order. */
  faces(): PdfFace[] {
    return FACES.filter((face) => this.used[face].size > 0);
  }

  /** The objects of one face's font, the first of them the font the pages name, from `first`. */
  fontObjects(face: PdfFace, first: number): PdfObject[] {
    const font = this.fonts[face];
    const used = this.used[face];
    const name = `${subsetTag(used.keys())}+${font.name}`;
    const scale = (v: number) => Math.round((v * 1000) / font.unitsPerEm);
    const program = subsetTrueType(font, used.keys());
    const glyphs = [...used.keys()].sort((a, b) => a - b);
    const widths = glyphs.map((g) => `${g} [${advanceOf(font, g)}]`).join(' ');
    const [cid, descriptor, file, toUnicode] = [first + 1, first + 2, first + 3, first + 4];
    return [
      `<< /Type /Font /Subtype /Type0 /BaseFont /${name} /Encoding /Identity-H /DescendantFonts [${cid} 0 R] /ToUnicode ${toUnicode} 0 R >>`,
      `<< /Type /Font /Subtype /CIDFontType2 /BaseFont /${name} /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ${descriptor} 0 R /DW 1000 /W [${widths}] /CIDToGIDMap /Identity >>`,
      `<< /Type /FontDescriptor /FontName /${name} /Flags 32 /FontBBox [${font.bbox.map(scale).join(' ')}] /ItalicAngle 0 /Ascent ${scale(font.ascent)} /Descent ${scale(font.descent)} /CapHeight ${scale(font.capHeight)} /StemV 80 /FontFile2 ${file} 0 R >>`,
      { dictionary: `/Length1 ${program.length} /Filter /FlateDecode`, bytes: zlibSync(program, { level: 6 }) },
      { dictionary: '', bytes: asciiBytes(toUnicodeMap(glyphs.map((g) => [g, used.get(g)!]))) },
    ];
  }
}

/** An object's dictionary, or a stream: its dictionary's entries besides /Length, and bytes. */
export type PdfObject = string | { dictionary: string; bytes: Uint8Array };

export function asciiBytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Six capitals that differ between subsets, as PDF names a subset font.
function subsetTag(glyphs: Iterable<number>): string {
  let hash = 2166136261;
  for (const g of glyphs) hash = Math.imul(hash ^ g, 16777619) >>> 0;
  let tag = '';
  for (let i = 0; i < 6; i += 1) {
    tag += String.fromCharCode(65 + (hash % 26));
    hash = Math.floor(hash / 26) + i * 7919;
  }
  return tag;
}

const utf16Hex = (text: string) =>
  Array.from({ length: text.length }, (_, i) => text.charCodeAt(i).toString(16).padStart(4, '0')).join('');

function toUnicodeMap(entries: readonly [number, string][]): string {
  const lines = [
    '/CIDInit /ProcSet findresource begin',
    '12 dict begin',
    'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /Adobe-Identity-UCS def',
    '/CMapType 2 def',
    '1 begincodespacerange',
    '<0000> <FFFF>',
    'endcodespacerange',
  ];
  for (let at = 0; at < entries.length; at += 100) {
    const chunk = entries.slice(at, at + 100);
    lines.push(`${chunk.length} beginbfchar`);
    for (const [glyph, text] of chunk) lines.push(`<${glyph.toString(16).padStart(4, '0')}> <${utf16Hex(text)}>`);
    lines.push('endbfchar');
  }
  lines.push('endcmap', 'CMapName currentdict /CMap defineresource pop', 'end', 'end');
  return lines.join('\n');
}

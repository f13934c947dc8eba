// The PDF fonts as the tests read them: the files the build ships, from where Debian's
// fonts-dejavu-core puts them.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { DEBIAN_FONT_FOLDER, PDF_FONT_FILES, readPdfFonts, type PdfFonts } from '../pdf_fonts';

const read = (file: string) => new Uint8Array(readFileSync(join(DEBIAN_FONT_FOLDER, file)));

export const testPdfFonts: PdfFonts = readPdfFonts({
  regular: read(PDF_FONT_FILES.regular),
  bold: read(PDF_FONT_FILES.bold),
  mono: read(PDF_FONT_FILES.mono),
})!;

/** A PDF's bytes as text, one character a byte. */
export const pdfSource = (bytes: Uint8Array) => Array.from(bytes, (b) => String.fromCharCode(b)).join('');

export type Shown = { x: number; y: number; slant: number; font: string; text: string };

const faceByName = Object.fromEntries(
  Object.entries(PDF_FONT_FILES).map(([face, file]) => [file.replace(/\.ttf$/, ''), face as keyof PdfFonts]),
);

function charsOf(face: keyof PdfFonts): Map<number, string> {
  const chars = new Map<number, string>();
  for (const [code, glyph] of [...testPdfFonts[face].glyphs].sort((a, b) => a[0] - b[0]))
    if (!chars.has(glyph)) chars.set(glyph, String.fromCodePoint(code));
  return chars;
}

/**
 * The text a PDF draws, piece by piece: where, how slanted, in which font (by its name without
 * the subset tag) and the text its glyphs stand for.
 */
export function drawnText(bytes: Uint8Array): Shown[] {
  const pdf = pdfSource(bytes);
  const fonts = new Map<string, string>();
  for (const [, resource, id] of pdf.matchAll(/\/(F\d) (\d+) 0 R/g)) {
    const base = new RegExp(`\\n${id} 0 obj\\n<< [^>]*/BaseFont /[A-Z]{6}\\+([\\w-]+)`).exec(pdf)?.[1] ?? '';
    fonts.set(`/${resource}`, base);
  }
  const out: Shown[] = [];
  for (const [, content] of pdf.matchAll(/stream\n([\s\S]*?)\nendstream/g)) {
    let [x, y, slant, font] = [0, 0, 0, ''];
    for (const op of content.split('\n')) {
      const tm = /^1 0 ([\d.]+) 1 ([\d.]+) ([\d.]+) Tm$/.exec(op);
      if (tm) [slant, x, y] = [Number(tm[1]), Number(tm[2]), Number(tm[3])];
      const tf = /^(\/F\d) [\d.]+ Tf$/.exec(op);
      if (tf) font = fonts.get(tf[1]) ?? '';
      const tj = /^<([0-9a-f]*)> Tj$/.exec(op);
      if (!tj) continue;
      const chars = charsOf(faceByName[font]);
      const text = (tj[1].match(/.{4}/g) ?? []).map((g) => chars.get(parseInt(g, 16)) ?? '\uFFFD').join('');
      out.push({ x, y, slant, font, text });
    }
  }
  return out;
}

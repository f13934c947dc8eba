// Every writer draws a reply's Markdown instead of printing its marks: headings, emphasis, lists,
// a table as a table and code in a fixed-width font, line by line with its indentation.
import { describe, expect, it } from 'vitest';
import { strFromU8, unzipSync } from 'fflate';
import { chatPdf, replyPdf } from './pdf_writer';
import { replyDocx } from './docx_writer';
import { replyPptx } from './pptx_writer';
import { drawnText, pdfSource, testPdfFonts } from './testing/pdf_fonts';

const FIXTURE = [
  '## Packing plan',
  '',
  'Bring **two** tents and *dry* socks; see [the list](https://example.com/list).',
  '',
  '- first item',
  '- second item',
  '',
  '| Item | Qty |',
  '| --- | --- |',
  '| Tent | 1 |',
  '| Stove | 2 |',
  '',
  '```python',
  'def pack(bag):',
  '    if bag:',
  '        return 1',
  '```',
].join('\n');

// What a reader of any writer must never see.
const RAW_MARKS = [/## /, /\*\*/, /\|\s*-{3}/, /```/, /\]\(/];

describe.each([
  ['the reply PDF', () => replyPdf(FIXTURE, testPdfFonts)],
  ['the whole-chat PDF', () => chatPdf([{ role: 'assistant', content: FIXTURE }], testPdfFonts)],
])('%s draws the Markdown', (_name, write) => {
  const bytes = write();
  const shown = drawnText(bytes);
  const find = (text: string) => {
    const piece = shown.find((s) => s.text.trim() === text);
    expect(piece, text).toBeDefined();
    return piece!;
  };

  it('leaves no Markdown mark in the text', () => {
    for (const piece of shown) for (const mark of RAW_MARKS) expect(piece.text).not.toMatch(mark);
    expect(find('Packing plan').font).toBe('DejaVuSans-Bold');
    expect(find('two').font).toBe('DejaVuSans-Bold');
    expect(find('dry')).toMatchObject({ font: 'DejaVuSans', slant: expect.any(Number) });
    expect(find('dry').slant).toBeGreaterThan(0);
    expect(shown.map((s) => s.text).join('')).toContain('the list.');
  });

  it('opens a link at its address where its text is drawn', () => {
    const link = find('the list');
    const annotation = /\/Rect \[([\d. ]+)\] \/Border \[0 0 0\] \/A << \/S \/URI \/URI \(([^)]*)\) >>/.exec(
      pdfSource(bytes),
    );
    expect(annotation?.[2]).toBe('https://example.com/list');
    const [x1, y1, x2, y2] = annotation![1].split(' ').map(Number);
    expect(x1).toBeCloseTo(link.x, 1);
    expect(y1 < link.y && link.y < y2 && x2 > x1 + 20).toBe(true);
  });

  it('puts each table cell in its column, the header row in bold', () => {
    const [item, qty, tent, one, stove, two] = ['Item', 'Qty', 'Tent', '1', 'Stove', '2'].map(find);
    expect([tent.x, stove.x]).toEqual([item.x, item.x]);
    expect([one.x, two.x]).toEqual([qty.x, qty.x]);
    expect(qty.x).toBeGreaterThan(item.x + 20);
    expect([one.y, two.y]).toEqual([tent.y, stove.y]);
    expect(item.font).toBe('DejaVuSans-Bold');
    expect(tent.font).toBe('DejaVuSans');
  });

  it('draws code in the fixed-width face, one line each, its indentation kept', () => {
    const lines = ['def pack(bag):', '    if bag:', '        return 1'].map((text) =>
      shown.find((s) => s.text === text),
    );
    expect(lines.every(Boolean), JSON.stringify(shown.slice(-4))).toBe(true);
    expect(lines.map((l) => l!.font)).toEqual(['DejaVuSansMono', 'DejaVuSansMono', 'DejaVuSansMono']);
    expect(lines[0]!.y).toBeGreaterThan(lines[1]!.y);
    expect(lines[1]!.y).toBeGreaterThan(lines[2]!.y);
  });
});

describe('the Word writer draws the Markdown', () => {
  const document = strFromU8(unzipSync(replyDocx(FIXTURE))['word/document.xml']);
  const texts = [...document.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);

  it('leaves no Markdown mark in the text', () => {
    for (const text of texts) for (const mark of RAW_MARKS) expect(text).not.toMatch(mark);
    expect(texts).toContain('Packing plan');
  });

  it('keeps the link, opening its address', () => {
    const rels = strFromU8(unzipSync(replyDocx(FIXTURE))['word/_rels/document.xml.rels']);
    const link = /<w:hyperlink r:id="(rId\d+)"[^>]*>[\s\S]*?<w:t[^>]*>([^<]*)<\/w:t>/.exec(document);
    expect(link?.[2]).toBe('the list');
    expect(rels).toContain(
      `Id="${link![1]}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/list" TargetMode="External"`,
    );
  });

  it('writes the table as a Word table of two columns, the header row bold', () => {
    const table = /<w:tbl>([\s\S]*?)<\/w:tbl>/.exec(document)?.[1] ?? '';
    const rows = [...table.matchAll(/<w:tr>([\s\S]*?)<\/w:tr>/g)].map((row) =>
      [...row[1].matchAll(/<w:tc>([\s\S]*?)<\/w:tc>/g)].map((cell) => ({
        text: [...cell[1].matchAll(/<w:t[^>]*>([^<]*)</g)].map((t) => t[1]).join(''),
        bold: cell[1].includes('<w:b/>'),
      })),
    );
    expect(rows.map((row) => row.map((c) => c.text))).toEqual([
      ['Item', 'Qty'],
      ['Tent', '1'],
      ['Stove', '2'],
    ]);
    expect(rows.map((row) => row[0].bold)).toEqual([true, false, false]);
  });

  it('writes code one Courier New paragraph a line, its indentation kept', () => {
    const paragraphs = [...document.matchAll(/<w:p>([\s\S]*?)<\/w:p>/g)].map((m) => m[1]);
    const code = paragraphs.filter((p) => p.includes('Courier New'));
    expect(code.map((p) => /<w:t[^>]*>([^<]*)</.exec(p)?.[1])).toEqual([
      'def pack(bag):',
      '    if bag:',
      '        return 1',
    ]);
  });
});

describe('the PowerPoint writer draws the Markdown', () => {
  const parts = unzipSync(replyPptx(FIXTURE));
  const slides = Object.entries(parts)
    .filter(([name]) => /^ppt\/slides\/slide\d+\.xml$/.test(name))
    .map(([, data]) => strFromU8(data));
  const texts = slides.flatMap((xml) => [...xml.matchAll(/<a:t>([^<]*)<\/a:t>/g)].map((m) => m[1]));

  it('leaves no Markdown mark on the slides and keeps the table a table', () => {
    for (const text of texts) for (const mark of RAW_MARKS) expect(text).not.toMatch(mark);
    expect(slides.some((xml) => xml.includes('<a:tbl>') && xml.includes('<a:t>Stove</a:t>'))).toBe(true);
  });

  it('keeps the link on its slide, opening its address', () => {
    const at = slides.findIndex((xml) => xml.includes('the list'));
    const link = /<a:rPr[^>]*><a:hlinkClick r:id="(rId\d+)"\/><\/a:rPr><a:t>the list<\/a:t>/.exec(slides[at]);
    expect(link).not.toBeNull();
    const rels = Object.entries(parts)
      .filter(([name]) => /^ppt\/slides\/_rels\/slide\d+\.xml\.rels$/.test(name))
      .map(([, data]) => strFromU8(data))
      .find((xml) => xml.includes('https://example.com/list'));
    expect(rels).toContain(
      `Id="${link![1]}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/list" TargetMode="External"`,
    );
  });

  it('shows the code on a slide in a fixed-width font, its indentation kept', () => {
    const slide = slides.find((xml) => xml.includes('def pack(bag):'));
    expect(slide).toBeDefined();
    expect(slide).toMatch(/<a:latin typeface="Courier New"\/>/);
    expect(slide).toContain('<a:t>        return 1</a:t>');
  });
});

// The Word writer: a WordprocessingML package of one document part. Tables become Word tables,
// code one Courier New paragraph a line with its indentation; text is kept as written. Pure.
import { codeLines, isHeadingLike, replyBlocks, styledRuns, EMPTY_REPLY, type StyledRun } from './reply_blocks';
import { XML_HEADER, xmlText } from './xml_text';
import { zipPackage } from './zip_package';

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
const OFFICE_DOCUMENT = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument';
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const HYPERLINK = `${R}/hyperlink`;

type Paragraph = { runs: StyledRun[]; size?: number; heading?: boolean; indent?: boolean; code?: boolean };
type Table = { rows: StyledRun[][][]; header: boolean };
/** A body element: a paragraph or a table. */
export type DocxBlock = ({ kind: 'p' } & Paragraph) | ({ kind: 'table' } & Table);

const MONO = '<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New" w:cs="Courier New"/>';

// The addresses the document's links open, each a relationship of the document part.
class Links {
  readonly targets: string[] = [];
  idOf(href: string): string {
    const at = this.targets.indexOf(href);
    if (at >= 0) return `rId${at + 1}`;
    this.targets.push(href);
    return `rId${this.targets.length}`;
  }
  relsXml(): string {
    const items = this.targets
      .map(
        (t, i) => `<Relationship Id="rId${i + 1}" Type="${HYPERLINK}" Target="${xmlText(t)}" TargetMode="External"/>`,
      )
      .join('');
    return `${XML_HEADER}<Relationships xmlns="${REL}">${items}</Relationships>`;
  }
}

const LINK_STYLE = '<w:color w:val="0F766E"/><w:u w:val="single"/>';

function runXml(run: StyledRun, links: Links, size?: number): string {
  if (!run.text) return '';
  const props = [
    run.mono ? MONO : '',
    run.bold ? '<w:b/>' : '',
    run.italic ? '<w:i/>' : '',
    run.href ? LINK_STYLE : '',
    size ? `<w:sz w:val="${size}"/><w:szCs w:val="${size}"/>` : '',
  ].join('');
  const xml = `<w:r>${props ? `<w:rPr>${props}</w:rPr>` : ''}<w:t xml:space="preserve">${xmlText(run.text)}</w:t></w:r>`;
  return run.href ? `<w:hyperlink r:id="${links.idOf(run.href)}" w:history="1">${xml}</w:hyperlink>` : xml;
}

function paragraphXml(p: Paragraph, links: Links): string {
  const props = [
    p.code ? '<w:shd w:val="clear" w:color="auto" w:fill="F3F4F6"/>' : '',
    p.heading ? '<w:spacing w:before="200" w:after="80"/>' : p.code ? '<w:spacing w:before="0" w:after="0"/>' : '',
    p.indent || p.code ? '<w:ind w:left="360"/>' : '',
  ].join('');
  return `<w:p>${props ? `<w:pPr>${props}</w:pPr>` : ''}${p.runs.map((r) => runXml(r, links, p.size)).join('')}</w:p>`;
}

// The text width of a Letter page with one-inch margins, in twentieths of a point.
const TEXT_TWIPS = 9360;
const border = (side: string) => `<w:${side} w:val="single" w:sz="4" w:space="0" w:color="D1D5DB"/>`;
const BORDERS = `<w:tblBorders>${['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map(border).join('')}</w:tblBorders>`;

function tableXml(t: Table, links: Links): string {
  const columns = Math.max(...t.rows.map((row) => row.length));
  const width = Math.floor(TEXT_TWIPS / columns);
  const grid = `<w:tblGrid>${`<w:gridCol w:w="${width}"/>`.repeat(columns)}</w:tblGrid>`;
  const rows = t.rows.map((row, r) => {
    const head = t.header && r === 0;
    const cells = Array.from({ length: columns }, (_, c) => {
      const runs = (row[c] ?? []).map((run) => (head ? { ...run, bold: true } : run));
      const shade = head ? '<w:shd w:val="clear" w:color="auto" w:fill="F3F4F6"/>' : '';
      return `<w:tc><w:tcPr><w:tcW w:w="${width}" w:type="dxa"/>${shade}</w:tcPr>${paragraphXml({ runs }, links)}</w:tc>`;
    }).join('');
    return `<w:tr>${head ? '<w:trPr><w:tblHeader/></w:trPr>' : ''}${cells}</w:tr>`;
  });
  const props = `<w:tblPr><w:tblW w:w="${width * columns}" w:type="dxa"/>${BORDERS}<w:tblCellMar><w:left w:w="80" w:type="dxa"/><w:right w:w="80" w:type="dxa"/></w:tblCellMar></w:tblPr>`;
  // A paragraph after the table keeps the next block, or the section's end, apart from it.
  return `<w:tbl>${props}${grid}${rows.join('')}</w:tbl><w:p/>`;
}

const headingSize = { 1: 32, 2: 28, 3: 26 } as const;

export function docxBlocks(text: string): DocxBlock[] {
  const out: DocxBlock[] = [];
  for (const b of replyBlocks(text)) {
    if (b.kind === 'image') continue;
    if (b.kind === 'table') {
      const rows = [b.headers, ...b.rows].filter((row) => row.length > 0).map((row) => row.map((c) => styledRuns(c)));
      out.push({ kind: 'table', rows, header: b.headers.length > 0 });
    } else if (b.kind === 'code') {
      for (const line of codeLines(b))
        out.push({ kind: 'p', code: true, size: 20, runs: [{ text: line, bold: false, italic: false, mono: true }] });
    } else if (b.kind === 'h' || isHeadingLike(b)) {
      out.push({
        kind: 'p',
        runs: styledRuns(b.inlines, true),
        size: b.kind === 'h' ? headingSize[b.level] : 28,
        heading: true,
      });
    } else if (b.kind === 'li') {
      const prefix = b.ordered && b.index !== undefined ? `${b.index}. ` : '\u2022 ';
      out.push({
        kind: 'p',
        runs: [{ text: prefix, bold: false, italic: false }, ...styledRuns(b.inlines)],
        indent: true,
      });
    } else out.push({ kind: 'p', runs: styledRuns(b.inlines) });
  }
  if (out.length === 0) out.push({ kind: 'p', runs: [{ text: EMPTY_REPLY, bold: false, italic: false }] });
  return out;
}

export function replyDocx(text: string): Uint8Array {
  const links = new Links();
  const body = docxBlocks(text)
    .map((b) => (b.kind === 'table' ? tableXml(b, links) : paragraphXml(b, links)))
    .join('');
  const documentRels: [string, string][] = links.targets.length
    ? [['word/_rels/document.xml.rels', links.relsXml()]]
    : [];
  return zipPackage([
    [
      '[Content_Types].xml',
      `${XML_HEADER}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>`,
    ],
    [
      '_rels/.rels',
      `${XML_HEADER}<Relationships xmlns="${REL}"><Relationship Id="rId1" Type="${OFFICE_DOCUMENT}" Target="word/document.xml"/></Relationships>`,
    ],
    [
      'word/document.xml',
      `${XML_HEADER}<w:document xmlns:w="${W}" xmlns:r="${R}"><w:body>${body}<w:sectPr/></w:body></w:document>`,
    ],
    ...documentRels,
  ]);
}

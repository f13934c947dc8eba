// The Word writer: a WordprocessingML package of one document part, one paragraph per block,
// text kept as written. Pure.
import { isHeadingLike, replyBlocks, rowText, styledRuns, EMPTY_REPLY, type StyledRun } from './reply_blocks';
import { XML_HEADER, xmlText } from './xml_text';
import { zipPackage } from './zip_package';

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
const OFFICE_DOCUMENT = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument';

type Paragraph = { runs: StyledRun[]; size?: number; heading?: boolean; indent?: boolean };

function runXml(run: StyledRun, size?: number): string {
  if (!run.text) return '';
  const props = [
    run.bold ? '<w:b/>' : '',
    run.italic ? '<w:i/>' : '',
    size ? `<w:sz w:val="${size}"/><w:szCs w:val="${size}"/>` : '',
  ].join('');
  return `<w:r>${props ? `<w:rPr>${props}</w:rPr>` : ''}<w:t xml:space="preserve">${xmlText(run.text)}</w:t></w:r>`;
}

function paragraphXml(p: Paragraph): string {
  const props = [
    p.heading ? '<w:spacing w:before="200" w:after="80"/>' : '',
    p.indent ? '<w:ind w:left="360"/>' : '',
  ].join('');
  return `<w:p>${props ? `<w:pPr>${props}</w:pPr>` : ''}${p.runs.map((r) => runXml(r, p.size)).join('')}</w:p>`;
}

const headingSize = { 1: 32, 2: 28, 3: 26 } as const;

export function docxParagraphs(text: string): Paragraph[] {
  const out: Paragraph[] = [];
  for (const b of replyBlocks(text)) {
    if (b.kind === 'image') continue;
    if (b.kind === 'table') {
      [b.headers, ...b.rows]
        .filter((row) => row.length > 0)
        .forEach((row, r) =>
          out.push({ runs: [{ text: rowText(row), bold: r === 0 && b.headers.length > 0, italic: false }] }),
        );
    } else if (b.kind === 'h' || isHeadingLike(b)) {
      out.push({ runs: styledRuns(b.inlines, true), size: b.kind === 'h' ? headingSize[b.level] : 28, heading: true });
    } else if (b.kind === 'li') {
      const prefix = b.ordered && b.index !== undefined ? `${b.index}. ` : '\u2022 ';
      out.push({ runs: [{ text: prefix, bold: false, italic: false }, ...styledRuns(b.inlines)], indent: true });
    } else out.push({ runs: styledRuns(b.inlines) });
  }
  if (out.length === 0) out.push({ runs: [{ text: EMPTY_REPLY, bold: false, italic: false }] });
  return out;
}

export function replyDocx(text: string): Uint8Array {
  const body = docxParagraphs(text).map(paragraphXml).join('');
  return zipPackage([
    [
      '[Content_Types].xml',
      `${XML_HEADER}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>`,
    ],
    [
      '_rels/.rels',
      `${XML_HEADER}<Relationships xmlns="${REL}"><Relationship Id="rId1" Type="${OFFICE_DOCUMENT}" Target="word/document.xml"/></Relationships>`,
    ],
    ['word/document.xml', `${XML_HEADER}<w:document xmlns:w="${W}"><w:body>${body}<w:sectPr/></w:body></w:document>`],
  ]);
}

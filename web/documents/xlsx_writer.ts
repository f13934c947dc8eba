// The Excel writer: one sheet from the reply's first table, numbers, money and percentages as
// values, a frozen header row. A formula is kept only when it is arithmetic over cells and
// numbers or SUM, AVERAGE, MIN or MAX of a range; anything else (a web call, a name that the
// masking restored) stays text, because the workbook calculates on load. Pure.
import { tableRows } from './table_rows';
import { XML_HEADER, xmlText } from './xml_text';
import { zipPackage } from './zip_package';
import { openableLink } from './reply_blocks';

const MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const REL = 'http://schemas.openxmlformats.org/package/2006/relationships';

export type XlsxCell =
  | { kind: 'text'; text: string }
  | { kind: 'number'; value: number; style: 0 | 2 | 3 }
  | { kind: 'formula'; formula: string };

const money =
  /^(?:[$€£¥]\s?)?-?\d{1,3}(?:[, ]\d{3})*(?:\.\d+)?(?:\s?(?:USD|EUR|GBP))?$|^(?:[$€£¥]\s?)?-?\d+(?:\.\d+)?(?:\s?(?:USD|EUR|GBP))?$/;
const percent = /^(-?\d+(?:\.\d+)?)\s?%$/;
const cellRef = /^([A-Z]{1,3})([1-9]\d{0,6})$/;
const aggregate = /^(SUM|AVERAGE|MIN|MAX)\(\s*([A-Z]{1,3}[1-9]\d{0,6})\s*:\s*([A-Z]{1,3}[1-9]\d{0,6})\s*\)$/;
const arithmeticToken = /\s*(?:([A-Z]{1,3}[1-9]\d{0,6})|(\d+(?:\.\d+)?)|([-+*/()]))/y;

function isArithmetic(formula: string): boolean {
  arithmeticToken.lastIndex = 0;
  let depth = 0;
  let operands = 0;
  while (arithmeticToken.lastIndex < formula.length) {
    const at = arithmeticToken.lastIndex;
    const match = arithmeticToken.exec(formula);
    if (!match) return formula.slice(at).trim() === '';
    if (match[3] === '(') depth += 1;
    if (match[3] === ')' && --depth < 0) return false;
    if (match[1] || match[2]) operands += 1;
  }
  return depth === 0 && operands > 0;
}

export function isSafeFormula(formula: string): boolean {
  return aggregate.test(formula) || isArithmetic(formula);
}

export function cellValue(text: string): XlsxCell {
  if (text.length > 1 && text.startsWith('=')) {
    const formula = text.slice(1).trim();
    return isSafeFormula(formula) ? { kind: 'formula', formula } : { kind: 'text', text };
  }
  const pct = percent.exec(text);
  if (pct) return { kind: 'number', value: Number(pct[1]) / 100, style: 3 };
  if (money.test(text)) {
    const value = Number(text.replace(/[^0-9.-]/g, ''));
    if (Number.isFinite(value)) {
      const currency = /[$€£¥]|USD|EUR|GBP/.test(text) || /\.\d\d(?:\s?(?:USD|EUR|GBP))?$/.test(text);
      return { kind: 'number', value, style: currency ? 2 : 0 };
    }
  }
  return { kind: 'text', text };
}

export function columnName(index: number): string {
  let name = '';
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  return name;
}

function columnIndex(letters: string): number {
  let n = 0;
  for (const c of letters) n = n * 26 + (c.charCodeAt(0) - 64);
  return n - 1;
}

type Grid = XlsxCell[][];

function cellAt(grid: Grid, ref: string): XlsxCell | undefined {
  const m = cellRef.exec(ref);
  if (!m) return undefined;
  return grid[Number(m[2]) - 1]?.[columnIndex(m[1])];
}

function cachedValue(grid: Grid, formula: string): number | undefined {
  const m = aggregate.exec(formula);
  if (!m) return undefined;
  const [a, b] = [cellRef.exec(m[2])!, cellRef.exec(m[3])!];
  const [c1, c2] = [columnIndex(a[1]), columnIndex(b[1])].sort((x, y) => x - y);
  const [r1, r2] = [Number(a[2]), Number(b[2])].sort((x, y) => x - y);
  const values: number[] = [];
  for (let r = r1; r <= r2 && r <= grid.length; r += 1)
    for (let c = c1; c <= c2; c += 1) {
      const cell = grid[r - 1]?.[c];
      if (cell?.kind === 'number') values.push(cell.value);
    }
  if (values.length === 0) return undefined;
  const sum = values.reduce((s, v) => s + v, 0);
  const result = { SUM: sum, AVERAGE: sum / values.length, MIN: Math.min(...values), MAX: Math.max(...values) }[
    m[1] as 'SUM'
  ];
  return Math.round(result * 1e6) / 1e6;
}

function firstRefStyle(grid: Grid, formula: string): number {
  const ref = /[A-Z]{1,3}[1-9]\d{0,6}/.exec(formula)?.[0];
  const cell = ref ? cellAt(grid, ref) : undefined;
  return cell?.kind === 'number' ? cell.style : 0;
}

function cellXml(grid: Grid, cell: XlsxCell, ref: string, header: boolean): string {
  if (cell.kind === 'text')
    return `<c r="${ref}" t="inlineStr"${header ? ' s="1"' : ''}><is><t xml:space="preserve">${xmlText(cell.text)}</t></is></c>`;
  if (cell.kind === 'number') return `<c r="${ref}"${cell.style ? ` s="${cell.style}"` : ''}><v>${cell.value}</v></c>`;
  const style = firstRefStyle(grid, cell.formula);
  const cached = cachedValue(grid, cell.formula);
  return `<c r="${ref}"${style ? ` s="${style}"` : ''}><f>${xmlText(cell.formula)}</f>${cached === undefined ? '' : `<v>${cached}</v>`}</c>`;
}

// A cell's Markdown links become their texts; the cell opens the first address it names.
function linkedCell(text: string): { text: string; href?: string } {
  let href: string | undefined;
  const shown = text.replace(/(?<!!)\[([^\]]*)\]\(([^)\s]+)\)/g, (_, label: string, target: string) => {
    if (openableLink(target)) href ??= target;
    return label;
  });
  return href ? { text: shown, href } : { text: shown };
}

export function replyXlsx(text: string): Uint8Array | null {
  const linked = tableRows(text).map((row) => row.map(linkedCell));
  const rows = linked.map((row) => row.map((cell) => cell.text));
  if (rows.length < 2) return null;
  const links = linked.flatMap((row, r) =>
    row.flatMap((cell, c) => (cell.href ? [{ ref: `${columnName(c)}${r + 1}`, href: cell.href }] : [])),
  );
  const hyperlinks = links.length
    ? `<hyperlinks>${links.map((l, i) => `<hyperlink ref="${l.ref}" r:id="rId${i + 1}"/>`).join('')}</hyperlinks>`
    : '';
  const sheetRels: [string, string][] = links.length
    ? [
        [
          'xl/worksheets/_rels/sheet1.xml.rels',
          `${XML_HEADER}<Relationships xmlns="${REL}">${links
            .map(
              (l, i) =>
                `<Relationship Id="rId${i + 1}" Type="${R}/hyperlink" Target="${xmlText(l.href)}" TargetMode="External"/>`,
            )
            .join('')}</Relationships>`,
        ],
      ]
    : [];
  const grid: Grid = rows.map((row, r) => row.map((t) => (r === 0 ? { kind: 'text', text: t } : cellValue(t))));
  const columns = Math.max(...rows.map((r) => r.length));
  const widths = Array.from({ length: columns }, (_, c) =>
    Math.min(60, Math.max(10, Math.max(0, ...rows.map((r) => (r[c] ?? '').length)) + 2)),
  );
  const cols = widths.map((w, c) => `<col min="${c + 1}" max="${c + 1}" width="${w}" customWidth="1"/>`).join('');
  const sheetRows = grid
    .map(
      (row, r) =>
        `<row r="${r + 1}">${row.map((cell, c) => cellXml(grid, cell, `${columnName(c)}${r + 1}`, r === 0)).join('')}</row>`,
    )
    .join('');
  const sheet = `${XML_HEADER}<worksheet xmlns="${MAIN}" xmlns:r="${R}"><sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/><cols>${cols}</cols><sheetData>${sheetRows}</sheetData>${hyperlinks}</worksheet>`;
  const styles = `${XML_HEADER}<styleSheet xmlns="${MAIN}"><numFmts count="1"><numFmt numFmtId="164" formatCode="0.0%"/></numFmts><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>`;
  return zipPackage([
    [
      '[Content_Types].xml',
      `${XML_HEADER}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>`,
    ],
    [
      '_rels/.rels',
      `${XML_HEADER}<Relationships xmlns="${REL}"><Relationship Id="rId1" Type="${R}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    ],
    [
      'xl/workbook.xml',
      `${XML_HEADER}<workbook xmlns="${MAIN}" xmlns:r="${R}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets><calcPr fullCalcOnLoad="1"/></workbook>`,
    ],
    [
      'xl/_rels/workbook.xml.rels',
      `${XML_HEADER}<Relationships xmlns="${REL}"><Relationship Id="rId1" Type="${R}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="${R}/styles" Target="styles.xml"/></Relationships>`,
    ],
    ['xl/styles.xml', styles],
    ['xl/worksheets/sheet1.xml', sheet],
    ...sheetRels,
  ]);
}

// The first Markdown table of a reply as rows of cell texts, the rule both the Excel writer and
// the offered formats read. Pure.

const separatorRow = /^\|?\s*:?-{1,}:?\s*(\|\s*:?-{1,}:?\s*)*\|?$/;

export function tableRows(text: string): string[][] {
  const rows: string[][] = [];
  let started = false;
  for (const raw of text.replace(/\r\n/g, '\n').split('\n')) {
    const line = raw.trim();
    const isRow = line.length >= 2 && line.startsWith('|') && line.endsWith('|');
    if (!isRow) {
      if (started && line !== '') break;
      continue;
    }
    started = true;
    if (separatorRow.test(line)) continue;
    rows.push(
      line
        .slice(1, -1)
        .split('|')
        .map((cell) => cell.trim().replace(/\*\*/g, '')),
    );
  }
  return rows;
}

export const hasExportTable = (text: string) => tableRows(text).length >= 2;

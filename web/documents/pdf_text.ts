// The text of a PDF through pdf.js, page by page. pdf.js comes in as a parameter so the rules
// run in Vitest with a fake; the real one runs only in the web engine. Page text is read from
// `streamTextContent()` with a reader: WebKitGTK cannot iterate a ReadableStream with
// `for await`, which `getTextContent()` relies on.
import { cleanupExtractedText, PAGE_SEPARATOR } from './extracted_text';

type TextItem = { str?: unknown; hasEOL?: unknown };
type TextChunk = { items?: readonly TextItem[] };

export type PdfPage = {
  streamTextContent(): { getReader(): { read(): Promise<{ done: boolean; value?: TextChunk }> } };
};
export type PdfDocument = { numPages: number; getPage(n: number): Promise<PdfPage>; destroy(): Promise<void> | void };
export type PdfOpenOptions = {
  data: Uint8Array;
  isEvalSupported: false;
  useSystemFonts: true;
  disableRange: true;
  disableStream: true;
  disableAutoFetch: true;
};
export type PdfLib = { getDocument(options: PdfOpenOptions): { promise: Promise<PdfDocument> } };

async function pageText(page: PdfPage): Promise<string> {
  const reader = page.streamTextContent().getReader();
  // The page's lines stay lines: a value at a line's end never runs on into the next line's label.
  const lines: string[] = [];
  let line: string[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    for (const item of value?.items ?? []) {
      line.push(typeof item.str === 'string' ? item.str : '');
      if (item.hasEOL === true) {
        lines.push(line.join(' '));
        line = [];
      }
    }
  }
  lines.push(line.join(' '));
  return lines
    .map((l) => l.replace(/\s+/g, ' ').trim())
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

export async function readPdfText(pdf: PdfLib, bytes: Uint8Array): Promise<string> {
  const document = await pdf.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    useSystemFonts: true,
    disableRange: true,
    disableStream: true,
    disableAutoFetch: true,
  }).promise;
  const pages: string[] = [];
  try {
    for (let n = 1; n <= document.numPages; n += 1) {
      const text = await pageText(await document.getPage(n));
      if (text) pages.push(text);
    }
  } finally {
    await document.destroy();
  }
  return cleanupExtractedText(pages.join(PAGE_SEPARATOR));
}

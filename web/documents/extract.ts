// Reading an attached document on the device: its kind from the name, the type or its first
// bytes, then its text from a UTF-8 decoder, pdf.js or mammoth. Every failure of reading is an
// `ExtractError`; only a failure to load pdf.js itself reaches the caller unchanged.
import { docxText } from './docx_text';
import { ExtractError } from './extract_errors';
import { PDF_INFLATE_LIMITS, pdfWithinLimits, type PdfInflateLimits } from './pdf_inflate_guard';
import { readPdfText, type PdfLib } from './pdf_text';

export { ExtractError, MESSAGES } from './extract_errors';
export { cleanupExtractedText, PAGE_SEPARATOR } from './extracted_text';

export type DocumentKind = 'txt' | 'pdf' | 'docx';
export type ExtractInput = { name: string; type?: string; bytes: ArrayBuffer | Uint8Array };
export type ExtractResult = { text: string; kind: DocumentKind };

const DOCX_MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

export function detectKind(name: string, type = ''): DocumentKind | null {
  const n = name.toLowerCase();
  const t = type.toLowerCase();
  if (n.endsWith('.txt') || n.endsWith('.text') || t === 'text/plain') return 'txt';
  if (n.endsWith('.pdf') || t === 'application/pdf') return 'pdf';
  if (n.endsWith('.docx') || t === DOCX_MIME) return 'docx';
  return null;
}

export function detectKindFromBytes(bytes: Uint8Array): 'pdf' | null {
  return bytes.length >= 5 && bytes[0] === 37 && bytes[1] === 80 && bytes[2] === 68 && bytes[3] === 70 ? 'pdf' : null;
}

// pdf.js is loaded once, lazily, with the worker address last set.
let workerSrc: string | undefined;
let pdfLibCache: Promise<PdfLib> | undefined;

export function setPdfWorkerSrc(address: string): void {
  workerSrc = address;
  pdfLibCache = undefined;
}

async function loadPdfJs(): Promise<PdfLib> {
  const pdfjs = await import('pdfjs-dist');
  if (workerSrc) pdfjs.GlobalWorkerOptions.workerSrc = workerSrc;
  return pdfjs as unknown as PdfLib;
}

export type ExtractDeps = {
  loadPdf?: () => Promise<PdfLib>;
  pdfLimits?: PdfInflateLimits;
  /** Reads a DOCX's text (the page hands it to a worker); mammoth here when absent. */
  readDocx?: (bytes: Uint8Array) => Promise<string>;
};

function cachedPdf(deps: ExtractDeps): Promise<PdfLib> {
  if (deps.loadPdf) return deps.loadPdf();
  pdfLibCache ??= loadPdfJs();
  return pdfLibCache;
}

async function pdfText(bytes: Uint8Array, deps: ExtractDeps): Promise<string> {
  if (!(await pdfWithinLimits(bytes, deps.pdfLimits ?? PDF_INFLATE_LIMITS))) throw new ExtractError('failed');
  const pdf = await cachedPdf(deps);
  try {
    return await readPdfText(pdf, bytes);
  } catch (first) {
    try {
      return await readPdfText(pdf, bytes);
    } catch (second) {
      if (second instanceof ExtractError) throw second;
      throw new ExtractError('failed', { cause: second ?? first });
    }
  }
}

export async function extractDocumentText(input: ExtractInput, deps: ExtractDeps = {}): Promise<ExtractResult> {
  const bytes = new Uint8Array(input.bytes instanceof Uint8Array ? input.bytes : new Uint8Array(input.bytes)).slice();
  const kind = detectKind(input.name, input.type ?? '') ?? detectKindFromBytes(bytes);
  if (!kind) throw new ExtractError('unsupported');
  let text: string;
  if (kind === 'txt') text = new TextDecoder('utf-8', { fatal: false }).decode(bytes).trim();
  else if (kind === 'pdf') {
    text = await pdfText(bytes, deps);
    if (!text) throw new ExtractError('empty');
  } else text = await (deps.readDocx ?? docxText)(bytes);
  if (!text) throw new ExtractError(kind === 'pdf' ? 'empty' : 'failed');
  return { text, kind };
}

// Building an export file from a reply and saving files into Downloads. Saving is awaited, so a
// refused save reaches the card, the composer and the "More" menu as a failure.
import { cleanExportText, finalName, type ExportKind } from './export_request';
import { replyDocx } from './docx_writer';
import { loadPdfFonts, PDF_FONT_FOLDER, type PdfFonts } from './pdf_fonts';
import { chatPdf, replyPdf, type ChatLine } from './pdf_writer';
import { replyPptx } from './pptx_writer';
import { replyXlsx } from './xlsx_writer';

export type ExportFile = { name: string; mime: string; bytes: Uint8Array };

export const EXPORT_MIME: Readonly<Record<ExportKind, string>> = Object.freeze({
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
});

export const CHAT_PDF_NAME = 'orvane-chat.pdf';

/** Null when the cleaned text is empty, or for a PDF when its fonts could not be read. */
export function buildExportFile(
  kind: ExportKind,
  text: string,
  fonts: PdfFonts | null,
  name?: string,
): ExportFile | null {
  const clean = cleanExportText(text);
  if (!clean) return null;
  if (kind === 'pdf' && !fonts) return null;
  let made: { kind: ExportKind; bytes: Uint8Array } | null = null;
  if (kind === 'xlsx') {
    const bytes = replyXlsx(clean);
    made = bytes ? { kind, bytes } : { kind: 'docx', bytes: replyDocx(clean) };
  } else if (kind === 'pdf') made = { kind, bytes: replyPdf(clean, fonts!) };
  else if (kind === 'docx') made = { kind, bytes: replyDocx(clean) };
  else made = { kind, bytes: replyPptx(clean) };
  return { name: finalName(name, made.kind), mime: EXPORT_MIME[made.kind], bytes: made.bytes };
}

/** Stores the bytes in Downloads; resolves with the stored name. */
export type SaveFile = (file: Blob, name: string) => Promise<string>;

/** Where exports go, and the PDF fonts, read only when a PDF is made. */
export type ExportOut = { save: SaveFile; pdfFonts: () => Promise<PdfFonts | null> };

/** The fonts as the page reads them: files the build ships beside the client. */
export const pagePdfFonts = () =>
  loadPdfFonts(async (file) => {
    const response = await fetch(`/${PDF_FONT_FOLDER}/${file}`);
    if (!response.ok) throw new Error(`font ${file}: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  });

function blobOf(file: { bytes: Uint8Array; mime: string }): Blob {
  return new Blob([file.bytes.slice().buffer], { type: file.mime });
}

/** The stored name, or null when nothing could be built or the save was refused. */
export async function exportReply(
  out: ExportOut,
  kind: ExportKind,
  text: string,
  name?: string,
): Promise<string | null> {
  let file: ExportFile | null;
  try {
    file = buildExportFile(kind, text, kind === 'pdf' ? await out.pdfFonts() : null, name);
  } catch {
    return null;
  }
  if (!file) return null;
  try {
    return await out.save(blobOf(file), file.name);
  } catch {
    return null;
  }
}

export async function exportChatPdf(out: ExportOut, messages: readonly ChatLine[]): Promise<string | null> {
  try {
    const fonts = await out.pdfFonts();
    if (!fonts) return null;
    return await out.save(blobOf({ bytes: chatPdf(messages, fonts), mime: EXPORT_MIME.pdf }), CHAT_PDF_NAME);
  } catch {
    return null;
  }
}

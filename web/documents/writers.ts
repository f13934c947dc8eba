// The export writers and the text rules before them, gathered for the lazily loaded chunk.
export {
  buildExportFile,
  exportChatPdf,
  exportReply,
  EXPORT_MIME,
  CHAT_PDF_NAME,
  type ExportFile,
} from './export_file';
export { chatPdf, replyPdf } from './pdf_writer';
export { readPdfFonts, DEBIAN_FONT_FOLDER, PDF_FONT_FILES } from './pdf_fonts';
export { replyDocx } from './docx_writer';
export { replyXlsx } from './xlsx_writer';
export { replyPptx } from './pptx_writer';
export { buildDeck } from './pptx_deck';
export {
  cardName,
  cleanExportText,
  detectExportRequest,
  exportFormatsFor,
  finalName,
  type ExportKind,
} from './export_request';

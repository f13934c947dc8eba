import { describe, expect, it } from 'vitest';
import { exportChatPdf, exportReply, type SaveFile } from './export_file';
import { testPdfFonts } from './testing/pdf_fonts';

const refused: SaveFile = async () => {
  throw 'write failed: No space left on device';
};
const stored: SaveFile = async (_file, name) => name;
const out = (save: SaveFile) => ({ save, pdfFonts: async () => testPdfFonts });

describe('saving an export into Downloads', () => {
  it.each([
    ['a reply as PDF', (save: SaveFile) => exportReply(out(save), 'pdf', 'Meeting notes', 'notes'), 'notes.pdf'],
    ['a reply as Word', (save: SaveFile) => exportReply(out(save), 'docx', 'Meeting notes', 'notes'), 'notes.docx'],
    [
      'the whole chat',
      (save: SaveFile) => exportChatPdf(out(save), [{ role: 'user', content: 'Hi' }]),
      'orvane-chat.pdf',
    ],
  ])('%s: a refused save is no file, a stored one its name', async (_name, exportWith, name) => {
    await expect(exportWith(refused)).resolves.toBeNull();
    await expect(exportWith(stored)).resolves.toBe(name);
  });

  it('makes no PDF without its fonts, and reads them only for a PDF', async () => {
    let reads = 0;
    const noFonts = { save: stored, pdfFonts: async () => (reads++, null) };
    await expect(exportReply(noFonts, 'pdf', 'Meeting notes')).resolves.toBeNull();
    await expect(exportChatPdf(noFonts, [{ role: 'user', content: 'Hi' }])).resolves.toBeNull();
    await expect(exportReply(noFonts, 'docx', 'Meeting notes')).resolves.toBe('orvane-reply.docx');
    expect(reads).toBe(2);
  });
});

import { describe, expect, it } from 'vitest';
import { exportChatPdf, exportReply, type SaveFile } from './export_file';

const refused: SaveFile = async () => {
  throw 'write failed: No space left on device';
};
const stored: SaveFile = async (_file, name) => name;

describe('saving an export into Downloads', () => {
  it.each([
    ['a reply as PDF', (save: SaveFile) => exportReply(save, 'pdf', 'Meeting notes', 'notes'), 'notes.pdf'],
    ['a reply as Word', (save: SaveFile) => exportReply(save, 'docx', 'Meeting notes', 'notes'), 'notes.docx'],
    ['the whole chat', (save: SaveFile) => exportChatPdf(save, [{ role: 'user', content: 'Hi' }]), 'orvane-chat.pdf'],
  ])('%s: a refused save is no file, a stored one its name', async (_name, exportWith, name) => {
    await expect(exportWith(refused)).resolves.toBeNull();
    await expect(exportWith(stored)).resolves.toBe(name);
  });
});

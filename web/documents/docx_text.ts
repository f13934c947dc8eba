// A DOCX's text: the inflate guard first, then mammoth's raw-text reading. Runs on the page or
// in the DOCX worker alike.
import { docxWithinLimits } from './docx_inflate_guard';
import { ExtractError } from './extract_errors';

export async function docxText(bytes: Uint8Array): Promise<string> {
  if (!docxWithinLimits(bytes)) throw new ExtractError('failed');
  try {
    const { default: mammoth } = await import('mammoth');
    const input =
      typeof Buffer !== 'undefined' ? { buffer: Buffer.from(bytes) } : { arrayBuffer: bytes.slice().buffer };
    const result = await mammoth.extractRawText(input);
    return String(result?.value ?? '')
      .replace(/\0/g, '')
      .trim();
  } catch (error) {
    throw new ExtractError('failed', { cause: error });
  }
}

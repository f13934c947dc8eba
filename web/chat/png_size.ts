// The size of a PNG from its header alone: the signature, then the IHDR chunk. A size outside 1
// to 19,999 pixels is no size: nothing is reserved for such an image and it is never decoded to
// make a thumbnail, since decoding is where a huge claimed size would cost memory. Pure.

export const PNG_SIDE_LIMIT = 19_999;

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const ihdr = [0x49, 0x48, 0x44, 0x52];

export type PixelSize = { width: number; height: number };

function readUint32(bytes: Uint8Array, at: number): number {
  return ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
}

export function pngSizeOfBytes(bytes: Uint8Array): PixelSize | undefined {
  if (bytes.length < 24) return undefined;
  if (signature.some((b, i) => bytes[i] !== b)) return undefined;
  if (readUint32(bytes, 8) !== 13 || ihdr.some((b, i) => bytes[12 + i] !== b)) return undefined;
  const width = readUint32(bytes, 16);
  const height = readUint32(bytes, 20);
  const inRange = (side: number) => side >= 1 && side <= PNG_SIDE_LIMIT;
  return inRange(width) && inRange(height) ? { width, height } : undefined;
}

/** The size of a "data:image/png;base64," URL, decoding only the first bytes. */
export function pngSizeOfDataUrl(dataUrl: string): PixelSize | undefined {
  const prefix = 'data:image/png;base64,';
  if (!dataUrl.startsWith(prefix)) return undefined;
  // 32 Base64 characters carry the 24 header bytes.
  const head = dataUrl.slice(prefix.length, prefix.length + 32);
  let binary: string;
  try {
    binary = atob(head);
  } catch {
    return undefined;
  }
  return pngSizeOfBytes(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

// A sent photo's thumbnail: the photo drawn with its longest side at most 256 and encoded as
// JPEG at 0.70. Any failure gives none; the thread then shows the file's pill alone.
import { isThumbnail, thumbnailSize, type Thumbnail } from '../chat/sent_thumbs';
import { canvasCodec, readDataUrl } from './photo_codec';

const JPEG_URL = 'data:image/jpeg;base64,';

export async function makeThumbnail(image: { mime: string; data: string }): Promise<Thumbnail | null> {
  try {
    const binary = atob(image.data);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    const photo = await canvasCodec.decode(new Blob([bytes], { type: image.mime }));
    const size = thumbnailSize(photo.width, photo.height);
    const jpeg = await canvasCodec.encodeJpeg(photo, size.width, size.height, 0.7);
    photo.close?.();
    if (!jpeg) return null;
    const url = await readDataUrl(jpeg);
    if (!url.startsWith(JPEG_URL)) return null;
    const thumb = { data: url.slice(JPEG_URL.length), ...size };
    return isThumbnail(thumb) ? thumb : null;
  } catch {
    return null;
  }
}

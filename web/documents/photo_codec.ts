// The page's image codec for shrinking photos: one decode with `createImageBitmap`, then each
// pass drawn on a canvas and encoded as JPEG.
import type { PhotoCodec } from './photos';

export const canvasCodec: PhotoCodec<ImageBitmap> = {
  decode: (file) => createImageBitmap(file),
  encodeJpeg: (photo, width, height, quality) =>
    new Promise((resolve) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      if (!context) return resolve(null);
      context.imageSmoothingQuality = 'high';
      context.drawImage(photo, 0, 0, width, height);
      canvas.toBlob((blob) => resolve(blob), 'image/jpeg', quality);
    }),
};

export function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ''));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read that photo.'));
    reader.readAsDataURL(file);
  });
}

import { invokeNative } from './bridge';

/** The file's content as standard Base64 (the data URL after its first ","). */
export function fileToBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result ?? '');
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsDataURL(file);
  });
}

/** The text recognised in an image, on the device. */
export async function readImageText(file: Blob): Promise<string> {
  const imageBase64 = await fileToBase64(file);
  const text = await invokeNative<string>('read_text', { imageBase64 });
  return String(text ?? '').trim();
}

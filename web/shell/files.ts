import { invokeNative, nativeApp } from './bridge';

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

/** Saves the Blob into Downloads; resolves with the stored file name. */
/** Shows the Downloads folder in the file manager; false when it could not be shown. */
export async function openDownloadsFolder(): Promise<boolean> {
  return nativeApp.openDownloads().then(
    (shown) => shown === true,
    () => false,
  );
}

export async function saveBlobDownload(file: Blob, name: string): Promise<string> {
  return nativeApp.saveDownload(name, await fileToBase64(file));
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// The body of a data URL without ";base64": percent escapes are bytes, the rest is UTF-8.
function percentDecoded(text: string): Uint8Array {
  const raw = new TextEncoder().encode(text);
  const out: number[] = [];
  const hex = (c: number) =>
    c >= 48 && c <= 57 ? c - 48 : c >= 65 && c <= 70 ? c - 55 : c >= 97 && c <= 102 ? c - 87 : -1;
  for (let i = 0; i < raw.length; i += 1) {
    const [hi, lo] = raw[i] === 37 && i + 2 < raw.length ? [hex(raw[i + 1]), hex(raw[i + 2])] : [-1, -1];
    if (hi >= 0 && lo >= 0) {
      out.push(hi * 16 + lo);
      i += 2;
    } else out.push(raw[i]);
  }
  return new Uint8Array(out);
}

/**
 * Saves what a URL holds into Downloads. A data URL is decoded here: the page's connect
 * policy would refuse to fetch it.
 */
export async function saveUrlDownload(url: string, name: string): Promise<string> {
  const comma = url.indexOf(',');
  if (url.startsWith('data:') && comma > 0) {
    const header = url.slice(0, comma);
    const body = url.slice(comma + 1);
    return nativeApp.saveDownload(name, header.includes(';base64') ? body : bytesToBase64(percentDecoded(body)));
  }
  const response = await fetch(url);
  return saveBlobDownload(await response.blob(), name);
}

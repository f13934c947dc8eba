// What can be attached, how a photo is shrunk and packed for sending, and what a drop does.
// The image codec comes in as a parameter, so the passes run in Vitest with a fake; the page
// uses canvas and `createImageBitmap` (./photo_codec). Pure apart from the codec and reader.

export const PHOTO_MAX_BYTES = 3_500_000;

type NamedFile = { name: string; type: string };

export function isPhotoFile(file: NamedFile): boolean {
  return file.type.toLowerCase().startsWith('image/') || /\.(png|jpe?g|heic|heif|webp|gif)$/i.test(file.name);
}

const ATTACHABLE_TYPES = new Set([
  'text/plain',
  'application/pdf',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
]);

export function attachableKind<F extends NamedFile>(file: F): F | null {
  return ATTACHABLE_TYPES.has(file.type) || /\.(txt|pdf|docx)$/i.test(file.name) ? file : null;
}

export type DropAction<F> =
  { kind: 'import'; files: F[] } | { kind: 'attach'; file: F } | { kind: 'unsupported' } | { kind: 'none' };

const importName = /\.zip$|^conversations\.json$|^conversations-\d+\.json$|^manifest[^/]*\.json$/i;

export function isImportFileName(name: string): boolean {
  return importName.test(name);
}

/** Chat-history archives go to the import; otherwise the first file is attached if it can be. */
export function dropAction<F extends NamedFile>(files: readonly F[]): DropAction<F> {
  if (files.length === 0) return { kind: 'none' };
  const archives = files.filter((f) => isImportFileName(f.name));
  if (archives.length > 0) return { kind: 'import', files: archives };
  const first = files[0];
  return isPhotoFile(first) || attachableKind(first) ? { kind: 'attach', file: first } : { kind: 'unsupported' };
}

/** Of pasted files, the first that is a photo or can be attached. */
export function pasteChoice<F extends NamedFile>(files: readonly F[]): F | null {
  return files.find((f) => isPhotoFile(f) || attachableKind(f)) ?? null;
}

export type DecodedPhoto = { width: number; height: number };
export type PhotoCodec<P extends DecodedPhoto = DecodedPhoto> = {
  decode(file: Blob): Promise<P>;
  /** The photo drawn at the size and encoded as JPEG; null when nothing came out. */
  encodeJpeg(photo: P, width: number, height: number, quality: number): Promise<Blob | null>;
};

export type ShrinkPass = { width: number; height: number; quality: number; bytes: number };

export function jpegName(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}.jpg` : name;
}

/** The photo at most PHOTO_MAX_BYTES when the passes reach it, else the last pass. */
export async function shrinkPhoto<P extends DecodedPhoto>(
  file: File,
  codec: PhotoCodec<P>,
  passes: ShrinkPass[] = [],
): Promise<File> {
  if (!isPhotoFile(file) || file.size <= PHOTO_MAX_BYTES) return file;
  const photo = await codec.decode(file);
  let [width, height] = [photo.width, photo.height];
  let quality = 0.82;
  let last: File | undefined;
  for (let pass = 0; pass < 8; pass += 1) {
    const longest = Math.max(width, height);
    const target = longest > 2048 ? 1600 : longest > 1400 ? 1200 : Math.max(640, Math.round(longest * 0.75));
    const factor = Math.min(1, target / longest);
    width = Math.max(1, Math.round(width * factor));
    height = Math.max(1, Math.round(height * factor));
    const blob = await codec.encodeJpeg(photo, width, height, quality);
    if (!blob) break;
    last = new File([blob], jpegName(file.name), { type: 'image/jpeg' });
    passes.push({ width, height, quality, bytes: last.size });
    if (last.size <= PHOTO_MAX_BYTES) return last;
    quality = Math.max(0.32, Math.round((quality - 0.12) * 100) / 100);
  }
  return last ?? file;
}

export type PackedPhoto = { name: string; mime: string; data: string };

export type ReadDataUrl = (file: Blob) => Promise<string>;

export async function packPhoto<P extends DecodedPhoto>(
  file: File,
  codec: PhotoCodec<P>,
  readDataUrl: ReadDataUrl,
): Promise<PackedPhoto | { tooLarge: true }> {
  let shrunk: File;
  try {
    shrunk = await shrinkPhoto(file, codec);
  } catch {
    // An engine that cannot decode the photo (HEIC) sends it as it is, when it is small enough.
    shrunk = file;
  }
  if (shrunk.size > PHOTO_MAX_BYTES) return { tooLarge: true };
  const url = await readDataUrl(shrunk);
  const data = url.slice(url.indexOf(',') + 1).replace(/\s+/g, '');
  if (!data) return { tooLarge: true };
  const mime = shrunk.type.startsWith('image/')
    ? shrunk.type
    : file.type.startsWith('image/')
      ? file.type
      : 'image/jpeg';
  return { name: shrunk.name || file.name || 'photo.jpg', mime, data };
}

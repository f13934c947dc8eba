// A DOCX is a ZIP: before mammoth inflates it whole, each XML part is inflated here in small
// steps and counted, so a part that would grow past 64 MiB at a ratio over 200 (a zip bomb) is
// refused without ever holding it. Pure.
import { Unzip, UnzipInflate } from 'fflate';

export const DOCX_PART_MAX_BYTES = 64 * 1024 * 1024;
export const DOCX_PART_MAX_RATIO = 200;
const STEP = 16 * 1024;

/** True when no XML part inflates past the limits. A broken archive is left to mammoth. */
export function docxWithinLimits(bytes: Uint8Array): boolean {
  let refused = false;
  const unzip = new Unzip();
  unzip.register(UnzipInflate);
  unzip.onfile = (file) => {
    if (!/\.(xml|rels)$/i.test(file.name)) return;
    let inflated = 0;
    const packed = Math.max(1, file.size ?? 1);
    file.ondata = (error, chunk) => {
      if (error || refused) return;
      inflated += chunk.length;
      if (inflated > DOCX_PART_MAX_BYTES && inflated / packed > DOCX_PART_MAX_RATIO) {
        refused = true;
        file.terminate();
      }
    };
    file.start();
  };
  try {
    for (let at = 0; at < bytes.length && !refused; at += STEP) {
      const end = Math.min(bytes.length, at + STEP);
      unzip.push(bytes.subarray(at, end), end === bytes.length);
    }
  } catch {
    return !refused;
  }
  return !refused;
}

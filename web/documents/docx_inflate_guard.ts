// A DOCX is a ZIP: before mammoth inflates it whole, it is checked here, so that a zip bomb is
// refused without ever being held. First the sizes the archive declares for its parts, read
// from its directory without inflating anything; then every part is inflated in small steps and
// counted, stopping at the first limit: a part that grows past the size it declared, or a part
// or the parts together past 64 MiB at a ratio over 200 to their packed size. Pure.
import { Unzip, UnzipInflate, unzipSync } from 'fflate';

export const DOCX_PART_MAX_BYTES = 64 * 1024 * 1024;
export const DOCX_PART_MAX_RATIO = 200;
// Packed bytes per step: a bomb's step can inflate a thousandfold, so steps stay small.
const STEP = 4 * 1024;

type DocxLimits = { maxBytes: number; maxRatio: number };
const DOCX_LIMITS: DocxLimits = { maxBytes: DOCX_PART_MAX_BYTES, maxRatio: DOCX_PART_MAX_RATIO };

const over = (inflated: number, packed: number, limits: DocxLimits): boolean =>
  inflated > limits.maxBytes && inflated / Math.max(1, packed) > limits.maxRatio;

// The declared size of each part by name, or 'refused' when the declarations alone pass a
// limit, or 'unreadable' when the directory cannot be read.
function declaredSizes(bytes: Uint8Array, limits: DocxLimits): Map<string, number> | 'refused' | 'unreadable' {
  const declared = new Map<string, number>();
  let total = 0;
  let refused = false;
  try {
    unzipSync(bytes, {
      filter(file) {
        declared.set(file.name, file.originalSize);
        total += file.originalSize;
        if (over(file.originalSize, file.size, limits) || over(total, bytes.length, limits)) refused = true;
        return false;
      },
    });
  } catch {
    return 'unreadable';
  }
  return refused ? 'refused' : declared;
}

/** True when no part inflates past the limits. A broken archive is left to mammoth. */
export function docxWithinLimits(bytes: Uint8Array, limits: DocxLimits = DOCX_LIMITS): boolean {
  const declared = declaredSizes(bytes, limits);
  if (declared === 'refused') return false;
  let refused = false;
  let total = 0;
  const unzip = new Unzip();
  unzip.register(UnzipInflate);
  unzip.onfile = (file) => {
    const promised = declared === 'unreadable' ? undefined : declared.get(file.name);
    const packed = Math.max(1, file.size ?? 1);
    let inflated = 0;
    file.ondata = (error, chunk) => {
      if (error || refused) return;
      inflated += chunk.length;
      total += chunk.length;
      const past =
        (promised !== undefined && inflated > promised) ||
        over(inflated, packed, limits) ||
        over(total, bytes.length, limits);
      if (past) {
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

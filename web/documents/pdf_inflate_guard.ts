// A PDF's compressed streams are inflated here in small steps and counted before pdf.js opens
// the file, so a stream that would grow past the limits (a PDF bomb) is refused without ever
// holding its output: memory stays at one step, and the work ends at the limit. Only streams
// whose first filter is FlateDecode are counted; pdf.js decodes them the same way. A stream
// that does not inflate (encrypted, damaged) is left to pdf.js. Pure, but yields to the page
// between steps.
import { Unzlib } from 'fflate';

export type PdfInflateLimits = {
  /** The most one stream may inflate to. */
  streamBytes: number;
  /** The most all streams together may inflate to. */
  totalBytes: number;
};

export const PDF_INFLATE_LIMITS: PdfInflateLimits = Object.freeze({
  streamBytes: 64 * 1024 * 1024,
  totalBytes: 256 * 1024 * 1024,
});

// An input step inflates to at most about a thousand times its size.
const STEP = 4 * 1024;
// The page gets a turn after about this much output.
const YIELD_EVERY = 8 * 1024 * 1024;
// A stream's dictionary is looked for this far before its keyword.
const DICTIONARY_REACH = 4096;

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const STREAM = ascii('stream');
const ENDSTREAM = ascii('endstream');
const latin1 = new TextDecoder('latin1');

function indexOf(bytes: Uint8Array, needle: Uint8Array, from: number): number {
  const first = needle[0];
  for (let at = bytes.indexOf(first, from); at >= 0 && at + needle.length <= bytes.length;) {
    let k = 1;
    while (k < needle.length && bytes[at + k] === needle[k]) k += 1;
    if (k === needle.length) return at;
    at = bytes.indexOf(first, at + 1);
  }
  return -1;
}

// The dictionary text before a "stream" keyword, from its last "<<" on.
function dictionaryBefore(bytes: Uint8Array, keyword: number): string {
  const text = latin1.decode(bytes.subarray(Math.max(0, keyword - DICTIONARY_REACH), keyword));
  const open = text.lastIndexOf('obj');
  return open >= 0 ? text.slice(open) : text;
}

// FlateDecode (or its short name Fl) as the only or the first filter.
const firstFilterFlate = /\/Filter\s*(?:\[\s*)?\/(?:FlateDecode|Fl)(?![A-Za-z])/;

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** True when no Flate stream inflates past the limits. */
export async function pdfWithinLimits(
  bytes: Uint8Array,
  limits: PdfInflateLimits = PDF_INFLATE_LIMITS,
): Promise<boolean> {
  let total = 0;
  let sinceTurn = 0;
  for (let keyword = indexOf(bytes, STREAM, 0); keyword >= 0; keyword = indexOf(bytes, STREAM, keyword + 1)) {
    // "endstream" holds "stream" too.
    if (keyword >= 3 && bytes[keyword - 3] === 0x65 && bytes[keyword - 2] === 0x6e && bytes[keyword - 1] === 0x64)
      continue;
    let start = keyword + STREAM.length;
    if (bytes[start] === 0x0d) start += 1;
    if (bytes[start] !== 0x0a) continue;
    start += 1;
    if (!firstFilterFlate.test(dictionaryBefore(bytes, keyword))) continue;
    const found = indexOf(bytes, ENDSTREAM, start);
    const end = found < 0 ? bytes.length : found;
    let inflated = 0;
    let refused = false;
    let ended = false;
    const inflater = new Unzlib((chunk, final) => {
      inflated += chunk.length;
      total += chunk.length;
      sinceTurn += chunk.length;
      if (inflated > limits.streamBytes || total > limits.totalBytes) refused = true;
      if (final) ended = true;
    });
    try {
      for (let at = start; at < end && !refused && !ended; at += STEP) {
        inflater.push(bytes.subarray(at, Math.min(end, at + STEP)), false);
        if (sinceTurn >= YIELD_EVERY) {
          sinceTurn = 0;
          await nextTurn();
        }
      }
    } catch {
      // Not a zlib stream after all: pdf.js decides.
    }
    if (refused) return false;
    keyword = end;
  }
  return true;
}

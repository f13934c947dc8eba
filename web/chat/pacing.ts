// Pacing of streamed text: the reply grows in word-sized portions instead of in network-sized
// pieces. The pauses are part of the rhythm; the portion rules keep inline photo links whole.
import { cutAtCodePoint } from '../lib/code_points';

export type PaceOptions = { sleep?: (ms: number) => Promise<void> };

const photoStart = '![Photo](';

function insidePhotoLink(shown: string): boolean {
  const at = shown.lastIndexOf(photoStart);
  if (at < 0) return false;
  const rest = shown.slice(at + photoStart.length);
  return rest.startsWith('data:image/') ? !rest.includes(')') : false;
}

const dataStart = 'data:image/';

// The same question kept up portion by portion: reading the whole shown text again for every
// portion made pacing a long reply quadratic.
class PhotoLinkWatch {
  inside = false;
  private carry = '';
  private head: string | undefined;
  private closed = true;

  add(portion: string): void {
    const text = this.carry + portion;
    let at = -1;
    for (let k = text.indexOf(photoStart); k >= 0; k = text.indexOf(photoStart, k + 1)) at = k;
    if (at >= 0) {
      const rest = text.slice(at + photoStart.length);
      this.head = rest.slice(0, dataStart.length);
      this.closed = rest.includes(')');
    } else if (this.head !== undefined && !this.closed) {
      if (this.head.length < dataStart.length) this.head = (this.head + portion).slice(0, dataStart.length);
      this.closed = portion.includes(')');
    }
    this.carry = text.slice(-(photoStart.length - 1));
    this.inside = !this.closed && this.head === dataStart;
  }
}

function targetLength(pending: number): number {
  return pending > 400 ? 96 : pending > 80 ? 48 : 28;
}

function pauseFor(pending: number): number {
  return pending > 400 ? 2 : pending > 80 ? 4 : 6;
}

// The length of the next portion of the buffer.
export function nextPortion(
  shown: string,
  buffer: string,
  pendingTotal: number,
  inside = insidePhotoLink(shown),
): number {
  if (inside) {
    const close = buffer.indexOf(')');
    return close < 0 ? buffer.length : close + 1;
  }
  if (buffer.startsWith(`${photoStart}data:image/`)) {
    const close = buffer.indexOf(')');
    return close < 0 ? buffer.length : close + 1;
  }
  if (buffer[0] === '\n') return 1;
  const lineEnd = buffer.indexOf('\n');
  const line = lineEnd < 0 ? buffer : buffer.slice(0, lineEnd);
  if (line.length <= 3) return line.length;
  const target = targetLength(pendingTotal);
  const limit = Math.min(line.length, target + 10);
  // The portion ends after the first word boundary from its 4th character on, so the reply
  // grows a word at a time; the target only bounds a portion that has no boundary.
  for (let i = 3; i < limit; i++) {
    if (/[ ,.!?;:]/.test(line[i])) return i + 1;
  }
  if (line.length - target <= 2) return line.length;
  return cutAtCodePoint(line, target).length;
}

const realSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// `added` is the text shown since the previous update, for a reader that only appends.
export async function paceStream(
  pieces: AsyncIterable<string>,
  onUpdate: (shown: string, added: string) => void,
  signal?: AbortSignal,
  options: PaceOptions = {},
): Promise<string> {
  const sleep = options.sleep ?? realSleep;
  let shown = '';
  let buffer = '';
  let ended = false;
  let wake: (() => void) | undefined;
  const reader = (async () => {
    for await (const piece of pieces) {
      if (signal?.aborted) break;
      buffer += piece;
      wake?.();
    }
    ended = true;
    wake?.();
  })();
  let whole = '';
  let unsent = '';
  const photo = new PhotoLinkWatch();
  while (!signal?.aborted) {
    if (buffer.length === 0) {
      if (ended) break;
      await new Promise<void>((resolve) => {
        wake = resolve;
      });
      wake = undefined;
      continue;
    }
    if (ended) {
      // At the end of the stream the rest shows at once.
      shown += buffer;
      onUpdate(shown, unsent + buffer);
      buffer = '';
      break;
    }
    const size = nextPortion(shown, buffer, buffer.length, photo.inside);
    const portion = buffer.slice(0, size);
    shown += portion;
    unsent += portion;
    buffer = buffer.slice(size);
    photo.add(portion);
    if (!photo.inside) {
      onUpdate(shown, unsent);
      unsent = '';
    }
    await sleep(pauseFor(buffer.length));
  }
  await reader.catch(() => undefined);
  whole = shown;
  return whole;
}

// Pacing of streamed text: the reply grows in word-sized portions instead of in network-sized
// pieces. The pauses are part of the rhythm; the portion rules keep inline photo links whole.
import { cutAtCodePoint } from '../lib/code_points';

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

export type Pause = (pending: number) => number;

// Portions are let out by the clock, not by a timer each: every portion is due a pause after
// the one before it, and whoever holds the frame lets out all that are due by then. A timer
// per portion cost the page more than drawing the reply; this way pacing costs a turn per
// frame. New text after a wait starts at once, unless the last pause has not yet run out.
export class Pacer {
  private buffer = '';
  // Let out but held back inside an inline photo link, and let out since it was last handed on.
  private held = '';
  private due = -Infinity;
  private readonly photo = new PhotoLinkWatch();

  constructor(private readonly pause: Pause = pauseFor) {}

  add(piece: string, now: number): void {
    if (!piece) return;
    if (!this.buffer) this.due = Math.max(this.due, now);
    this.buffer += piece;
  }

  /** Whether text is waiting for its turn. */
  get waiting(): boolean {
    return this.buffer.length > 0;
  }

  /** The text of every portion due by `now`, up to the last one outside an inline photo link. */
  release(now: number): string {
    let ready = '';
    while (this.buffer && this.due <= now) {
      const size = nextPortion('', this.buffer, this.buffer.length, this.photo.inside);
      const portion = this.buffer.slice(0, size);
      this.buffer = this.buffer.slice(size);
      this.photo.add(portion);
      this.held += portion;
      if (!this.photo.inside) {
        ready += this.held;
        this.held = '';
      }
      this.due += this.pause(this.buffer.length);
    }
    return ready;
  }
}

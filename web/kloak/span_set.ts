import { firstAbove } from '../lib/sorted';

// Spans taken so far in a text, held disjoint in start order so that whether a new span is
// free is one binary search: merging and replication over long texts stay near linear.
export class SpanSet {
  private readonly starts: number[] = [];
  private readonly ends: number[] = [];

  // The index of the first held span that ends after `start`. Spans mostly come from the start,
  // past every held one: those need no search.
  private firstEndingAfter(start: number): number {
    const count = this.ends.length;
    if (count === 0 || this.ends[count - 1] <= start) return count;
    return firstAbove(this.ends, start);
  }

  /** Whether [start, end) overlaps no held span. */
  isFree(start: number, end: number): boolean {
    const i = this.firstEndingAfter(start);
    return i === this.starts.length || this.starts[i] >= end;
  }

  /** Holds [start, end) when it overlaps no held span; says whether it did. */
  takeIfFree(start: number, end: number): boolean {
    const i = this.firstEndingAfter(start);
    if (i < this.starts.length && this.starts[i] < end) return false;
    this.insertAt(i, start, end);
    return true;
  }

  // Spans mostly come in order, from the start or from the end: those need no splice.
  private insertAt(i: number, start: number, end: number): void {
    if (i === this.starts.length) {
      this.starts.push(start);
      this.ends.push(end);
    } else if (i === 0) {
      this.starts.unshift(start);
      this.ends.unshift(end);
    } else {
      this.starts.splice(i, 0, start);
      this.ends.splice(i, 0, end);
    }
  }

  /** Holds [start, end); spans it overlaps are joined with it. */
  add(start: number, end: number): void {
    if (end <= start) return;
    const i = this.firstEndingAfter(start);
    let j = i;
    while (j < this.starts.length && this.starts[j] < end) j++;
    if (j === i) {
      this.insertAt(i, start, end);
      return;
    }
    start = Math.min(start, this.starts[i]);
    end = Math.max(end, this.ends[j - 1]);
    this.starts.splice(i, j - i, start);
    this.ends.splice(i, j - i, end);
  }
}

// The blocks of an answer while it streams, split between React and the blocks drawn in place.
// A commit of the answer cost about half a millisecond on every frame, however little changed;
// `OpenBlocks` draws the blocks instead and touches only the ones that changed, so a frame's
// cost follows what changed. React draws only what it alone can (a photo, a link that opens
// Direct Chat) and every block before it, in groups it skips while their blocks stay.
import type { DisplayRun } from './display_runs';
import { directTarget, filterBlock, ReplyParser, type Block, type Inline } from './render/index';

// The blocks of one group React draws; a full group is handed on as the same array, so that its
// memoised view is skipped.
export const groupSize = 16;

export type StreamingSplit = {
  /** What React draws: groups of blocks, each kept as the same array while its blocks stay. */
  groups: Block[][];
  /** The blocks after them, drawn in place. */
  tail: Block[];
  /** How many of `tail`'s first blocks are the ones the last split handed on, in the same place. */
  tailKept: number;
};

function drawnOutsideReact(inline: Inline): boolean {
  return inline.kind !== 'link' || inline.href !== directTarget;
}

/** Whether `OpenBlocks` draws `block` exactly as the reply's React view does. */
function drawsInPlace(block: Block): boolean {
  switch (block.kind) {
    case 'image':
      return false;
    case 'table':
      return [block.headers, ...block.rows].every((row) => row.every((cell) => cell.every(drawnOutsideReact)));
    default:
      return block.inlines.every(drawnOutsideReact);
  }
}

export class StreamingBlocks {
  private readonly parser = new ReplyParser();
  // The parser's blocks of the last update and their filtered forms (null: not drawn).
  private parsed: readonly Block[] = [];
  private kept: (Block | null)[] = [];
  // The kept blocks that are drawn, in order; after each kept block, how many of them there were
  // and where React's part ended. A frame changes only the last few blocks, so only those are
  // worked out again, not every block of a long answer.
  private shown: Block[] = [];
  private shownAfter: number[] = [];
  private reactEndAfter: number[] = [];
  private groups: Block[][] = [];
  private reactEnd = 0;

  /** The split of the answer's runs so far; the groups are the last ones where they still hold. */
  update(runs: readonly DisplayRun[]): StreamingSplit {
    const blocks = this.parser.update(runs, false);
    let same = 0;
    const limit = Math.min(blocks.length, this.parsed.length);
    while (same < limit && blocks[same] === this.parsed[same]) same++;
    this.parsed = blocks;
    const shownSame = same ? this.shownAfter[same - 1] : 0;
    let reactEnd = same ? this.reactEndAfter[same - 1] : 0;
    this.shown.length = shownSame;
    this.shownAfter.length = this.reactEndAfter.length = same;
    for (let k = same; k < blocks.length; k++) {
      const kept = filterBlock(blocks[k]);
      if (kept) {
        this.shown.push(kept);
        // React takes every block up to the last one it alone draws.
        if (!drawsInPlace(kept)) reactEnd = this.shown.length;
      }
      this.shownAfter.push(this.shown.length);
      this.reactEndAfter.push(reactEnd);
    }

    const groups: Block[][] = [];
    for (let at = 0; at < reactEnd; at += groupSize) {
      const end = Math.min(at + groupSize, reactEnd);
      const before = this.groups[groups.length];
      // A group whose blocks all come before the first change is the one drawn before.
      if (before?.length === end - at && end <= shownSame) {
        groups.push(before);
        continue;
      }
      const group = this.shown.slice(at, end);
      const kept = before?.length === group.length && before.every((block, k) => block === group[k]);
      groups.push(kept ? before : group);
    }
    this.groups = groups;
    const tailKept = reactEnd === this.reactEnd ? Math.max(0, shownSame - reactEnd) : 0;
    this.reactEnd = reactEnd;
    return { groups, tail: this.shown.slice(reactEnd), tailKept };
  }
}

/** Whether React's groups are the ones it already drew (each the same array). */
export function sameGroups(a: readonly Block[][], b: readonly Block[][]): boolean {
  return a.length === b.length && a.every((group, k) => group === b[k]);
}

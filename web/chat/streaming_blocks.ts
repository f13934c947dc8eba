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
  // Whether each kept block is drawn in place.
  private inPlace: boolean[] = [];
  private groups: Block[][] = [];

  /** The split of the answer's runs so far; the groups are the last ones where they still hold. */
  update(runs: readonly DisplayRun[]): StreamingSplit {
    const blocks = this.parser.update(runs, false);
    let same = 0;
    const limit = Math.min(blocks.length, this.parsed.length);
    while (same < limit && blocks[same] === this.parsed[same]) same++;
    this.kept.length = this.inPlace.length = same;
    for (let k = same; k < blocks.length; k++) {
      const kept = filterBlock(blocks[k]) ?? null;
      this.kept.push(kept);
      this.inPlace.push(!kept || drawsInPlace(kept));
    }
    this.parsed = blocks;

    // React takes every block up to the last one it alone draws.
    const shown: Block[] = [];
    let reactEnd = 0;
    this.kept.forEach((block, k) => {
      if (!block) return;
      shown.push(block);
      if (!this.inPlace[k]) reactEnd = shown.length;
    });
    const groups: Block[][] = [];
    for (let at = 0; at < reactEnd; at += groupSize) {
      const group = shown.slice(at, Math.min(at + groupSize, reactEnd));
      const before = this.groups[groups.length];
      const kept = before?.length === group.length && before.every((block, k) => block === group[k]);
      groups.push(kept ? before : group);
    }
    this.groups = groups;
    return { groups, tail: shown.slice(reactEnd) };
  }
}

/** Whether React's groups are the ones it already drew (each the same array). */
export function sameGroups(a: readonly Block[][], b: readonly Block[][]): boolean {
  return a.length === b.length && a.every((group, k) => group === b[k]);
}

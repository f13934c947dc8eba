// The nesting of list items, read from their indentation, and the count of each ordered level.
// A level holds the indentation its items start at and, while a run of ordered items at that
// level goes on, the last number given. Values are never changed, only replaced, so that a
// parser checkpoint can keep the levels it started from.

export type ListLevel = { readonly indent: number; readonly index?: number };
export type ListLevels = readonly ListLevel[];

// An item is a child of the one above when it is indented by at least this many more columns.
const childStep = 2;

/** Columns of leading white space; a tab counts 4. */
export function indentOf(line: string): number {
  let columns = 0;
  for (const c of line) {
    if (c === ' ') columns++;
    else if (c === '\t') columns += 4;
    else break;
  }
  return columns;
}

/** The depth (0 for the outermost) of an item indented by `indent`, and the levels it leaves. */
function place(levels: ListLevels, indent: number): { depth: number; levels: ListLevel[] } {
  const kept = [...levels];
  while (kept.length && indent < kept.at(-1)!.indent) kept.pop();
  const top = kept.at(-1);
  if (top && indent < top.indent + childStep) return { depth: kept.length - 1, levels: kept };
  // Deeper than the level above (or back from a deeper one to between two): a new level.
  kept.push({ indent });
  return { depth: kept.length - 1, levels: kept };
}

/**
 * An item at `indent`: its depth, its number (ordered items: an item numbered 1 after an ordered
 * item of the same level continues the count, any other number is kept) and the levels after it.
 */
export function placeItem(
  levels: ListLevels,
  indent: number,
  number: number | undefined,
): { depth: number; index?: number; levels: ListLevels } {
  const placed = place(levels, indent);
  const { depth } = placed;
  const previous = placed.levels[depth].index;
  const index = number === undefined ? undefined : number === 1 && previous !== undefined ? previous + 1 : number;
  placed.levels[depth] = { indent: placed.levels[depth].indent, index };
  return { depth, index, levels: placed.levels };
}

/**
 * Any other block ends every ordered run; indented, it stays inside the list (an item's own
 * paragraph or code), so the items after it keep their depth.
 */
export function afterOtherBlock(levels: ListLevels, indent: number): ListLevels {
  if (indent < childStep || !levels.length) return [];
  return levels.map((level) => ({ indent: level.indent }));
}

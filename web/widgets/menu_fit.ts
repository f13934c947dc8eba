// Where an anchored menu stands so that all of it shows inside the window: on its preferred
// side of the trigger, on the other side when that side has too little room, and shifted
// inward when neither has. Pixels, in the window's coordinates.

export type MenuPlacement = 'below-end' | 'above-start';
export type Box = { top: number; bottom: number; left: number; right: number };
export type Size = { width: number; height: number };

// The menu's distance from its trigger, and the least it keeps from the window's edges.
const GAP = 4;
const EDGE = 8;

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));

export function fitMenu(
  trigger: Box,
  menu: Size,
  window: Size,
  placement: MenuPlacement,
): { top: number; left: number } {
  const below = trigger.bottom + GAP;
  const above = trigger.top - GAP - menu.height;
  const fitsBelow = below + menu.height <= window.height - EDGE;
  const fitsAbove = above >= EDGE;
  const preferBelow = placement === 'below-end';
  let top: number;
  if (preferBelow) top = fitsBelow || !fitsAbove ? below : above;
  else top = fitsAbove || !fitsBelow ? above : below;
  top = clamp(top, EDGE, window.height - EDGE - menu.height);
  const start = placement === 'below-end' ? trigger.right - menu.width : trigger.left;
  const left = clamp(start, EDGE, window.width - EDGE - menu.width);
  return { top, left };
}

// Where a coach callout draws its spotlight hole and its card, from the anchor's box.
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Hole extends Box {
  radius: number;
}

export const CARD_INSET = 16;
export const CARD_HEIGHT_UNKNOWN = 320;
const EDGE = 8;

export function holePadding(preview: string | undefined, chip: string | undefined): { x: number; y: number } {
  if (!preview) return { x: 10, y: 6 };
  if (chip === 'protected' || chip === 'thorough') return { x: 20, y: 5 };
  if (chip === 'quick' || chip === 'gemini' || chip === 'auto') return { x: 14, y: 5 };
  return { x: 12, y: 5 };
}

/** The anchor widened by the padding, kept 8 pixels from the left and top edges. */
export function spotlightHole(anchor: Box, preview?: string, chip?: string): Hole {
  const pad = holePadding(preview, chip);
  const left = Math.max(EDGE, anchor.left - pad.x);
  const top = Math.max(EDGE, anchor.top - pad.y);
  const right = anchor.left + anchor.width + pad.x;
  const bottom = anchor.top + anchor.height + pad.y;
  return { left, top, width: right - left, height: bottom - top, radius: 14 };
}

/** The card's top: above the hole when it fits, else by the side of the viewport the hole is in. */
export function cardTop(
  hole: Hole | null,
  cardHeight: number | null,
  viewportHeight: number,
  preview?: string,
): number {
  if (!hole) return EDGE;
  const gap = preview ? 20 : 12;
  const above = hole.top - gap - (cardHeight ?? CARD_HEIGHT_UNKNOWN);
  if (above >= EDGE) return above;
  const centre = hole.top + hole.height / 2;
  return centre > viewportHeight / 2 ? Math.max(0, above) : EDGE;
}

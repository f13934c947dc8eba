import { describe, expect, it } from 'vitest';
import { fitMenu, type Box } from './menu_fit';

const window = { width: 1000, height: 700 };
const menu = { width: 220, height: 300 };
const trigger = (top: number, left: number): Box => ({ top, bottom: top + 32, left, right: left + 32 });

describe('an anchored menu fits inside the window', () => {
  it.each([
    [
      'below its trigger, right edges aligned, with room below',
      trigger(100, 600),
      'below-end',
      { top: 136, left: 412 },
    ],
    // A reply's "…" near the window's bottom: the menu flips above it.
    ['above a trigger near the bottom', trigger(600, 600), 'below-end', { top: 296, left: 412 }],
    ['above its trigger when it prefers so', trigger(500, 40), 'above-start', { top: 196, left: 40 }],
    ['below when there is no room above', trigger(100, 40), 'above-start', { top: 136, left: 40 }],
    // A trigger at the window's left edge: the menu is shifted right into view.
    ['shifted from the left edge', trigger(100, 0), 'below-end', { top: 136, left: 8 }],
    ['shifted from the right edge', trigger(100, 900), 'above-start', { top: 136, left: 772 }],
  ] as const)('%s', (_name, box, placement, at) => {
    expect(fitMenu(box, menu, window, placement)).toEqual(at);
  });

  it('a menu taller than both sides is shifted to show from its top', () => {
    const at = fitMenu(trigger(300, 600), { width: 220, height: 500 }, window, 'below-end');
    expect(at.top).toBeGreaterThanOrEqual(8);
    expect(at.top + 500).toBeLessThanOrEqual(692);
  });
});

// @vitest-environment happy-dom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Tooltip, TOOLTIP_DELAY_MS, tooltipPlace } from './Tooltip';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const view = { width: 800, height: 600 };
const size = { width: 100, height: 24 };

describe('tooltipPlace', () => {
  it.each([
    ['above a control with room above', { left: 350, top: 300, right: 450, bottom: 330 }, { left: 350, top: 270 }],
    ['below a control at the top of the window', { left: 350, top: 4, right: 450, bottom: 34 }, { left: 350, top: 40 }],
    ['inside the left edge', { left: 0, top: 300, right: 20, bottom: 330 }, { left: 8, top: 270 }],
    ['inside the right edge', { left: 780, top: 300, right: 800, bottom: 330 }, { left: 692, top: 270 }],
  ])('goes %s, never over the control', (_name, anchor, place) => {
    expect(tooltipPlace(anchor, size, view)).toEqual(place);
    const shown = { top: place.top, bottom: place.top + size.height };
    expect(shown.bottom <= anchor.top || shown.top >= anchor.bottom).toBe(true);
  });
});

describe('Tooltip', () => {
  let root: Root | undefined;
  let host: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root?.unmount());
    document.body.innerHTML = '';
    vi.useRealTimers();
  });

  function Chip() {
    const [open, setOpen] = useState(false);
    return (
      <>
        <Tooltip text="Switches between Kloak and Direct">
          {(tip) => (
            <button type="button" {...tip} onClick={() => setOpen(true)}>
              Kloak Chat
            </button>
          )}
        </Tooltip>
        {open ? <div role="dialog">Mode</div> : null}
      </>
    );
  }

  // React draws enter and leave from over and out.
  const enter = (pointerType: string) =>
    new PointerEvent('pointerover', { bubbles: true, pointerType, relatedTarget: null });
  const tooltip = () => document.querySelector<HTMLElement>('[role="tooltip"]');
  const chip = () => host.querySelector('button')!;
  const hover = () => {
    act(() => chip().dispatchEvent(enter('mouse')));
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS));
  };

  it('shows on hover after the delay, described by the control, and goes when the pointer leaves', () => {
    act(() => root!.render(<Chip />));
    act(() => chip().dispatchEvent(enter('mouse')));
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1));
    expect(tooltip()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(tooltip()?.textContent).toBe('Switches between Kloak and Direct');
    expect(chip().getAttribute('aria-describedby')).toBe(tooltip()!.id);
    expect(chip().hasAttribute('title')).toBe(false);
    act(() => chip().dispatchEvent(new PointerEvent('pointerout', { bubbles: true, relatedTarget: document.body })));
    expect(tooltip()).toBeNull();
  });

  it.each([
    ['a press that opens the dialog', () => chip().dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))],
    ['Escape', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
    ['Enter', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))],
  ])('goes on %s and stays away while the pointer rests', (_name, press) => {
    act(() => root!.render(<Chip />));
    hover();
    expect(tooltip()).not.toBeNull();
    act(press);
    act(() => chip().click());
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 4));
    expect(tooltip()).toBeNull();
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();
  });

  it('shows nothing for a touch', () => {
    act(() => root!.render(<Chip />));
    act(() => chip().dispatchEvent(enter('touch')));
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 2));
    expect(tooltip()).toBeNull();
  });
});

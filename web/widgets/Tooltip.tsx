// A control's own tooltip, in place of the `title` one the web view draws: that one appears at
// the pointer, over the control's own label, and stays on screen after a click opens a dialog.
// This one sits beside the control (above it, or below where there is no room above), never on
// it; it goes as soon as the control is pressed, Escape is pressed, the pointer leaves or focus
// moves on, and comes back only on the next hover or keyboard focus.
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';

export const TOOLTIP_DELAY_MS = 500;
// The space between the control and its tooltip, and the least space kept to the window's edge.
const GAP = 6;
const EDGE = 8;

type Box = { left: number; top: number; right: number; bottom: number };

export type TooltipPlace = { left: number; top: number };

/** Where a tooltip of `size` goes for a control at `anchor` in a window of `view`: centred above, else below, inside the window. */
export function tooltipPlace(
  anchor: Box,
  size: { width: number; height: number },
  view: { width: number; height: number },
): TooltipPlace {
  const above = anchor.top - GAP - size.height;
  const top = above >= EDGE || anchor.bottom + GAP + size.height > view.height - EDGE ? above : anchor.bottom + GAP;
  const centred = (anchor.left + anchor.right) / 2 - size.width / 2;
  const left = Math.max(EDGE, Math.min(centred, view.width - EDGE - size.width));
  return { left, top: Math.max(EDGE, top) };
}

// Focus that came from the keyboard (a click's focus shows no tooltip).
function keyboardFocus(element: HTMLElement): boolean {
  try {
    return element.matches(':focus-visible');
  } catch {
    return false;
  }
}

export interface TooltipAnchorProps {
  'aria-describedby'?: string;
  onPointerEnter: (event: PointerEvent<HTMLElement>) => void;
  onPointerLeave: () => void;
  onPointerDown: () => void;
  onFocus: (event: FocusEvent<HTMLElement>) => void;
  onBlur: () => void;
}

/** The props for the control and the tooltip to draw beside it (nothing while it is hidden). */
export function useTooltip(text: string): { anchor: TooltipAnchorProps; tooltip: ReactNode } {
  const id = useId();
  const [target, setTarget] = useState<HTMLElement | null>(null);
  const [place, setPlace] = useState<TooltipPlace | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const tip = useRef<HTMLDivElement>(null);

  const cancel = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
  }, []);
  const hide = useCallback(() => {
    cancel();
    setTarget(null);
    setPlace(null);
  }, [cancel]);

  useEffect(() => cancel, [cancel]);

  // Escape, a scroll or a resize puts it away; so does a press anywhere, which may open a dialog.
  useEffect(() => {
    if (!target) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' || event.key === 'Enter' || event.key === ' ') hide();
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('pointerdown', hide, true);
    globalThis.addEventListener('scroll', hide, true);
    globalThis.addEventListener('resize', hide);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('pointerdown', hide, true);
      globalThis.removeEventListener('scroll', hide, true);
      globalThis.removeEventListener('resize', hide);
    };
  }, [target, hide]);

  useLayoutEffect(() => {
    const shown = tip.current;
    if (!target || !shown) return;
    const size = shown.getBoundingClientRect();
    setPlace(
      tooltipPlace(
        target.getBoundingClientRect(),
        { width: size.width, height: size.height },
        { width: globalThis.innerWidth, height: globalThis.innerHeight },
      ),
    );
  }, [target]);

  const anchor: TooltipAnchorProps = {
    'aria-describedby': target ? id : undefined,
    onPointerEnter: (event) => {
      if (event.pointerType === 'touch' || !text) return;
      const element = event.currentTarget;
      cancel();
      timer.current = setTimeout(() => setTarget(element), TOOLTIP_DELAY_MS);
    },
    onPointerLeave: hide,
    onPointerDown: hide,
    onFocus: (event) => {
      if (text && keyboardFocus(event.currentTarget)) setTarget(event.currentTarget);
    },
    onBlur: hide,
  };
  const tooltip =
    target && text
      ? createPortal(
          <div
            ref={tip}
            id={id}
            role="tooltip"
            className="tooltip"
            style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: 'hidden' }}
          >
            {text}
          </div>,
          document.body,
        )
      : null;
  return { anchor, tooltip };
}

/** The same as a wrapper: `children` draws the control with the props it is given. */
export function Tooltip({ text, children }: { text: string; children: (anchor: TooltipAnchorProps) => ReactNode }) {
  const { anchor, tooltip } = useTooltip(text);
  return (
    <>
      {children(anchor)}
      {tooltip}
    </>
  );
}

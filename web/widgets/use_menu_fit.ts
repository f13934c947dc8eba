// Keeps an open anchored menu inside the window: fixed at the place `fitMenu` gives, and placed
// again when it changes size (a submenu unfolding), or the page scrolls or resizes under it.
import { useLayoutEffect, type RefObject } from 'react';
import { fitMenu, type MenuPlacement } from './menu_fit';

export function useMenuFit(
  open: boolean,
  trigger: RefObject<HTMLElement | null>,
  menu: RefObject<HTMLElement | null>,
  placement: MenuPlacement,
): void {
  useLayoutEffect(() => {
    const list = menu.current;
    if (!open || !list) return undefined;
    const place = () => {
      const anchor = trigger.current?.getBoundingClientRect();
      if (!anchor) return;
      const size = { width: list.offsetWidth, height: list.offsetHeight };
      const view = { width: globalThis.innerWidth, height: globalThis.innerHeight };
      const { top, left } = fitMenu(anchor, size, view, placement);
      Object.assign(list.style, {
        position: 'fixed',
        top: `${top}px`,
        left: `${left}px`,
        right: 'auto',
        bottom: 'auto',
      });
    };
    place();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(place) : undefined;
    observer?.observe(list);
    globalThis.addEventListener('scroll', place, true);
    return () => {
      observer?.disconnect();
      globalThis.removeEventListener('scroll', place, true);
    };
  }, [open, trigger, menu, placement]);
}

// Keeps keyboard focus inside a modal while it is open: Tab and Shift+Tab wrap at its ends, and
// focus moves in on open and back to where it was (or to `returnTo`) on close.
import { useEffect, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusableIn(container: Element): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !element.closest('[inert]'));
}

/** Wraps Tab inside `container`; call from the container's keydown handler. */
export function trapTab(event: { key: string; shiftKey: boolean; preventDefault(): void }, container: Element): void {
  if (event.key !== 'Tab') return;
  const items = focusableIn(container);
  if (items.length === 0) {
    event.preventDefault();
    return;
  }
  const first = items[0] as HTMLElement;
  const last = items[items.length - 1] as HTMLElement;
  const active = container.ownerDocument.activeElement;
  if (event.shiftKey && (active === first || !container.contains(active))) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || !container.contains(active))) {
    event.preventDefault();
    first.focus();
  }
}

/** Moves focus into the container on mount and back out on unmount. */
export function useFocusReturn(container: RefObject<HTMLElement | null>, returnTo?: () => HTMLElement | null): void {
  useEffect(() => {
    const before = container.current?.ownerDocument.activeElement as HTMLElement | null;
    const node = container.current;
    if (node && !node.contains(node.ownerDocument.activeElement)) (focusableIn(node)[0] ?? node).focus();
    return () => {
      const target = returnTo?.() ?? before;
      if (target?.isConnected) target.focus();
    };
    // Only on mount and unmount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

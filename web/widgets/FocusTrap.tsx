// Keeps keyboard focus inside the dialog that holds it: focus moves in on open, Tab cycles,
// Escape closes, and focus goes back on close. Only the topmost open dialog handles keys. The
// one trap of the client: every dialog gets it through `DialogFrame`.
import { useEffect, useRef } from 'react';

export interface FocusTrapProps {
  onEscape?: () => void;
  /** Where focus goes on close when the element that had it at open is gone. */
  returnFocus?: () => HTMLElement | null | undefined;
  /** `returnFocus` wins over the element that had focus at open (the settings sheet's profile button). */
  returnFocusFirst?: boolean;
}

const openDialogs: HTMLElement[] = [];

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// Hidden, aria-hidden or inert between the element and the dialog: not reachable by Tab.
function isHidden(element: HTMLElement, dialog: HTMLElement): boolean {
  for (let node: HTMLElement | null = element; node && node !== dialog.parentElement; node = node.parentElement) {
    if (node.hidden || node.getAttribute('aria-hidden') === 'true' || node.hasAttribute('inert')) return true;
  }
  return false;
}

export function focusableIn(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.getAttribute('tabindex') !== '-1' && !isHidden(element, dialog),
  );
}

// An anchored menu list keeps Escape for itself while it is open.
function anchoredMenuOpen(dialog: HTMLElement): boolean {
  return dialog.querySelector('.anchored-menu') !== null;
}

function focusFirst(dialog: HTMLElement): void {
  if (dialog.contains(document.activeElement)) return;
  const marked = dialog.querySelector<HTMLElement>('[autofocus], [data-autofocus]');
  const target = marked ?? focusableIn(dialog)[0];
  if (target) {
    target.focus({ preventScroll: true });
    return;
  }
  dialog.tabIndex = -1;
  dialog.focus({ preventScroll: true });
}

export function FocusTrap({ onEscape, returnFocus, returnFocusFirst = false }: FocusTrapProps) {
  const marker = useRef<HTMLSpanElement>(null);
  const escape = useRef(onEscape);
  const giveBack = useRef(returnFocus);
  const giveBackFirst = useRef(returnFocusFirst);
  escape.current = onEscape;
  giveBack.current = returnFocus;
  giveBackFirst.current = returnFocusFirst;

  useEffect(() => {
    const dialog = marker.current?.closest<HTMLElement>('[role="dialog"], [role="alertdialog"]');
    if (!dialog) return undefined;
    const before = document.activeElement as HTMLElement | null;
    // Effects run inner first, so a dialog mounted together with one inside it goes below it.
    const inside = openDialogs.findIndex((open) => dialog.contains(open));
    if (inside >= 0) openDialogs.splice(inside, 0, dialog);
    else openDialogs.push(dialog);
    focusFirst(dialog);

    const onKey = (event: KeyboardEvent) => {
      if (openDialogs[openDialogs.length - 1] !== dialog || event.defaultPrevented) return;
      if (event.key === 'Escape') {
        if (!escape.current || anchoredMenuOpen(dialog)) return;
        event.preventDefault();
        event.stopPropagation();
        escape.current();
        return;
      }
      if (event.key !== 'Tab') return;
      const items = focusableIn(dialog);
      event.preventDefault();
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement as HTMLElement);
      const next = event.shiftKey
        ? at <= 0
          ? items[items.length - 1]
          : items[at - 1]
        : at === -1 || at === items.length - 1
          ? items[0]
          : items[at + 1];
      next?.focus();
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      const index = openDialogs.lastIndexOf(dialog);
      if (index >= 0) openDialogs.splice(index, 1);
      const opener = before && before !== document.body && before.isConnected ? before : null;
      const chosen = giveBackFirst.current ? (giveBack.current?.() ?? opener) : (opener ?? giveBack.current?.());
      if (chosen?.isConnected) chosen.focus({ preventScroll: true });
    };
  }, []);

  return <span ref={marker} hidden />;
}

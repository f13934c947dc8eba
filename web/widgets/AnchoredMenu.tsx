// A small menu anchored to its trigger: it opens with focus on the first enabled item, the
// arrows move between enabled items (wrapping), Home and End jump, and Escape, Tab, a press
// outside or a window resize close it. Escape gives focus back to the trigger. The rail's
// context menu draws the same list at the pointer.
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import type { MenuPlacement } from './menu_fit';
import { useMenuFit } from './use_menu_fit';

const noTrigger: RefObject<HTMLElement | null> = { current: null };

export type AnchoredMenuItem =
  | { kind?: 'item'; label: string; hint?: string; danger?: boolean; disabled?: boolean; onSelect: () => void }
  | { kind: 'separator' };

export type AnchoredMenuProps = {
  label: string;
  trigger: { content: ReactNode; className?: string };
  items: readonly AnchoredMenuItem[];
  placement?: MenuPlacement;
  note?: string;
  // Told when the list opens and closes, for the guidance that waits while a menu is open.
  onOpenChange?: (open: boolean) => void;
};

/** The pointer moves the highlight: the row under it takes focus, so one row shows as chosen. */
export function followPointer(event: ReactPointerEvent<HTMLElement>): void {
  const item = (event.target as HTMLElement).closest?.<HTMLButtonElement>('[role="menuitem"]');
  if (item && !item.disabled && document.activeElement !== item) item.focus({ preventScroll: true });
}

/**
 * The list of a menu: takes focus on its first enabled item and handles the keys; `onClose`
 * is told whether focus should go back to what opened it.
 */
export function MenuList({
  label,
  items,
  className,
  style,
  note,
  onClose,
  fitTo,
}: {
  label: string;
  items: readonly AnchoredMenuItem[];
  className: string;
  style?: CSSProperties;
  note?: string;
  onClose: (returnFocus: boolean) => void;
  // The trigger the list stands beside, kept inside the window; none for a list at the pointer.
  fitTo?: { trigger: RefObject<HTMLElement | null>; placement: MenuPlacement };
}) {
  const list = useRef<HTMLDivElement>(null);
  useMenuFit(fitTo !== undefined, fitTo?.trigger ?? noTrigger, list, fitTo?.placement ?? 'below-end');
  useEffect(() => {
    list.current?.querySelector<HTMLButtonElement>('[role="menuitem"]:not(:disabled)')?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...(list.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)') ?? [])];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const focus = (index: number) => buttons[(index + buttons.length) % buttons.length]?.focus();
    switch (event.key) {
      case 'ArrowDown':
        focus(at + 1);
        break;
      case 'ArrowUp':
        focus(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        focus(0);
        break;
      case 'End':
        focus(-1);
        break;
      case 'Escape':
        event.stopPropagation();
        onClose(true);
        break;
      case 'Tab':
        onClose(false);
        return;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <div
      ref={list}
      role="menu"
      aria-label={label}
      className={className}
      style={style}
      onKeyDown={onKeyDown}
      onPointerMove={followPointer}
    >
      {items.map((item, k) =>
        item.kind === 'separator' ? (
          <div key={k} className="anchored-sep" role="separator" />
        ) : (
          <button
            key={k}
            type="button"
            role="menuitem"
            className={item.danger ? 'anchored-item danger' : 'anchored-item'}
            disabled={item.disabled}
            tabIndex={-1}
            onClick={() => {
              onClose(false);
              item.onSelect();
            }}
          >
            {item.label}
            {item.hint && <span className="anchored-hint">{item.hint}</span>}
          </button>
        ),
      )}
      {note && <p className="anchored-note">{note}</p>}
    </div>
  );
}

/** Tells `onOpenChange` when a menu opens, and again when it closes or goes away. */
export function useOpenChange(open: boolean, onOpenChange: ((open: boolean) => void) | undefined): void {
  const told = useRef(onOpenChange);
  told.current = onOpenChange;
  useEffect(() => {
    if (!open) return undefined;
    told.current?.(true);
    return () => told.current?.(false);
  }, [open]);
}

/** Closes on a press outside `inside` or on a window resize, while `open`. */
export function useDismissOutside(open: boolean, inside: () => Node | null, close: () => void): void {
  const current = useRef({ inside, close });
  current.current = { inside, close };
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: PointerEvent | MouseEvent) => {
      if (!current.current.inside()?.contains(event.target as Node)) current.current.close();
    };
    const onResize = () => current.current.close();
    document.addEventListener('pointerdown', onPress);
    globalThis.addEventListener('resize', onResize);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      globalThis.removeEventListener('resize', onResize);
    };
  }, [open]);
}

export function AnchoredMenu({
  label,
  trigger,
  items,
  placement = 'below-end',
  note,
  onOpenChange,
}: AnchoredMenuProps) {
  const [open, setOpen] = useState(false);
  const frame = useRef<HTMLSpanElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  useOpenChange(open, onOpenChange);
  useDismissOutside(
    open,
    () => frame.current,
    () => setOpen(false),
  );

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) button.current?.focus();
  };

  const minWidth =
    placement === 'above-start' ? Math.max(220, button.current?.getBoundingClientRect().width ?? 0) : undefined;

  return (
    <span className="anchored" ref={frame}>
      <button
        ref={button}
        type="button"
        className={trigger.className}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {trigger.content}
      </button>
      {open && (
        <MenuList
          label={label}
          items={items}
          className={`anchored-menu ${placement}`}
          style={minWidth ? { minWidth } : undefined}
          note={note}
          onClose={close}
          fitTo={{ trigger: button, placement }}
        />
      )}
    </span>
  );
}

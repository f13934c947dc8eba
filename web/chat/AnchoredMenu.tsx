// A small menu anchored to its trigger: it opens with focus on the first enabled item, the
// arrows move between enabled items (wrapping), Home and End jump, and Escape, Tab, a press
// outside or a window resize close it. Escape gives focus back to the trigger.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

export type AnchoredMenuItem =
  | { kind?: 'item'; label: string; hint?: string; danger?: boolean; disabled?: boolean; onSelect: () => void }
  | { kind: 'separator' };

export type AnchoredMenuProps = {
  label: string;
  trigger: { content: ReactNode; className?: string };
  items: readonly AnchoredMenuItem[];
  placement?: 'below-end' | 'above-start';
  note?: string;
};

export function AnchoredMenu({ label, trigger, items, placement = 'below-end', note }: AnchoredMenuProps) {
  const [open, setOpen] = useState(false);
  const frame = useRef<HTMLSpanElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) button.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    list.current?.querySelector<HTMLButtonElement>('[role="menuitem"]:not(:disabled)')?.focus();
    const onPress = (event: PointerEvent | MouseEvent) => {
      if (!frame.current?.contains(event.target as Node)) setOpen(false);
    };
    const onResize = () => setOpen(false);
    document.addEventListener('pointerdown', onPress);
    globalThis.addEventListener('resize', onResize);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      globalThis.removeEventListener('resize', onResize);
    };
  }, [open]);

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
        close(true);
        break;
      case 'Tab':
        close(false);
        return;
      default:
        return;
    }
    event.preventDefault();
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
        <div
          ref={list}
          role="menu"
          aria-label={label}
          className={`anchored-menu ${placement}`}
          style={minWidth ? { minWidth } : undefined}
          onKeyDown={onKeyDown}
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
                  close(false);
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
      )}
    </span>
  );
}

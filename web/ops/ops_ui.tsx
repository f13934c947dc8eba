// Small pieces the console's pages share: chips, skeleton, toasts, the drawer and page query.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { DialogFrame } from '../widgets/DialogFrame';
import { navigateTo } from '../shell/routes';
import type { Tone } from './ops_format';

export function Chip({ tone, children }: { tone: Tone; children: ReactNode }) {
  return <span className={`ops-chip ops-tone-${tone}`}>{children}</span>;
}

export function Skeleton() {
  return <div className="ops-skeleton" role="status" aria-label="Loading" />;
}

export function OpsLink({ to, className, children }: { to: string; className?: string; children: ReactNode }) {
  return (
    <a
      href={to}
      className={className}
      onClick={(event) => {
        event.preventDefault();
        navigateTo(to);
      }}
    >
      {children}
    </a>
  );
}

export interface Toast {
  id: number;
  text: string;
  bad?: boolean;
  action?: { label: string; run: () => void };
}

/** Toasts vanish after 8 s when they offer an action, else after 5 s, or when dismissed. */
export function useToasts() {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const next = useRef(1);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());
  const dismiss = useCallback((id: number) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setToasts((list) => list.filter((toast) => toast.id !== id));
  }, []);
  const show = useCallback(
    (toast: Omit<Toast, 'id'>) => {
      const id = next.current++;
      setToasts((list) => [...list, { ...toast, id }]);
      timers.current.set(
        id,
        setTimeout(() => dismiss(id), toast.action ? 8000 : 5000),
      );
    },
    [dismiss],
  );
  useEffect(() => {
    const all = timers.current;
    return () => all.forEach((timer) => clearTimeout(timer));
  }, []);
  return { toasts, show, dismiss };
}

export function Toasts({ toasts, dismiss }: { toasts: readonly Toast[]; dismiss: (id: number) => void }) {
  return (
    <div className="ops-toasts" role="status" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={toast.bad ? 'ops-toast ops-toast-bad' : 'ops-toast'}>
          <span>{toast.text}</span>
          {toast.action ? (
            <button
              type="button"
              onClick={() => {
                dismiss(toast.id);
                toast.action?.run();
              }}
            >
              {toast.action.label}
            </button>
          ) : null}
          <button type="button" className="ops-toast-close" aria-label="Dismiss" onClick={() => dismiss(toast.id)}>
            ✕
          </button>
        </div>
      ))}
    </div>
  );
}

/** A side drawer: Escape or "✕" closes it and the focus goes back where it was. */
export function Drawer({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  return (
    <DialogFrame className="ops-drawer" label={title} modal={false} as="aside" onEscape={onClose}>
      <header className="ops-drawer-head">
        <h2>{title}</h2>
        <button type="button" className="ops-icon-btn" aria-label="Close" onClick={onClose}>
          ✕
        </button>
      </header>
      <div className="ops-drawer-body">{children}</div>
    </DialogFrame>
  );
}

export function isField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** A query parameter of the page, read again on every history move. */
export function usePageQuery(name: string): string {
  const read = () => new URLSearchParams(globalThis.location?.search ?? '').get(name) ?? '';
  const [value, setValue] = useState(read);
  useEffect(() => {
    const reread = () => setValue(read());
    globalThis.addEventListener('popstate', reread);
    reread();
    return () => globalThis.removeEventListener('popstate', reread);
  });
  return value;
}

/** A console address with its query written by URLSearchParams. */
export function opsHref(path: string, query: Record<string, string | number | undefined> = {}): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query))
    if (value !== undefined && value !== '') params.set(key, String(value));
  const text = params.toString();
  return text ? `${path}?${text}` : path;
}

// Shows a dialog while its value is set, and keeps drawing the last one for a moment after it is
// cleared, marked leaving (and inert), so the style sheet can fade it out: 180 ms (the medium
// duration less a quarter), 120 ms when the system asks for reduced motion.
import { useEffect, useState, type ReactNode } from 'react';

export const LEAVE_MS = 180;
export const LEAVE_REDUCED_MS = 120;

const reducedMotion = () => globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;

export function leaveDuration(reduced: boolean = reducedMotion()): number {
  return reduced ? LEAVE_REDUCED_MS : LEAVE_MS;
}

export function Presence<T>({ value, children }: { value: T | undefined; children: (value: T) => ReactNode }) {
  const [kept, setKept] = useState(value);
  if (value !== undefined && value !== kept) setKept(value);
  const leaving = value === undefined && kept !== undefined;
  useEffect(() => {
    if (!leaving) return undefined;
    const timer = setTimeout(() => setKept(undefined), leaveDuration());
    return () => clearTimeout(timer);
  }, [leaving]);
  if (kept === undefined) return null;
  return (
    <div className={leaving ? 'presence leaving' : 'presence'} inert={leaving || undefined}>
      {children(kept)}
    </div>
  );
}

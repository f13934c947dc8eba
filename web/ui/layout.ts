// The one layout breakpoint the code shares with the style sheet.
import { useEffect, useState } from 'react';

export const WIDE_LAYOUT_QUERY = '(min-width: 768px)';

function matchesWide(): boolean {
  try {
    return globalThis.matchMedia?.(WIDE_LAYOUT_QUERY).matches ?? true;
  } catch {
    return true;
  }
}

/** Whether the window is at least 768 px wide, following resizes. */
export function useWideLayout(): boolean {
  const [wide, setWide] = useState(matchesWide);
  useEffect(() => {
    const query = globalThis.matchMedia?.(WIDE_LAYOUT_QUERY);
    if (!query) return;
    const update = () => setWide(query.matches);
    update();
    query.addEventListener('change', update);
    return () => query.removeEventListener('change', update);
  }, []);
  return wide;
}

// Whether to offer the newer web build being served; the chat dock draws the offer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { buildId, checkIsDue, offersLiveBuild, readLiveBuild, SNOOZE_MS } from '../shell/build_info';
import { beginBusy, endBusy, whenNotBusy } from '../shell/busy';

/** Offers a newer web build while `idle`; holds the busy counter while it is not. */
export function useWebVersionOffer(idle: boolean, readLive: () => Promise<string | null> = readLiveBuild) {
  const [offer, setOffer] = useState(false);
  const lastCheck = useRef<number | null>(null);
  const snoozeUntil = useRef(0);
  const checking = useRef(false);

  useEffect(() => {
    const check = async () => {
      if (checking.current || !checkIsDue(buildId, Date.now(), lastCheck.current)) return;
      checking.current = true;
      try {
        const live = await readLive();
        lastCheck.current = Date.now();
        setOffer(offersLiveBuild(buildId, live, Date.now(), snoozeUntil.current));
      } finally {
        checking.current = false;
      }
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void check();
    };
    document.addEventListener('visibilitychange', onVisibility);
    globalThis.addEventListener('focus', check);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      globalThis.removeEventListener('focus', check);
    };
  }, [readLive]);

  useEffect(() => {
    if (idle) return undefined;
    beginBusy();
    return () => endBusy();
  }, [idle]);

  const later = useCallback(() => {
    snoozeUntil.current = Date.now() + SNOOZE_MS;
    setOffer(false);
  }, []);
  const reload = useCallback(() => {
    void whenNotBusy().then(() => globalThis.location.reload());
  }, []);

  return { offered: offer && idle, later, reload };
}

// Whether to offer the newer web build being served; the chat dock draws the offer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { buildId, checkIsDue, offersLiveBuild, readLiveBuild, SNOOZE_MS } from '../shell/build_info';
import { createBusyCounter, type BusyCounter } from '../shell/busy';

/**
 * Offers a newer web build while `idle`; holds the busy counter while it is not, and the reload
 * waits for it (the screen's own counter unless one is given).
 */
export function useWebVersionOffer(
  idle: boolean,
  readLive: () => Promise<string | null> = readLiveBuild,
  given?: BusyCounter,
) {
  const [own] = useState(createBusyCounter);
  const busy = given ?? own;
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
    busy.begin();
    return () => busy.end();
  }, [idle, busy]);

  const later = useCallback(() => {
    snoozeUntil.current = Date.now() + SNOOZE_MS;
    setOffer(false);
  }, []);
  const reload = useCallback(() => {
    void busy.whenNotBusy().then(() => globalThis.location.reload());
  }, [busy]);

  return { offered: offer && idle, later, reload };
}

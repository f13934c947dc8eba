// What the main chat screen reads of the world around it: the clock and its timers, whether
// the browser says it is online, and whether the page is visible. Tests give their own.
export type TimerHandle = { readonly cancel: () => void };

export type ScreenEnv = {
  now(): number;
  after(ms: number, run: () => void): TimerHandle;
  browserOnline(): boolean;
  visible(): boolean;
  // Online, offline and visibility changes; returns the unsubscribe.
  onWake(listener: () => void): () => void;
};

export function pageEnv(): ScreenEnv {
  return {
    now: () => Date.now(),
    after(ms, run) {
      const id = setTimeout(run, ms);
      return { cancel: () => clearTimeout(id) };
    },
    browserOnline: () => globalThis.navigator?.onLine !== false,
    visible: () => globalThis.document?.visibilityState !== 'hidden',
    onWake(listener) {
      globalThis.addEventListener?.('online', listener);
      globalThis.addEventListener?.('offline', listener);
      globalThis.document?.addEventListener('visibilitychange', listener);
      return () => {
        globalThis.removeEventListener?.('online', listener);
        globalThis.removeEventListener?.('offline', listener);
        globalThis.document?.removeEventListener('visibilitychange', listener);
      };
    },
  };
}

// The update waiting to be installed, as this page has heard of it: in memory only, empty at
// page load, cleared when a check finds that the feed withdrew it. Pure: no DOM, no native calls.
export interface ReadyUpdate {
  version: string;
  canInstall: boolean;
}

type Subscriber = (update: ReadyUpdate | null) => void;

export interface ReadyUpdates {
  current(): ReadyUpdate | null;
  /** Stores and tells every subscriber, unless the version is empty or nothing changed. */
  announce(version: unknown, canInstall?: unknown): void;
  /** The feed no longer offers the waiting update: clears it and tells every subscriber. */
  forget(): void;
  subscribe(subscriber: Subscriber): () => void;
}

/** One per application, built by the root: the banner, the settings row and the checks share it. */
export function createReadyUpdates(): ReadyUpdates {
  let current: ReadyUpdate | null = null;
  const subscribers = new Set<Subscriber>();
  const tell = () => {
    for (const subscriber of [...subscribers]) subscriber(current);
  };
  return {
    current: () => current,
    announce(version, canInstall = true) {
      if (typeof version !== 'string' || version === '') return;
      const installable = canInstall !== false;
      if (current && current.version === version && current.canInstall === installable) return;
      current = { version, canInstall: installable };
      tell();
    },
    forget() {
      if (!current) return;
      current = null;
      tell();
    },
    subscribe(subscriber) {
      subscribers.add(subscriber);
      return () => subscribers.delete(subscriber);
    },
  };
}

/**
 * Where this copy's package can be downloaded by hand: the download host, then "/mac/", the
 * channel ("beta" or "stable") and the Linux package's name.
 */
export function packageAddress(downloadHost: string, channel: string): string {
  const host = downloadHost.replace(/\/+$/, '');
  return `${host}/mac/${channel === 'beta' ? 'beta' : 'stable'}/orvane-linux-x86_64.tar.gz`;
}

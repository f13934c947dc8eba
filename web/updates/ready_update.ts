// The update waiting to be installed, as this page has heard of it: in memory only, empty at
// page load, cleared when a check finds that the feed withdrew it. Pure: no DOM, no native calls.
export interface ReadyUpdate {
  version: string;
  canInstall: boolean;
}

type Subscriber = (update: ReadyUpdate | null) => void;

let current: ReadyUpdate | null = null;
const subscribers = new Set<Subscriber>();

export function readyUpdate(): ReadyUpdate | null {
  return current;
}

/** Stores and tells every subscriber, unless the version is empty or nothing changed. */
export function announceReadyUpdate(version: unknown, canInstall: unknown = true): void {
  if (typeof version !== 'string' || version === '') return;
  const installable = canInstall !== false;
  if (current && current.version === version && current.canInstall === installable) return;
  current = { version, canInstall: installable };
  for (const subscriber of [...subscribers]) subscriber(current);
}

export function subscribeReadyUpdate(subscriber: Subscriber): () => void {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

/** The feed no longer offers the waiting update: clears it and tells every subscriber. */
export function forgetReadyUpdate(): void {
  if (!current) return;
  current = null;
  for (const subscriber of [...subscribers]) subscriber(null);
}

/**
 * Where this copy's package can be downloaded by hand: the download host, then "/mac/", the
 * channel ("beta" or "stable") and the Linux package's name.
 */
export function packageAddress(downloadHost: string, channel: string): string {
  const host = downloadHost.replace(/\/+$/, '');
  return `${host}/mac/${channel === 'beta' ? 'beta' : 'stable'}/orvane-linux-x86_64.tar.gz`;
}

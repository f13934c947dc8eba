// The update waiting to be installed, as this page has heard of it: in memory only, empty at
// page load, never cleared while the page lives. Pure: no DOM, no native calls.
export interface ReadyUpdate {
  version: string;
  canInstall: boolean;
}

type Subscriber = (update: ReadyUpdate) => void;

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

/** Tests only: the state of a fresh page. */
export function forgetReadyUpdate(): void {
  current = null;
  subscribers.clear();
}

/**
 * Where this copy's package can be downloaded by hand: the download host, then "/mac/", the
 * channel ("beta" or "stable") and the Linux package's name.
 */
export function packageAddress(downloadHost: string, channel: string): string {
  const host = downloadHost.replace(/\/+$/, '');
  return `${host}/mac/${channel === 'beta' ? 'beta' : 'stable'}/orvane-linux-x86_64.tar.gz`;
}

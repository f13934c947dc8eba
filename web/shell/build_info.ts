// The web client's build id and the check that offers a newer web build. In the desktop
// application "/version.json" is embedded with the same id, so no offer is ever made.

/** Platform, application version and short build hash; "dev" marks a development build. */
export const buildId = 'mac-1.0.8-099f4791';

/**
 * The build as a reader sees it: the version and its hash, without the platform prefix the id
 * carries on the wire ("mac-1.0.8-099f4791" shows as "1.0.8-099f4791").
 */
export const shownBuild = (id: string) => id.replace(/^mac-/, '');

const BUILD_ID_PATTERN = /^[A-Za-z0-9._-]{1,40}$/;
export const CHECK_INTERVAL_MS = 300_000;
export const SNOOZE_MS = 3_600_000;

export function isBuildId(value: unknown): value is string {
  return typeof value === 'string' && BUILD_ID_PATTERN.test(value);
}

/** The build id being served, or null for anything else (errors included). */
export async function readLiveBuild(): Promise<string | null> {
  try {
    const response = await fetch('/version.json', {
      cache: 'no-store',
      credentials: 'omit',
      headers: { accept: 'application/json' },
    });
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const build = body && typeof body === 'object' ? (body as { build?: unknown }).build : undefined;
    return isBuildId(build) ? build : null;
  } catch {
    return null;
  }
}

export function checkIsDue(own: string, now: number, lastCheck: number | null): boolean {
  return own !== 'dev' && (lastCheck === null || now - lastCheck >= CHECK_INTERVAL_MS);
}

export function offersLiveBuild(own: string, live: string | null, now: number, snoozeUntil: number): boolean {
  return live !== null && live !== own && now >= snoozeUntil;
}

const UPDATE_STATE_TEXT_KEYS: Readonly<Record<string, string>> = {
  checking: 'settings.checkUpdate.checking',
  up_to_date: 'settings.checkUpdate.upToDate',
  disabled: 'settings.checkUpdate.unavailable',
  error: 'settings.checkUpdate.failed',
  available: 'settings.checkUpdate.available',
  downloading: 'settings.checkUpdate.installing',
  restart: 'settings.checkUpdate.restart',
};

export function updateStateTextKey(state: string): string | null {
  return Object.hasOwn(UPDATE_STATE_TEXT_KEYS, state) ? (UPDATE_STATE_TEXT_KEYS[state] as string) : null;
}

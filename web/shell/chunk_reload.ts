// A chunk that fails to load reloads the page once, and only once until a load succeeds.
// The flag lives in the history state so that it survives exactly that reload.

const FLAG = 'orvaneAppReload';
// How long after "beforeunload" the page counts as leaving; a navigation that was refused
// (a link handed to the browser, say) lets the reload go ahead after this.
export const LEAVING_GRACE_MS = 10_000;

interface HistoryLike {
  state: unknown;
  replaceState(data: unknown, unused: string, url?: string | URL | null): void;
}

/** The few page facilities the reloader needs; the window in the app. */
export interface ReloadingPage {
  addEventListener(type: 'beforeunload', listener: () => void): void;
  setTimeout(run: () => void, ms: number): unknown;
  now(): number;
  reload(): void;
}

/** Reloads the page; `mark` runs just before, so the flag is set only when it really goes. */
export type Reloader = (mark: () => void) => void;

function stateObject(history: HistoryLike): Record<string, unknown> {
  const state = history.state;
  return state && typeof state === 'object' ? (state as Record<string, unknown>) : {};
}

export function reloadOnceOnChunkError(error: unknown, history: HistoryLike, reload: Reloader): Promise<never> {
  if (stateObject(history)[FLAG]) return Promise.reject(error);
  reload(() => history.replaceState({ ...stateObject(history), [FLAG]: true }, ''));
  return new Promise<never>(() => undefined);
}

export function clearReloadFlag(history: HistoryLike): void {
  const state = stateObject(history);
  if (!(FLAG in state)) return;
  const { [FLAG]: _dropped, ...rest } = state;
  history.replaceState(rest, '');
}

/**
 * A navigation away stops the chunk loads still on their way, and reloading then would undo
 * that navigation; so while the page is leaving, the reload waits to see whether it stays.
 */
export function reloaderLettingNavigationsFinish(page: ReloadingPage, graceMs = LEAVING_GRACE_MS): Reloader {
  let leftAt = Number.NEGATIVE_INFINITY;
  page.addEventListener('beforeunload', () => {
    leftAt = page.now();
  });
  const attempt: Reloader = (mark) => {
    const wait = leftAt + graceMs - page.now();
    if (wait > 0) {
      page.setTimeout(() => attempt(mark), wait);
      return;
    }
    mark();
    page.reload();
  };
  return attempt;
}

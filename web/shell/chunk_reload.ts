// A chunk that fails to load reloads the page once, and only once until a load succeeds.
// The flag lives in the history state so that it survives exactly that reload.

const FLAG = 'orvaneAppReload';

interface HistoryLike {
  state: unknown;
  replaceState(data: unknown, unused: string, url?: string | URL | null): void;
}

function stateObject(history: HistoryLike): Record<string, unknown> {
  const state = history.state;
  return state && typeof state === 'object' ? (state as Record<string, unknown>) : {};
}

export function reloadOnceOnChunkError(error: unknown, history: HistoryLike, reload: () => void): Promise<never> {
  const state = stateObject(history);
  if (state[FLAG]) return Promise.reject(error);
  history.replaceState({ ...state, [FLAG]: true }, '');
  reload();
  return new Promise<never>(() => undefined);
}

export function clearReloadFlag(history: HistoryLike): void {
  const state = stateObject(history);
  if (!(FLAG in state)) return;
  const { [FLAG]: _dropped, ...rest } = state;
  history.replaceState(rest, '');
}

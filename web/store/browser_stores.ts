import { localSeal, type LocalSeal } from './local_seal';

export interface BrowserStores {
  local: Storage;
  session: Storage;
  seal: LocalSeal;
}

export function browserStores(): BrowserStores {
  return { local: globalThis.localStorage, session: globalThis.sessionStorage, seal: localSeal() };
}

import { createEraseHooks, type EraseHooks } from './erase_hooks';
import { countedSeal, type LocalSeal } from './local_seal';
import type { VaultPort } from './vault_port';

export interface BrowserStores {
  local: Storage;
  session: Storage;
  seal: LocalSeal;
}

/** The page's stores with the vault whose key an erase throws away, and what the erase runs first. */
export interface PageStores extends BrowserStores {
  vault: Pick<VaultPort, 'erase'>;
  eraseHooks: EraseHooks;
}

/** The page's storages and the one counted seal over the given vault. */
export function createBrowserStores(local: Storage, session: Storage, vault: VaultPort): PageStores {
  return { local, session, seal: countedSeal(vault), vault, eraseHooks: createEraseHooks() };
}

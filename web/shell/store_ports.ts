// App-root wiring: hands the store the native vault. The store sits below the shell and never
// imports it, so the vault facade reaches it from here, before any module can seal.
import { setVaultPort } from '../store/vault_port';
import { nativeVault } from './bridge';

export function wireStorePorts(): void {
  setVaultPort(nativeVault);
}

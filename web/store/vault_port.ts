// The native vault as the store reaches it. The store sits below the shell, so the app root
// hands it the shell's vault facade at start-up; until then every call is refused, as it is
// outside the app.

export interface VaultSealCalls {
  seal(plain: string, label: string): Promise<string>;
  open(blob: string, label: string): Promise<string>;
}

export interface VaultPort extends VaultSealCalls {
  erase(): Promise<unknown>;
}

const refuse = () => Promise.reject(new Error('no vault wired'));
const unwired: VaultPort = { seal: refuse, open: refuse, erase: refuse };
let port: VaultPort = unwired;

export function setVaultPort(next: VaultPort | null): void {
  port = next ?? unwired;
}

// Looked up on every call, so a seal made before the wiring still reaches the vault wired later.
export const wiredVault: VaultPort = {
  seal: (plain, label) => port.seal(plain, label),
  open: (blob, label) => port.open(blob, label),
  erase: () => port.erase(),
};

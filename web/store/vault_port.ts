// The native vault as the store reaches it. The store sits below the shell, so the composition
// root hands it the shell's vault facade.

export interface VaultSealCalls {
  seal(plain: string, label: string): Promise<string>;
  open(blob: string, label: string): Promise<string>;
}

export interface VaultPort extends VaultSealCalls {
  erase(): Promise<unknown>;
}

// An in-memory stand-in for the native vault commands behind the page bridge. Blobs are
// bound to their label and to the current key generation, like the real ones.
import { installFakeBridge, type FakeBridge } from '../../shell/testing/fake_bridge';

export interface FakeVault {
  bridge: FakeBridge;
  /** When set, vault_seal rejects with this text. */
  sealFailure: string | null;
  /** When set, vault_erase waits for this promise before answering. */
  eraseGate: Promise<void> | null;
  /** When set, vault_seal waits for this promise before answering. */
  sealGate: Promise<void> | null;
  generation: number;
  commands(): string[];
}

export function installFakeVault(): FakeVault {
  const vault: FakeVault = {
    bridge: undefined as unknown as FakeBridge,
    sealFailure: null,
    eraseGate: null,
    sealGate: null,
    generation: 1,
    commands: () => vault.bridge.calls.map((c) => c.cmd),
  };
  vault.bridge = installFakeBridge({
    vault_seal: async ({ plain, label }) => {
      if (vault.sealGate) await vault.sealGate;
      if (vault.sealFailure) throw vault.sealFailure;
      return `qxs1.${Buffer.from(JSON.stringify([vault.generation, label, plain])).toString('base64')}`;
    },
    vault_open: ({ blob, label }) => {
      const text = String(blob);
      if (!text.startsWith('qxs1.')) throw 'not a sealed blob';
      const [generation, sealedLabel, plain] = JSON.parse(Buffer.from(text.slice(5), 'base64').toString('utf8'));
      if (generation !== vault.generation || sealedLabel !== label) throw 'open failed';
      return plain;
    },
    vault_erase: async () => {
      if (vault.eraseGate) await vault.eraseGate;
      vault.generation += 1;
      return null;
    },
  });
  return vault;
}

export function deferred(): { promise: Promise<void>; resolve: () => void } {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

// The vault's seal and open calls for tests, without a page bridge: blobs are bound to their
// label and key generation like the real ones, and a text holding a lone surrogate is refused
// the way the host refuses it (its JSON reader drops the arguments it cannot read).
import { isWellFormedText } from '../../lib/testing/well_formed';
import type { VaultSealCalls } from '../vault_port';

export interface SealingVault extends VaultSealCalls {
  /** When set, seal rejects with this text. */
  sealFailure: string | null;
  /** When set, open rejects with this text. */
  openFailure: string | null;
  /** Seals left before seal starts failing; null for no limit. */
  sealsLeft: number | null;
  generation: number;
  /** Every label sealed under, in order. */
  sealedLabels: string[];
  /** A new key: every older blob stops opening. */
  rekey(): void;
}

export function createSealingVault(): SealingVault {
  const vault: SealingVault = {
    sealFailure: null,
    openFailure: null,
    sealsLeft: null,
    generation: 1,
    sealedLabels: [],
    rekey() {
      vault.generation += 1;
    },
    async seal(plain, label) {
      if (!isWellFormedText(plain)) throw 'command vault_seal missing required key plain';
      if (vault.sealFailure) throw vault.sealFailure;
      if (vault.sealsLeft !== null) {
        if (vault.sealsLeft <= 0) throw 'seal failed';
        vault.sealsLeft -= 1;
      }
      vault.sealedLabels.push(label);
      return `qxs1.${Buffer.from(JSON.stringify([vault.generation, label, plain])).toString('base64')}`;
    },
    async open(blob, label) {
      if (!blob.startsWith('qxs1.')) throw 'not a sealed blob';
      if (vault.openFailure) throw vault.openFailure;
      const [generation, sealedLabel, plain] = JSON.parse(Buffer.from(blob.slice(5), 'base64').toString('utf8'));
      if (generation !== vault.generation || sealedLabel !== label) throw 'open failed';
      return plain;
    },
  };
  return vault;
}

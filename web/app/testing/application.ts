// The application record as the composition root builds it, over test stand-ins: storages in
// memory, a vault that seals like the real one, no IndexedDB unless given.
import { MemoryStorage } from '../../store/testing/memory_storage';
import { createSealingVault, type SealingVault } from '../../store/testing/sealing_vault';
import { createSignedOutChannel } from '../../shell/signed_in';
import { createApplication, type Application, type Platform } from '../application';

export function testPlatform(overrides: Partial<Platform> = {}): Platform & { sealing: SealingVault } {
  const sealing = createSealingVault();
  return {
    vault: {
      seal: (plain, label) => sealing.seal(plain, label),
      open: (blob, label) => sealing.open(blob, label),
      erase: async () => sealing.rekey(),
    },
    local: new MemoryStorage(),
    session: new MemoryStorage(),
    indexedDB: null,
    locks: null,
    events: new EventTarget(),
    document: undefined,
    signedOut: createSignedOutChannel(),
    sealing,
    // The model is not loaded in unit tests; a test that looks at the load hands in its own.
    prepareNameFinder: async () => false,
    releaseNameFinder: () => {},
    warmMaskingEngine: () => {},
    ...overrides,
  };
}

export function testApplication(
  overrides: Partial<Platform> = {},
  listFeatures?: Parameters<typeof createApplication>[1],
): Application {
  return createApplication(testPlatform(overrides), listFeatures);
}

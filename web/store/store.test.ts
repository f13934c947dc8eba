import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeVault, type FakeVault } from './testing/fake_vault';
import { MemoryStorage } from './testing/memory_storage';

// Module state (closed storages) is per page load; every test gets a fresh copy
// of the store modules, as a reload would.
async function loadStore() {
  vi.resetModules();
  const [bridge, seal, epoch, sealed, terms, erase, hooks, keys, errors, remove] = await Promise.all([
    import('../shell/bridge'),
    import('./local_seal'),
    import('./storage_epoch'),
    import('./sealed_value'),
    import('./protected_terms'),
    import('./erase'),
    import('./erase_hooks'),
    import('./storage_keys'),
    import('./seal_errors'),
    import('./secure_remove'),
  ]);
  // The page's seal and vault, as the composition root hands them to the stores.
  const vault = bridge.nativeVault;
  const local = new MemoryStorage();
  const session = new MemoryStorage();
  const pageSeal = seal.countedSeal(vault);
  const eraseHooks = hooks.createEraseHooks();
  const stores = { local, session, seal: pageSeal, vault, eraseHooks };
  return {
    ...seal,
    createLocalSeal: () => seal.createLocalSeal(vault),
    pageSeal,
    onEraseEverything: eraseHooks.onEraseEverything,
    ...epoch,
    ...sealed,
    ...terms,
    ...erase,
    ...hooks,
    ...keys,
    ...errors,
    ...remove,
    local,
    session,
    stores,
  };
}

let vault: FakeVault;
beforeEach(() => {
  vault = installFakeVault();
});
afterEach(() => vault.bridge.uninstall());

describe('LocalSeal', () => {
  it.each(['locked', 'keychain_unavailable', 'seal failed', 'not in the Mac app'])(
    'turns a seal rejection "%s" into SealUnavailableError',
    async (failure) => {
      const s = await loadStore();
      vault.sealFailure = failure;
      const err = await s
        .createLocalSeal()
        .seal('x', 'label')
        .catch((e: unknown) => e);
      expect(err).toBeInstanceOf(s.SealUnavailableError);
      expect(err).toMatchObject({
        name: 'SealUnavailableError',
        message: 'The local encryption key is unavailable. Nothing was written.',
      });
    },
  );

  it('opens only sealed blobs, and passes open failures through unchanged', async () => {
    const s = await loadStore();
    const seal = s.createLocalSeal();
    const blob = await seal.seal('secret', 'orvane.projects.v1');
    expect(blob.startsWith('qxs1.')).toBe(true);
    expect(await seal.open(blob, 'orvane.projects.v1')).toBe('secret');
    await expect(seal.open('plain text', 'orvane.projects.v1')).rejects.toThrow('not a sealed blob');
    await expect(seal.open(blob, 'other label')).rejects.toBe('open failed');
  });

  it('refuses to seal or open while any storage is closed, without asking the vault', async () => {
    const s = await loadStore();
    const blob = await s.createLocalSeal().seal('x', 'l');
    const before = vault.commands().length;
    s.closeStorage(new MemoryStorage());
    await expect(s.createLocalSeal().seal('x', 'l')).rejects.toBeInstanceOf(s.SealUnavailableError);
    await expect(s.createLocalSeal().open(blob, 'l')).rejects.toBeInstanceOf(s.SealUnavailableError);
    expect(vault.commands().length).toBe(before);
  });
});

describe('storage epochs', () => {
  it('runs jobs one after another and keeps the chain going past a failure', async () => {
    const s = await loadStore();
    const order: string[] = [];
    const slow = s.withStorageEpoch(s.local, async () => {
      await new Promise((r) => setTimeout(r, 5));
      order.push('slow');
    });
    const failing = s.withStorageEpoch(s.local, () => {
      order.push('failing');
      throw new Error('job failed');
    });
    const last = s.withStorageEpoch(s.local, () => order.push('last'));
    await Promise.allSettled([slow, failing, last]);
    expect(order).toEqual(['slow', 'failing', 'last']);
    await expect(failing).rejects.toThrow('job failed');
  });

  it.each([
    ['closed', false],
    ['closed and reopened', true],
  ])('a job queued before the storage was %s takes its fallback, or fails', async (_name, reopen) => {
    const s = await loadStore();
    const gate = deferred();
    const blocker = s.withStorageEpoch(s.local, () => gate.promise);
    await new Promise((r) => setTimeout(r, 0)); // the blocker is running now
    const ran: string[] = [];
    const withFallback = s.withStorageEpoch<string>(
      s.local,
      () => String(ran.push('body')),
      () => 'fallback',
    );
    const withoutFallback = s.withStorageEpoch(s.local, () => ran.push('body'));
    s.closeStorage(s.local);
    if (reopen) s.reopenStorage(s.local);
    gate.resolve();
    await blocker;
    expect(await withFallback).toBe('fallback');
    await expect(withoutFallback).rejects.toBeInstanceOf(s.SealUnavailableError);
    expect(ran).toEqual([]);
    if (reopen) expect(await s.withStorageEpoch(s.local, () => 'fresh')).toBe('fresh');
  });

  it('waits for pending seals only up to the limit', async () => {
    const s = await loadStore();
    const never = s.withStorageEpoch(s.local, () => new Promise(() => undefined));
    void never;
    const started = Date.now();
    await s.awaitPendingSeals(30);
    expect(Date.now() - started).toBeLessThan(2000);
  });
});

describe('secureRemove', () => {
  it.each([
    [0, 1024],
    [10, 1024],
    [5000, 5000],
  ])('overwrites a value of %i characters with %i printable characters, then removes it', async (length, filler) => {
    const s = await loadStore();
    if (length) s.local.setItem('orvane.k', 'v'.repeat(length));
    s.local.writes.length = 0;
    s.secureRemove(s.local, 'orvane.k');
    expect(s.local.writes).toHaveLength(1);
    expect(s.local.writes[0].value).toHaveLength(filler);
    expect(s.local.writes[0].value).toMatch(/^[ -~]+$/);
    expect(s.local.getItem('orvane.k')).toBeNull();
  });

  it('removes every key under a prefix and nothing else', async () => {
    const s = await loadStore();
    for (const k of ['orvane.a', 'orvane.b', 'other.a']) s.local.setItem(k, 'x');
    s.secureRemovePrefix(s.local, 'orvane.');
    expect(Object.keys(s.local.entries())).toEqual(['other.a']);
  });
});

describe('sealed keys', () => {
  it('rewrites plain protected terms sealed on first load, and reads them back', async () => {
    const s = await loadStore();
    const { ProtectedTermsStore } = await import('../kloak/index');
    s.local.setItem('orvane.custom-terms.v1', JSON.stringify(['Acme', 7, 'Jane Roe']));
    expect(await new ProtectedTermsStore(s.local, s.stores.seal).load()).toEqual(['Acme', 'Jane Roe']);
    expect(s.local.getItem('orvane.custom-terms.v1')?.startsWith('qxs1.')).toBe(true);
    expect(await new ProtectedTermsStore(s.local, s.stores.seal).load()).toEqual(['Acme', 'Jane Roe']);
    expect(await s.readProtectedTerms(s.stores)).toEqual(['Acme', 'Jane Roe']);
  });

  type Store = Awaited<ReturnType<typeof loadStore>>;
  it.each<[string, (s: Store) => Error, boolean]>([
    ['storage closing', (s) => new s.SealUnavailableError(), true],
    ['the keyring not answering', () => new Error('keychain_unavailable'), true],
    ['a key that no longer opens it', () => new Error('open failed'), false],
    ['a locked vault', () => new Error('locked'), false],
    ['another failure that only says unavailable', () => new Error('ner asset unavailable'), false],
  ])(
    'a terms load refused by %s keeps the terms held only while the refusal is for now',
    async (_case, failure, kept) => {
      const s = await loadStore();
      const { ProtectedTermsStore } = await import('../kloak/index');
      const refusal: { error?: Error } = {};
      const seal = {
        seal: (plain: string, label: string) => s.stores.seal.seal(plain, label),
        open: (blob: string, label: string) =>
          refusal.error ? Promise.reject(refusal.error) : s.stores.seal.open(blob, label),
      };
      const terms = new ProtectedTermsStore(s.local, seal);
      await terms.save(['Acme']);
      expect(await terms.load()).toEqual(['Acme']);
      refusal.error = failure(s);
      expect(await terms.load()).toEqual(kept ? ['Acme'] : []);
    },
  );

  it('reads the terms for sync only from a completed read, never from the cache of a failed one', async () => {
    const s = await loadStore();
    expect(await s.readProtectedTerms(s.stores)).toEqual([]);
    expect(await s.saveProtectedTerms(['Acme'], s.stores, null)).toBe(true);
    expect(await s.readProtectedTerms(s.stores)).toEqual(['Acme']);
    const sealedBlob = s.local.getItem('orvane.custom-terms.v1')!;
    s.local.setItem('orvane.custom-terms.v1', `${sealedBlob.slice(0, 10)}broken`);
    expect(await s.readProtectedTerms(s.stores)).toBeNull();
    s.local.setItem('orvane.custom-terms.v1', sealedBlob);
    s.closeStorage(s.local);
    expect(await s.readProtectedTerms(s.stores)).toBeNull();
  });

  it('a failed seal leaves no plain text behind and keeps an older sealed value', async () => {
    const s = await loadStore();
    expect(await s.saveProtectedTerms(['first'], s.stores, null)).toBe(true);
    const sealedFirst = s.local.getItem('orvane.custom-terms.v1');
    vault.sealFailure = 'locked';
    expect(await s.saveProtectedTerms(['second'], s.stores, null)).toBe(false);
    expect(s.local.getItem('orvane.custom-terms.v1')).toBe(sealedFirst);

    s.local.setItem('orvane.custom-terms.v1', '["plain"]');
    expect(await s.saveProtectedTerms(['third'], s.stores, null)).toBe(false);
    expect(s.local.getItem('orvane.custom-terms.v1')).toBeNull();
  });

  it('a value that no longer opens reads as absent', async () => {
    const s = await loadStore();
    await s.writeSealedKey(s.stores, 'orvane.projects.v1', '{"projects":[]}');
    vault.generation += 1;
    expect(await s.readSealedKey(s.stores, 'orvane.projects.v1')).toEqual({ value: null, wasPlain: false });
  });

  it('every value written under a sealed key is a sealed blob, whatever happens in between', async () => {
    const sealedKeys = sealedKeysOf(await loadStore());
    const op = fc.oneof(
      fc.record({
        kind: fc.constant('write' as const),
        key: fc.constantFrom(...sealedKeys),
        text: fc.string(),
        fails: fc.boolean(),
      }),
      fc.record({
        kind: fc.constant('terms' as const),
        terms: fc.array(fc.string(), { maxLength: 3 }),
        fails: fc.boolean(),
      }),
      fc.record({ kind: fc.constant('erase' as const), everything: fc.boolean() }),
    );
    await fc.assert(
      fc.asyncProperty(fc.array(op, { maxLength: 8 }), async (ops) => {
        const s = await loadStore();
        const inFlight: Promise<unknown>[] = [];
        for (const o of ops) {
          vault.sealFailure = 'fails' in o && o.fails ? 'locked' : null;
          if (o.kind === 'write') inFlight.push(s.writeSealedKey(s.stores, o.key, o.text).catch(() => undefined));
          if (o.kind === 'terms') inFlight.push(s.saveProtectedTerms(o.terms, s.stores, null));
          // Erases start without waiting, so writes race them.
          if (o.kind === 'erase') inFlight.push(o.everything ? s.eraseEverything(s.stores) : s.eraseAllData(s.stores));
        }
        await Promise.all(inFlight);
        for (const storage of [s.local, s.session]) {
          for (const { key, value } of storage.writes) {
            if (sealedKeys.includes(key) && storage.getItem(key) === value)
              expect(value.startsWith('qxs1.')).toBe(true);
          }
          for (const [key, value] of Object.entries(storage.entries())) {
            if (sealedKeys.includes(key)) expect(value.startsWith('qxs1.')).toBe(true);
          }
        }
      }),
      { numRuns: 60 },
    );
  });
});

// The keys whose value is always a sealed blob, as the key table marks them.
function sealedKeysOf(s: Awaited<ReturnType<typeof loadStore>>): string[] {
  const names = Object.keys(s.STORAGE_KEY_TABLE) as (keyof typeof s.STORAGE_KEYS)[];
  return names.filter((name) => s.STORAGE_KEY_TABLE[name].sealed).map((name) => s.STORAGE_KEYS[name]);
}

function fillEverything(s: Awaited<ReturnType<typeof loadStore>>) {
  for (const key of Object.values(s.STORAGE_KEYS)) s.local.setItem(key, key === 'orvane.appearance.v1' ? 'dark' : 'x');
  s.local.setItem('orvane.something-new', 'x');
  s.local.setItem('unrelated.key', 'kept');
  s.session.setItem('orvane.open-research.v1', '{}');
  s.session.setItem('orvane.vault.mappings', '[]');
  s.session.setItem('unrelated.session', 'kept');
}

describe('erase', () => {
  it.each([
    ['Direct Chat', '1', ['orvane.install.id']],
    ['no start mode stored', null, ['orvane.install.id']],
    ['Kloak Chat', '0', ['orvane.install.id', 'orvane.default-research.v1']],
  ])('eraseEverything with %s keeps only its keep list', async (_name, startMode, kept) => {
    const s = await loadStore();
    fillEverything(s);
    if (startMode === null) s.local.removeItem('orvane.default-research.v1');
    else s.local.setItem('orvane.default-research.v1', startMode);
    await s.eraseEverything(s.stores);
    const remaining = Object.keys(s.local.entries()).filter((k) => k.startsWith('orvane.'));
    expect(remaining.sort()).toEqual([...kept].sort());
    expect(Object.keys(s.local.entries())).toContain('unrelated.key');
    expect(Object.keys(s.session.entries())).toEqual(['unrelated.session']);
    expect(vault.commands()).toContain('vault_erase');
    // The storage stays closed until the page reloads.
    await expect(s.pageSeal.seal('x', 'orvane.projects.v1')).rejects.toBeInstanceOf(s.SealUnavailableError);
  });

  it('eraseEverything runs every registered forgetter before the wipe, past one that throws; log off runs none', async () => {
    const s = await loadStore();
    fillEverything(s);
    const seen: string[] = [];
    s.onEraseEverything(() => {
      throw new Error('forgetter failed');
    });
    const takeBack = s.onEraseEverything(() => seen.push(`taken back ${s.local.getItem('orvane.projects.v1')}`));
    s.onEraseEverything(() => seen.push(`forgot ${s.local.getItem('orvane.projects.v1')}`));
    await s.eraseAllData(s.stores);
    fillEverything(s);
    takeBack();
    await s.eraseEverything(s.stores);
    expect(seen).toEqual(['forgot x']);
    expect(s.local.getItem('orvane.projects.v1')).toBeNull();
  });

  it('logging off keeps the plain preferences and removes sealed records and the install id', async () => {
    const s = await loadStore();
    fillEverything(s);
    await s.eraseAllData(s.stores);
    const remaining = new Set(Object.keys(s.local.entries()));
    expect(remaining.has('orvane.appearance.v1')).toBe(true);
    expect(remaining.has('orvane.language.v1')).toBe(true);
    expect(remaining.has('orvane.disclaimer.v2')).toBe(true);
    for (const gone of [
      'orvane.custom-terms.v1',
      'orvane.voice-samples.v1',
      'orvane.projects.v1',
      'orvane.privacy-report.v1',
      'orvane.install.id',
      'orvane.kloak-web-search.v1',
      'orvane.something-new',
    ]) {
      expect(remaining.has(gone)).toBe(false);
    }
    // Reopened: sealing works again, under the new key.
    expect(await s.saveProtectedTerms(['after'], s.stores, null)).toBe(true);
  });

  it('a seal attempted during the erase throws SealUnavailableError and writes nothing', async () => {
    const s = await loadStore();
    fillEverything(s);
    const gate = deferred();
    vault.eraseGate = gate.promise;
    const erasing = s.eraseEverything(s.stores);
    await vi.waitFor(() => expect(vault.commands()).toContain('vault_erase'));
    const sealsBefore = vault.commands().filter((c) => c === 'vault_seal').length;
    s.local.writes.length = 0;

    await expect(s.pageSeal.seal('late', 'orvane.projects.v1')).rejects.toBeInstanceOf(s.SealUnavailableError);
    await expect(s.writeSealedKey(s.stores, 'orvane.projects.v1', 'late')).rejects.toBeInstanceOf(
      s.SealUnavailableError,
    );
    expect(await s.saveProtectedTerms(['late'], s.stores, null)).toBe(false);

    expect(vault.commands().filter((c) => c === 'vault_seal').length).toBe(sealsBefore);
    expect(s.local.writes.filter((w) => !/^[ -~]*$/.test(w.value) || w.value.startsWith('qxs1.'))).toEqual([]);
    expect(s.local.getItem('orvane.projects.v1')).toBeNull();
    gate.resolve();
    await erasing;
  });

  it('a seal already in flight when the erase starts does not land', async () => {
    const s = await loadStore();
    const gate = deferred();
    vault.sealGate = gate.promise;
    const write = s.writeSealedKey(s.stores, 'orvane.projects.v1', 'in flight');
    await vi.waitFor(() => expect(vault.commands()).toContain('vault_seal'));
    const erasing = s.eraseAllData(s.stores);
    setTimeout(() => gate.resolve(), 5);
    await expect(write).rejects.toBeInstanceOf(s.SealUnavailableError);
    await erasing;
    expect(s.local.getItem('orvane.projects.v1')).toBeNull();
  });
});

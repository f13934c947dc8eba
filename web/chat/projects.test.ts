import { describe, expect, it, vi } from 'vitest';
import { Scrubber } from '../kloak/index';
import type { BrowserStores } from '../store/browser_stores';
import { createLocalSeal } from '../store/local_seal';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import {
  ProjectStore,
  TOMBSTONE_LIFETIME_MS,
  mergeProjectDocuments,
  parseProjectDocument,
  parseProjectRecord,
  projectMasker,
  type ProjectDocument,
  type ProjectRecord,
} from './projects';

const CHAT_A = '6a1f3c2e-9b7d-4e5f-8a6b-00000000000a';
const CHAT_B = '6a1f3c2e-9b7d-4e5f-8a6b-00000000000b';
const T0 = Date.parse('2025-06-01T12:00:00.000Z');
const iso = (ms: number) => new Date(ms).toISOString();

const rec = (fields: Partial<ProjectRecord> = {}): ProjectRecord => ({
  version: 1,
  id: 'proj-0001',
  name: 'Taxes',
  mode: 'open_research',
  instructions: '',
  createdAt: iso(T0),
  updatedAt: iso(T0),
  memory: 'project',
  ...fields,
});

const doc = (fields: Partial<ProjectDocument> = {}): ProjectDocument => ({
  v: 1,
  projects: {},
  tomb: {},
  members: {},
  ...fields,
});

describe('project records', () => {
  it.each([
    ['an id of 7 characters', { id: 'proj-01' }],
    ['an id with a space', { id: 'proj 0001' }],
    ['an unknown mode', { mode: 'private' }],
    ['a blank name', { name: '   ' }],
    ['an unreadable creation date', { createdAt: 'yesterday' }],
  ])('refuses %s', (_name, fields) => {
    expect(parseProjectRecord({ ...rec(), ...fields })).toBeUndefined();
  });

  it.each<[string, Record<string, unknown>, Partial<ProjectRecord> | Record<string, undefined>]>([
    ['trims and cuts the name at 80 on a code point', { name: `  ${'n'.repeat(79)}😀x` }, { name: 'n'.repeat(79) }],
    ['cuts the instructions at 8,000', { instructions: 'i'.repeat(8_100) }, { instructions: 'i'.repeat(8_000) }],
    ['reads memory "shared" only when it says so', { memory: 'all' }, { memory: 'project' }],
    ['defaults updatedAt to createdAt', { updatedAt: 'soon' }, { updatedAt: iso(T0) }],
    [
      'keeps a Kloak vault of valid entries',
      {
        mode: 'protected',
        vault: [
          { placeholder: '[TOKEN_1]', original: 'Ada', type: 'PERSON_NAME', rehydratable: true, confidence: 'x' },
          { placeholder: 'TOKEN_2', original: 'Bo', type: 'PERSON_NAME' },
          { placeholder: '[TOKEN_3]', original: '', type: 'PERSON_NAME' },
        ],
      },
      {
        vault: [{ placeholder: '[TOKEN_1]', original: 'Ada', type: 'PERSON_NAME', rehydratable: true, confidence: 0 }],
      },
    ],
    ['drops the vault of a Direct project', { vault: [] }, { vault: undefined }],
    ['drops the vault of a masked copy', { mode: 'protected', maskedCopy: true, vault: [] }, { vault: undefined }],
    ['keeps vaultAt only at updatedAt', { vaultAt: iso(T0 - 1) }, { vaultAt: undefined }],
  ])('%s', (_name, fields, expected) => {
    const parsed = parseProjectRecord({ ...rec(), ...fields })!;
    for (const [key, value] of Object.entries(expected)) expect(parsed[key as keyof ProjectRecord]).toEqual(value);
  });

  it('drops whatever in a document fails its checks', () => {
    const parsed = parseProjectDocument({
      v: 1,
      projects: { 'proj-0001': rec(), 'proj-0002': rec({ id: 'proj-0002', updatedAt: iso(T0) }), other: rec() },
      tomb: { 'proj-0002': T0, 'bad id': T0, 'proj-0003': -1 },
      members: {
        [CHAT_A]: { project: 'proj-0001', at: 5 },
        [CHAT_B]: { project: null, at: -1 },
        'not-a-chat': { project: null, at: 1 },
      },
    });
    expect(Object.keys(parsed.projects)).toEqual(['proj-0001']);
    expect(parsed.tomb).toEqual({ 'proj-0002': T0 });
    expect(Object.keys(parsed.members)).toEqual([CHAT_A]);
    expect(parseProjectDocument({ v: 2, projects: { 'proj-0001': rec() } })).toEqual(doc());
  });
});

describe('merging the synchronised copy', () => {
  const deletedAt = T0 + 1_000;
  it.each([
    ['edited elsewhere before the deletion here, it stays deleted', deletedAt - 1, false],
    ['edited at the deletion time, it stays deleted', deletedAt, false],
    ['edited elsewhere after the deletion here, it comes back', deletedAt + 1, true],
  ])('%s', (_name, editedAt, back) => {
    const local = doc({ tomb: { 'proj-0001': deletedAt } });
    const synced = doc({ projects: { 'proj-0001': rec({ name: 'Edited', updatedAt: iso(editedAt) }) } });
    const merged = mergeProjectDocuments(local, synced);
    expect(merged.projects['proj-0001']?.name).toBe(back ? 'Edited' : undefined);
  });

  it.each([
    ['a newer record', rec({ name: 'New', updatedAt: iso(T0 + 1) }), 'New'],
    ['an older record', rec({ name: 'Old', updatedAt: iso(T0 - 1) }), 'Mine'],
    ['a newer record of the other mode', rec({ name: 'Other', mode: 'protected', updatedAt: iso(T0 + 1) }), 'Mine'],
  ])('against an existing one, takes %s only when it should', (_name, incoming, name) => {
    const merged = mergeProjectDocuments(
      doc({ projects: { 'proj-0001': rec({ name: 'Mine' }) } }),
      doc({ projects: { 'proj-0001': incoming } }),
    );
    expect(merged.projects['proj-0001'].name).toBe(name);
  });

  it('never lets a masked copy replace real values, and keeps a vault the newcomer lacks', () => {
    const vault = [
      { placeholder: '[TOKEN_1]', original: 'Ada', type: 'PERSON_NAME', rehydratable: true, confidence: 1 },
    ];
    const mine = rec({ mode: 'protected', vault });
    const masked = rec({ mode: 'protected', maskedCopy: true, name: 'Masked', updatedAt: iso(T0 + 5) });
    expect(
      mergeProjectDocuments(doc({ projects: { 'proj-0001': mine } }), doc({ projects: { 'proj-0001': masked } }))
        .projects['proj-0001'].name,
    ).toBe('Taxes');
    const renamed = rec({ mode: 'protected', name: 'Renamed', updatedAt: iso(T0 + 5) });
    const merged = mergeProjectDocuments(
      doc({ projects: { 'proj-0001': mine } }),
      doc({ projects: { 'proj-0001': renamed } }),
    );
    expect(merged.projects['proj-0001']).toMatchObject({ name: 'Renamed', vault });
  });

  it('takes a membership only when newer', () => {
    const local = doc({ members: { [CHAT_A]: { project: 'proj-0001', at: 10 }, [CHAT_B]: { project: null, at: 10 } } });
    const synced = doc({ members: { [CHAT_A]: { project: null, at: 9 }, [CHAT_B]: { project: 'proj-0001', at: 11 } } });
    expect(mergeProjectDocuments(local, synced).members).toEqual({
      [CHAT_A]: { project: 'proj-0001', at: 10 },
      [CHAT_B]: { project: 'proj-0001', at: 11 },
    });
  });
});

function setup(start = T0) {
  const vault = createSealingVault();
  const local = new MemoryStorage();
  const stores: BrowserStores = { local, session: new MemoryStorage(), seal: createLocalSeal(vault) };
  let now = start;
  let ids = 0;
  const store = new ProjectStore({
    stores,
    now: () => now,
    randomId: () => `proj-${String((ids += 1)).padStart(4, '0')}`,
  });
  const stored = async (): Promise<ProjectDocument> =>
    JSON.parse(await vault.open(local.getItem(STORAGE_KEYS.projects)!, STORAGE_KEYS.projects));
  return { vault, local, store, stored, tick: (ms: number) => (now += ms), setNow: (ms: number) => (now = ms) };
}

async function created(store: ProjectStore, fields: Parameters<ProjectStore['create']>[0]): Promise<ProjectRecord> {
  const made = await store.create(fields);
  if (made === 'failed') throw new Error('not created');
  return made;
}

describe('ProjectStore', () => {
  it('keeps its document sealed under its key', async () => {
    const s = setup();
    await created(s.store, { name: 'Taxes', mode: 'open_research', instructions: 'Be brief.' });
    expect(s.local.getItem(STORAGE_KEYS.projects)!.startsWith('qxs1.')).toBe(true);
    expect(Object.values((await s.stored()).projects)[0]).toMatchObject({ name: 'Taxes', instructions: 'Be brief.' });
  });

  it('moves chats of the project’s mode only; a Kloak chat into a Direct project does nothing', async () => {
    const s = setup();
    const project = await created(s.store, { name: 'Taxes', mode: 'open_research' });
    expect(await s.store.move([CHAT_A, CHAT_B], project.id, { [CHAT_A]: 'open_research', [CHAT_B]: 'protected' })).toBe(
      true,
    );
    expect([s.store.projectOf(CHAT_A), s.store.projectOf(CHAT_B)]).toEqual([project.id, null]);
    // A second move within the same millisecond still gets a later time.
    const first = (await s.stored()).members[CHAT_A].at;
    await s.store.move([CHAT_A], null, {});
    expect((await s.stored()).members[CHAT_A]).toEqual({ project: null, at: first + 1 });
  });

  it('leaves the previous document in force when a write fails, telling no listener', async () => {
    const s = setup();
    await created(s.store, { name: 'Kept', mode: 'open_research' });
    const listener = vi.fn();
    s.store.subscribe(listener);
    s.vault.sealFailure = 'locked';
    expect(await s.store.create({ name: 'Lost', mode: 'open_research' })).toBe('failed');
    expect(await s.store.update('proj-0001', { name: 'Renamed' })).toBeNull();
    expect(await s.store.remove('proj-0001')).toBe(false);
    expect(listener).not.toHaveBeenCalled();
    expect(s.store.all().map((p) => p.name)).toEqual(['Kept']);
    s.vault.sealFailure = null;
    expect((await s.store.load()).projects['proj-0001'].name).toBe('Kept');
  });

  it('drops tombstones older than 31 days at the next write', async () => {
    const s = setup();
    const gone = await created(s.store, { name: 'Gone', mode: 'open_research' });
    await s.store.remove(gone.id);
    expect((await s.stored()).tomb).toHaveProperty(gone.id);
    s.tick(TOMBSTONE_LIFETIME_MS);
    await created(s.store, { name: 'Another', mode: 'open_research' });
    expect((await s.stored()).tomb).toHaveProperty(gone.id);
    s.tick(2);
    await created(s.store, { name: 'Third', mode: 'open_research' });
    expect((await s.stored()).tomb).not.toHaveProperty(gone.id);
  });

  it('removes a project at a time after its last update and moves its chats out', async () => {
    const s = setup();
    const project = await created(s.store, { name: 'Taxes', mode: 'open_research' });
    await s.store.move([CHAT_A], project.id, { [CHAT_A]: 'open_research' });
    const observed = vi.fn();
    s.store.setObserver({ changed: observed });
    s.setNow(T0 - 60_000); // a clock that went back
    expect(await s.store.remove(project.id)).toBe(true);
    expect(s.store.projectOf(CHAT_A)).toBeNull();
    const [changes, moves] = observed.mock.calls[0];
    expect(changes).toEqual([{ id: project.id, rec: null, at: T0 + 1 }]);
    expect(moves).toEqual([{ c: CHAT_A, p: null, at: T0 + 1 }]);
  });

  it('updates a project a millisecond past its last update, and keeps vaultAt with its vault', async () => {
    const s = setup();
    const entry = { placeholder: '[TOKEN_1]', original: 'Ada', type: 'PERSON_NAME', rehydratable: true, confidence: 1 };
    const mask = vi.fn(async () => [entry]);
    const store = new ProjectStore({
      stores: { local: s.local, session: new MemoryStorage(), seal: createLocalSeal(s.vault) },
      now: () => T0,
      randomId: () => 'proj-kloak',
    });
    store.setMasker(mask);
    const project = (await store.create({
      name: 'For Ada',
      mode: 'protected',
      instructions: 'Ada likes tea',
    })) as ProjectRecord;
    expect(project).toMatchObject({ vault: [entry], vaultAt: iso(T0) });
    expect(mask).toHaveBeenCalledWith({ id: 'proj-kloak', name: 'For Ada', instructions: 'Ada likes tea' });
    const memory = await store.update(project.id, { memory: 'shared' });
    expect(memory).toMatchObject({ updatedAt: iso(T0 + 1), vaultAt: iso(T0 + 1) });
    mask.mockRejectedValueOnce(new Error('finder failed'));
    const renamed = await store.update(project.id, { name: 'For Ada and Bo' });
    expect(renamed).toMatchObject({ updatedAt: iso(T0 + 2), vault: [entry] });
    expect(renamed).not.toHaveProperty('vaultAt');
  });

  it('takes remote changes: a Kloak record without a vault as a masked copy, one with a vault not at all', async () => {
    const s = setup();
    await s.store.applyRemote(
      [
        { id: 'proj-remote', rec: rec({ id: 'proj-remote', mode: 'protected', name: '[TOKEN_1] trip' }), at: T0 },
        { id: 'proj-vault', rec: { ...rec({ id: 'proj-vault', mode: 'protected' }), vault: [] }, at: T0 },
      ],
      [{ c: CHAT_A, p: 'proj-remote', at: 3 }],
    );
    expect(s.store.get('proj-remote')).toMatchObject({ maskedCopy: true });
    expect(s.store.get('proj-vault')).toBeUndefined();
    expect(s.store.projectOf(CHAT_A)).toBe('proj-remote');
    expect(await s.store.update('proj-remote', { name: 'Mine now' })).toBeNull();
    s.vault.sealFailure = 'locked';
    await expect(s.store.applyRemote([{ id: 'proj-0009', rec: rec({ id: 'proj-0009' }), at: T0 }], [])).rejects.toThrow(
      'projects_write_failed',
    );
  });

  it('masks a Kloak project with the name finder into its own placeholder store', async () => {
    const mask = projectMasker(new Scrubber(), undefined);
    const vault = await mask({ id: 'proj-0001', name: 'Letters', instructions: 'Write to ada.lovelace@example.com' });
    expect(vault).toEqual([expect.objectContaining({ original: 'ada.lovelace@example.com', type: 'EMAIL' })]);
  });
});

// The synced settings ledger and how incoming settings reach this device's preferences.
import { describe, expect, it } from 'vitest';
import { STORAGE_KEYS } from '../store/storage_keys';
import { SettingsLedger, termId } from './settings_ledger';
import {
  SETTINGS_SYNCED_EVENT,
  applySyncedSettings,
  mergeProtectedTerms,
  readSyncNotices,
  takeSyncSuggestion,
} from './synced_preferences';

function memory(): Storage {
  const map = new Map<string, string>();
  return {
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, String(v)),
    removeItem: (k) => void map.delete(k),
    clear: () => map.clear(),
    key: (i) => [...map.keys()][i] ?? null,
    get length() {
      return map.size;
    },
  };
}

function ledger(device = 'BBBB', start = 1000) {
  let stored: string | null = null;
  let now = start;
  const applied: { k: string; v: unknown }[][] = [];
  const terms: { terms: string[]; ids: Set<string> }[] = [];
  const writes: string[] = [];
  const l = new SettingsLedger({
    read: async () => stored,
    write: async (text) => {
      stored = text;
      writes.push(text);
    },
    deviceId: device,
    apply: (changes) => void applied.push(changes),
    applyTerms: (list, ids) => void terms.push({ terms: list, ids }),
    now: () => now,
  });
  return { l, applied, terms, writes, tick: (ms: number) => (now += ms), stored: () => stored };
}

describe('SettingsLedger', () => {
  it('records a local change once and nothing for the same value', async () => {
    const { l, writes } = ledger();
    expect(await l.local('persona.v1', 'coach')).toBe('persona.v1');
    expect(await l.local('persona.v1', 'coach')).toBeUndefined();
    expect(await l.local('persona.v1', 'nonsense')).toBeUndefined();
    expect(writes).toHaveLength(1);
  });

  it('settles two devices writing at the same millisecond on the larger id', async () => {
    const a = ledger('AAAA');
    await a.l.local('persona.v1', 'coach');
    const fromB = { k: 'persona.v1', v: 'direct', at: 1000, d: 'BBBB' };
    expect(await a.l.applyRemote([fromB], [])).toBe(1);
    expect(a.applied).toEqual([[{ k: 'persona.v1', v: 'direct' }]]);
    const b = ledger('BBBB');
    await b.l.local('persona.v1', 'direct');
    expect(await b.l.applyRemote([{ k: 'persona.v1', v: 'coach', at: 1000, d: 'AAAA' }], [])).toBe(0);
    expect(b.applied).toEqual([]);
  });

  it.each([['zzz'], ['EN'], ['en-us'], ['english'], [42]])('drops the language value %j', async (value) => {
    const { l, applied } = ledger();
    expect(await l.applyRemote([{ k: 'language.v1', v: value, at: 5, d: 'C' }], [])).toBe(0);
    expect(applied).toEqual([]);
  });

  it('accepts the language forms it knows', async () => {
    const { l } = ledger();
    const items = ['system', 'nl', 'en-GB'].map((v, i) => ({ k: 'language.v1', v, at: 10 + i, d: 'C' }));
    expect(await l.applyRemote(items, [])).toBe(3);
  });

  it('marks unlisted terms removed and forgets them 31 days later', async () => {
    const { l, tick, stored } = ledger();
    expect(await l.localTerms(['Acme  Corp', 'Zed'])).toEqual(['acme corp', 'zed']);
    expect(await l.localTerms(['Acme  Corp'])).toEqual(['zed']);
    expect(JSON.parse(stored()!).t.zed.v).toBeNull();
    tick(32 * 86_400_000);
    await l.local('thinking.v1', true);
    expect(JSON.parse(stored()!).t).not.toHaveProperty('zed');
  });

  it('hands incoming terms over with every held id', async () => {
    const { l, terms } = ledger();
    await l.localTerms(['Zed']);
    await l.applyRemote(
      [],
      [
        { id: 'zed', v: null, at: 5000, d: 'C' },
        { id: 'acme', v: 'ACME', at: 5000, d: 'C' },
        { id: 'bad', v: 'Other', at: 5000, d: 'C' },
      ],
    );
    expect(terms).toEqual([{ terms: ['ACME'], ids: new Set(['zed', 'acme']) }]);
    expect(mergeProtectedTerms(['ACME'], new Set(['zed', 'acme']), ['Zed', 'Local'], termId)).toEqual([
      'ACME',
      'Local',
    ]);
  });

  it('refuses over-long terms and drops bad stored entries', async () => {
    expect(termId('x'.repeat(201))).toBeNull();
    const { l } = ledger();
    expect(await l.localTerms(['x'.repeat(201), '  '])).toEqual([]);
  });

  it('fails a write with settings_write_failed', async () => {
    const l = new SettingsLedger({
      read: async () => null,
      write: async () => {
        throw new Error('locked');
      },
      deviceId: 'A',
      apply: () => undefined,
      applyTerms: () => undefined,
      now: () => 1,
    });
    await expect(l.local('thinking.v1', true)).rejects.toThrow('settings_write_failed');
  });
});

describe('applying synced settings', () => {
  it('only suggests Direct as the start mode where Kloak was chosen, and accepting sets it', () => {
    const storage = memory();
    storage.setItem(STORAGE_KEYS.defaultResearch, '0');
    expect(applySyncedSettings(storage, [{ k: 'startMode.v1', v: 'direct' }])).toEqual([]);
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('0');
    expect(readSyncNotices(storage)).toEqual({ suggestDirect: true });
    expect(takeSyncSuggestion(storage, 'suggestDirect').key).toBe('startMode.v1');
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('1');
    expect(readSyncNotices(storage)).toEqual({});
  });

  it('applies and announces once where the start mode was never chosen', () => {
    const storage = memory();
    expect(applySyncedSettings(storage, [{ k: 'startMode.v1', v: 'direct' }])).toEqual(['startMode.v1']);
    applySyncedSettings(storage, [{ k: 'startMode.v1', v: 'direct' }]);
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('1');
    expect(readSyncNotices(storage)).toEqual({ direct: true });
  });

  it('suggests Kloak web search where it was switched off here, and clears it on a later off', () => {
    const storage = memory();
    storage.setItem(STORAGE_KEYS.kloakWebSearch, '0');
    applySyncedSettings(storage, [{ k: 'kloakWebSearch.v1', v: true }]);
    expect(readSyncNotices(storage)).toEqual({ suggestWebSearch: true });
    applySyncedSettings(storage, [{ k: 'kloakWebSearch.v1', v: false }]);
    expect(readSyncNotices(storage)).toEqual({});
  });

  it.each([
    ['persona.v1', 'coach', STORAGE_KEYS.persona, 'coach'],
    ['thinking.v1', true, STORAGE_KEYS.thinking, '1'],
    ['openHistory.v1', false, STORAGE_KEYS.openHistoryContext, '0'],
    ['answerEffort.v1', 'thorough', STORAGE_KEYS.thinking, '1'],
    ['speakVoice.v1', 'Ava', STORAGE_KEYS.speakVoice, 'Ava'],
    ['language.v1', 'nl', STORAGE_KEYS.language, 'nl'],
  ])('writes %s = %j to its preference', (k, v, key, stored) => {
    const storage = memory();
    applySyncedSettings(storage, [{ k, v }]);
    expect(storage.getItem(key)).toBe(stored);
  });

  it('names the event screens listen to', () => {
    expect(SETTINGS_SYNCED_EVENT).toBe('orvane:settings-synced');
  });
});

import { describe, expect, it } from 'vitest';
import {
  liveDecryptPreference,
  naturalWritingPreference,
  openHistoryPreference,
  personaPreference,
  startModePreference,
  type Preference,
} from './preferences';
import { createSettingChanges, type SettingChange } from './setting_changes';
import { STORAGE_KEYS } from './storage_keys';
import { MemoryStorage } from './testing/memory_storage';

const broken = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('denied');
  },
} as unknown as Storage;

describe('preference rows read their stored text', () => {
  const rows: [string, Preference<unknown>, string, (string | null)[], unknown[]][] = [
    [
      'start mode',
      startModePreference as Preference<unknown>,
      STORAGE_KEYS.defaultResearch,
      [null, '1', '0', 'yes'],
      ['direct', 'direct', 'kloak', 'direct'],
    ],
    [
      'use saved chats',
      openHistoryPreference as Preference<unknown>,
      STORAGE_KEYS.openHistoryContext,
      [null, '1', '0', 'off'],
      [true, true, false, true],
    ],
    [
      'unmask animation',
      liveDecryptPreference as Preference<unknown>,
      STORAGE_KEYS.liveDecrypt,
      [null, '1', '0'],
      [true, true, false],
    ],
    [
      'tone',
      personaPreference as Preference<unknown>,
      STORAGE_KEYS.persona,
      [null, 'coach', 'familiar', 'Coach', 'robot'],
      ['companion', 'coach', 'familiar', 'companion', 'companion'],
    ],
    [
      'writing style',
      naturalWritingPreference as Preference<unknown>,
      STORAGE_KEYS.naturalWriting,
      [null, 'natural_clean', 'natural_plain', 'natural_match', 'natural'],
      ['natural_off', 'natural_clean', 'natural_plain', 'natural_plain', 'natural_off'],
    ],
  ];

  it.each(rows)('%s', (_name, preference, key, stored, expected) => {
    const read = stored.map((text) => {
      const storage = new MemoryStorage();
      if (text !== null) storage.setItem(key, text);
      return preference.read(storage);
    });
    expect(read).toEqual(expected);
  });

  it.each(rows)('%s reads its default from storage that throws, and a write there is dropped', (_n, preference) => {
    const fallback = preference.read(new MemoryStorage());
    expect(preference.read(broken)).toEqual(fallback);
    expect(() => preference.store(broken, fallback, null)).not.toThrow();
  });
});

describe('storing a preference', () => {
  it('writes the stored form and reports synced keys only when the stored text changes', () => {
    const reported: SettingChange[] = [];
    const changes = createSettingChanges();
    changes.listen((change) => reported.push(change));
    const storage = new MemoryStorage();
    startModePreference.store(storage, 'kloak', changes);
    startModePreference.store(storage, 'kloak', changes);
    openHistoryPreference.store(storage, false, changes);
    personaPreference.store(storage, 'coach', changes);
    naturalWritingPreference.store(storage, 'natural_clean', changes);
    liveDecryptPreference.store(storage, false, changes);
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('0');
    expect(storage.getItem(STORAGE_KEYS.openHistoryContext)).toBe('0');
    expect(storage.getItem(STORAGE_KEYS.liveDecrypt)).toBe('0');
    expect(reported).toEqual([
      { key: 'startMode.v1', value: 'kloak' },
      { key: 'openHistory.v1', value: false },
      { key: 'persona.v1', value: 'coach' },
      { key: 'naturalWriting.v1', value: 'natural_clean' },
    ]);
  });

  it('reports a stored "natural_match" rewritten as "natural_plain", since the stored text changes', () => {
    const reported: SettingChange[] = [];
    const changes = createSettingChanges();
    changes.listen((change) => reported.push(change));
    const storage = new MemoryStorage();
    storage.setItem(STORAGE_KEYS.naturalWriting, 'natural_match');
    naturalWritingPreference.store(storage, naturalWritingPreference.read(storage), changes);
    expect(storage.getItem(STORAGE_KEYS.naturalWriting)).toBe('natural_plain');
    expect(reported).toEqual([{ key: 'naturalWriting.v1', value: 'natural_plain' }]);
  });
});

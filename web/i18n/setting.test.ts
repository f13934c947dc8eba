import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSettingChanges, type SettingChange } from '../store/setting_changes';
import { readLanguageSetting, storeLanguageSetting } from './setting';

const channel = createSettingChanges();

function recording(): SettingChange[] {
  const changes: SettingChange[] = [];
  channel.listen((change) => changes.push(change));
  return changes;
}

const broken = {
  getItem() {
    throw new Error('denied');
  },
  setItem() {
    throw new Error('full');
  },
} as unknown as Storage;

describe('language setting storage', () => {
  it.each([
    [null, 'system'],
    ['de', 'de'],
    ['en', 'en-US'],
    ['xx', 'system'],
  ])('stored %j reads as %s', (stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem('orvane.language.v1', stored);
    expect(readLanguageSetting(storage)).toBe(expected);
  });

  it('reports a real change to sync before writing, and nothing for the same value', () => {
    const changes = recording();
    const storage = new MemoryStorage();
    storeLanguageSetting('pl', storage, channel);
    storeLanguageSetting('pl', storage, channel);
    expect(changes).toEqual([{ key: 'language.v1', value: 'pl' }]);
    expect(storage.writes).toEqual([
      { key: 'orvane.language.v1', value: 'pl' },
      { key: 'orvane.language.v1', value: 'pl' },
    ]);
  });

  it('reports nothing while a synced change is applied', async () => {
    const changes = recording();
    const storage = new MemoryStorage();
    await channel.applyingSynced(() => storeLanguageSetting('fr', storage, channel));
    expect(changes).toEqual([]);
    expect(readLanguageSetting(storage)).toBe('fr');
  });

  it('survives storage that cannot be read or written', () => {
    expect(readLanguageSetting(broken)).toBe('system');
    expect(() => storeLanguageSetting('de', broken, channel)).not.toThrow();
  });
});

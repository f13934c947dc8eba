// @vitest-environment happy-dom
// What a linked phone changed, in the dock: the incoming start mode goes through the same
// rules as sync applies it, and the notice follows the settings event.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyLanguageSetting, translate } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { SyncSettingsNotices } from './SyncSettingsNotices';
import { announceSettingsSynced, applySyncedSettings, SYNCED_KEYS, takeSyncSuggestion } from './synced_preferences';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function setUp(stored: Record<string, string>) {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(stored)) storage.setItem(key, value);
  const taken: string[] = [];
  const port = {
    storage,
    accept: (kind: 'suggestDirect' | 'suggestWebSearch') => {
      taken.push(kind);
      takeSyncSuggestion(storage, kind);
    },
  };
  return { storage, taken, port };
}

// A synced change as sync hands it over: applied to the preferences, then announced.
async function arrives(storage: MemoryStorage, key: string, value: unknown) {
  applySyncedSettings(storage, [{ k: key, v: value }]);
  announceSettingsSynced([key]);
  await view!.settle();
}

const notices = () =>
  [...view!.container.querySelectorAll('.sync-settings-notice')].map(
    (n) => n.querySelector('.banner-body')?.textContent,
  );

describe('settings a linked phone changed', () => {
  it.each([
    [
      'Direct Chat as start mode, chosen against here',
      { [STORAGE_KEYS.defaultResearch]: '0' },
      SYNCED_KEYS.startMode,
      'direct',
      'sync.settings.suggestDirect',
      'sync.settings.useDirect',
      STORAGE_KEYS.defaultResearch,
    ],
    [
      'Kloak web search, switched off here',
      { [STORAGE_KEYS.kloakWebSearch]: '0' },
      SYNCED_KEYS.kloakWebSearch,
      true,
      'sync.settings.suggestWebSearch',
      'sync.settings.useWebSearch',
      STORAGE_KEYS.kloakWebSearch,
    ],
  ])(
    '%s is only suggested; taking it switches it on here',
    async (_case, stored, key, value, text, take, storageKey) => {
      const { storage, taken, port } = setUp(stored);
      view = await mountDom(<SyncSettingsNotices port={port} />);
      expect(notices()).toEqual([]);
      await arrives(storage, key, value);
      expect(notices()).toEqual([translate(text)]);
      expect(storage.getItem(storageKey)).toBe('0');
      await view.click(view.button(translate(take)));
      expect(taken).toHaveLength(1);
      expect(storage.getItem(storageKey)).toBe('1');
      expect(notices()).toEqual([]);
    },
  );

  it('a start mode never chosen here is applied and told once; "Got it" puts the notice away', async () => {
    const { storage, port } = setUp({});
    view = await mountDom(<SyncSettingsNotices port={port} />);
    await arrives(storage, SYNCED_KEYS.startMode, 'direct');
    expect(storage.getItem(STORAGE_KEYS.defaultResearch)).toBe('1');
    expect(notices()).toEqual([translate('sync.settings.direct')]);
    await view.click(view.button(translate('common.gotIt')));
    expect(notices()).toEqual([]);
    // The same value again changes nothing, so nothing is told.
    await arrives(storage, SYNCED_KEYS.startMode, 'direct');
    expect(notices()).toEqual([]);
  });

  it('"Not now" declines a suggestion and leaves the setting as it was', async () => {
    const { storage, taken, port } = setUp({ [STORAGE_KEYS.defaultResearch]: '0' });
    view = await mountDom(<SyncSettingsNotices port={port} />);
    await arrives(storage, SYNCED_KEYS.startMode, 'direct');
    await view.click(view.button(translate('notify.notNow')));
    expect([notices(), taken, storage.getItem(STORAGE_KEYS.defaultResearch)]).toEqual([[], [], '0']);
  });
});

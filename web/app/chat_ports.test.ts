import { describe, expect, it, vi } from 'vitest';
import { unwiredPorts, type ChatNotice } from '../chat/ports';
import { createDetectionSetting, defaultViewSettings, PlaceholderVault, ProtectedTermsStore } from '../kloak/index';
import { createSettingChanges, SETTINGS_SYNCED_EVENT, type SettingChange } from '../store/index';
import { createLocalSeal } from '../store/local_seal';
import { createSealingVault } from '../store/testing/sealing_vault';
import { MemoryStorage } from '../store/testing/memory_storage';
import { STORAGE_KEYS } from '../store/storage_keys';
import { followingScrubber, followSyncedTerms, reportSavedTerms, storeRecall } from './chat_ports';
import { testApplication } from './testing/application';
import { afterPaintWhenIdle } from '../shell/after_paint';

const appChatPorts = () => testApplication().chat.chatPorts();

const garden = {
  id: 'c1',
  kind: 'chat' as const,
  conversationMode: 'open_research' as const,
  title: 'Garden',
  messages: [{ role: 'user' as const, content: 'My garden has roses along the fence.' }],
};

describe('the application wires recall and notices', () => {
  it('the notices and the documents are the real units', () => {
    const ports = appChatPorts();
    expect(ports.notices).not.toBe(unwiredPorts.notices);
    expect(ports.documents).not.toBe(unwiredPorts.documents);
  });

  it.each([
    ['reads the documents without the open chat', async () => [garden], ['My garden has roses along the fence.']],
    [
      'recalls nothing when loading fails',
      async () => {
        throw new Error('IndexedDB open failed');
      },
      [],
    ],
  ])('%s', async (_name, load, expected) => {
    const excluded: (string | undefined)[] = [];
    const recall = storeRecall(async (id) => {
      excluded.push(id);
      return load();
    });
    expect((await recall.snippets('roses please', { excludeId: 'open' })).snippets).toEqual(expected);
    expect(excluded).toEqual(['open']);
  });

  it('a notice of the send flow reaches the screens that listen', () => {
    const seen: ChatNotice[] = [];
    const notices = appChatPorts().notices;
    const stop = notices.subscribe((n) => seen.push(n));
    notices.show({ code: 'instructions-not-sent', text: 'Not sent.' });
    stop();
    notices.show({ code: 'context-fitted' });
    expect(seen).toEqual([{ code: 'instructions-not-sent', text: 'Not sent.' }]);
  });
});

function termsStorage() {
  const kept = new Map<string, string>();
  return {
    getItem: (key: string) => kept.get(key) ?? null,
    setItem: (key: string, value: string) => void kept.set(key, value),
    removeItem: (key: string) => void kept.delete(key),
  };
}
const seal = createLocalSeal(createSealingVault());

describe("the chat screen's shared scrubber", () => {
  it('follows My Protected Terms and the automatic-detection switch as they change', async () => {
    const storage = termsStorage();
    const terms = new ProtectedTermsStore(storage, seal);
    const detection = createDetectionSetting(storage);
    const scrubber = followingScrubber(terms, detection);
    const masked = (text: string) => scrubber.scrub(text, new PlaceholderVault('c1'), defaultViewSettings).scrubbed;

    expect(masked('The bluefinch lease is due')).toContain('bluefinch');
    await terms.save(['bluefinch']);
    expect(masked('The bluefinch lease is due')).not.toContain('bluefinch');

    expect(scrubber.automaticDetectionEnabled()).toBe(true);
    detection.store(false);
    expect(scrubber.automaticDetectionEnabled()).toBe(false);
    detection.store(true);
    expect(scrubber.automaticDetectionEnabled()).toBe(true);
  });
});

describe('My Protected Terms and sync', () => {
  it('a saved list reaches the settings ledger; a list applied from sync does not go back', async () => {
    const seen: SettingChange[] = [];
    const changes = createSettingChanges();
    changes.listen((change) => seen.push(change));
    await new ProtectedTermsStore(termsStorage(), seal, reportSavedTerms(changes)).save(['bluefinch']);
    await changes.applyingSynced(() =>
      new ProtectedTermsStore(termsStorage(), seal, reportSavedTerms(changes)).save(['from the phone']),
    );
    // A store the application did not hand the reporter tells no one.
    await new ProtectedTermsStore(termsStorage(), seal).save(['unlinked']);
    expect(seen).toEqual([{ key: 'terms', value: ['bluefinch'] }]);
  });

  it('a list synced from another device is read again, and the scrubber follows it', async () => {
    const storage = termsStorage();
    const terms = new ProtectedTermsStore(storage, seal);
    const scrubber = followingScrubber(terms, createDetectionSetting(storage));
    const events = new EventTarget();
    const stop = followSyncedTerms(terms, events);
    try {
      // What the sync controller writes through the store's other reader.
      await new ProtectedTermsStore(storage, seal).save(['bluefinch']);
      expect(terms.current()).toEqual([]);
      events.dispatchEvent(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys: ['persona.v1'] } }));
      events.dispatchEvent(new CustomEvent(SETTINGS_SYNCED_EVENT, { detail: { keys: ['terms'] } }));
      await vi.waitFor(() => expect(terms.current()).toEqual(['bluefinch']));
      const masked = scrubber.scrub('The bluefinch lease', new PlaceholderVault('c2'), defaultViewSettings).scrubbed;
      expect(masked).not.toContain('bluefinch');
    } finally {
      stop();
    }
  });
});

describe('the name model and the masking engine at start', () => {
  it.each([
    ['Direct Chat', null],
    ['Kloak Chat', '0'],
  ])(
    'a chat screen that opens in %s begins loading it once the page is idle, before any send',
    async (_mode, research) => {
      const local = new MemoryStorage();
      if (research !== null) local.setItem(STORAGE_KEYS.defaultResearch, research);
      const prepareNameFinder = vi.fn(async () => true);
      const warmMaskingEngine = vi.fn();
      const app = testApplication({ local, prepareNameFinder, warmMaskingEngine });
      app.openChatScreen({ onLoggedOff() {} });
      // Never while the screen is built: the first frame comes first.
      expect(prepareNameFinder).not.toHaveBeenCalled();
      expect(warmMaskingEngine).not.toHaveBeenCalled();
      await vi.waitFor(() => expect(prepareNameFinder).toHaveBeenCalledTimes(1));
      await vi.waitFor(() => expect(warmMaskingEngine).toHaveBeenCalledTimes(1));
    },
  );

  it('the masking engine warms up while the model is still loading, ahead of a send that waits for it', async () => {
    const prepareNameFinder = vi.fn(() => new Promise<boolean>(() => {}));
    const warmMaskingEngine = vi.fn();
    const app = testApplication({ prepareNameFinder, warmMaskingEngine });
    app.openChatScreen({ onLoggedOff() {} });
    await vi.waitFor(() => expect(warmMaskingEngine).toHaveBeenCalledTimes(1));
    expect(prepareNameFinder).toHaveBeenCalledTimes(1);
  });

  it('the application alone (the sign-in screen) never loads it', async () => {
    const prepareNameFinder = vi.fn(async () => true);
    const warmMaskingEngine = vi.fn();
    testApplication({ prepareNameFinder, warmMaskingEngine });
    const idle = vi.fn();
    afterPaintWhenIdle(idle);
    await vi.waitFor(() => expect(idle).toHaveBeenCalled());
    expect(prepareNameFinder).not.toHaveBeenCalled();
    expect(warmMaskingEngine).not.toHaveBeenCalled();
  });
});

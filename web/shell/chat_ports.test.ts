import { describe, expect, it } from 'vitest';
import { subscribeChatNotices } from '../chat/chat_notices';
import { isUnwired, type ChatNotice } from '../chat/ports';
import { defaultViewSettings, PlaceholderVault, ProtectedTermsStore, setAutomaticDetectionPref } from '../kloak/index';
import { appChatPorts, followingScrubber, storeRecall } from './chat_ports';

const garden = {
  id: 'c1',
  kind: 'chat' as const,
  conversationMode: 'open_research' as const,
  title: 'Garden',
  messages: [{ role: 'user' as const, content: 'My garden has roses along the fence.' }],
};

describe('the application wires recall and notices', () => {
  it('recall and notices are the real units', () => {
    const ports = appChatPorts();
    expect(isUnwired(ports.recall)).toBe(false);
    expect(isUnwired(ports.notices)).toBe(false);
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
    const stop = subscribeChatNotices((n) => seen.push(n));
    appChatPorts().notices.show({ code: 'instructions-not-sent', text: 'Not sent.' });
    stop();
    appChatPorts().notices.show({ code: 'context-fitted' });
    expect(seen).toEqual([{ code: 'instructions-not-sent', text: 'Not sent.' }]);
  });
});

describe("the chat screen's shared scrubber", () => {
  it('follows My Protected Terms and the automatic-detection switch as they change', async () => {
    const kept = new Map<string, string>();
    const storage = {
      getItem: (key: string) => kept.get(key) ?? null,
      setItem: (key: string, value: string) => void kept.set(key, value),
      removeItem: (key: string) => void kept.delete(key),
    };
    const seal = { seal: async (plain: string) => `sealed:${plain}`, open: async (blob: string) => blob.slice(7) };
    const terms = new ProtectedTermsStore(storage, seal);
    const scrubber = followingScrubber(terms);
    const masked = (text: string) => scrubber.scrub(text, new PlaceholderVault('c1'), defaultViewSettings).scrubbed;

    expect(masked('The bluefinch lease is due')).toContain('bluefinch');
    await terms.save(['bluefinch']);
    expect(masked('The bluefinch lease is due')).not.toContain('bluefinch');

    expect(scrubber.automaticDetectionEnabled()).toBe(true);
    setAutomaticDetectionPref(false, storage);
    expect(scrubber.automaticDetectionEnabled()).toBe(false);
    setAutomaticDetectionPref(true, storage);
    expect(scrubber.automaticDetectionEnabled()).toBe(true);
  });
});

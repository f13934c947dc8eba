import { describe, expect, it } from 'vitest';
import { subscribeChatNotices } from '../chat/chat_notices';
import { unwiredPorts, type ChatNotice } from '../chat/ports';
import { appChatPorts, storeRecall } from './chat_ports';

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
    expect(ports.recall).not.toBe(unwiredPorts.recall);
    expect(ports.notices).not.toBe(unwiredPorts.notices);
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

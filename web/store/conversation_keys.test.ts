import { describe, expect, it } from 'vitest';
import { parseConversation } from '../chat/record';
import {
  clearOpenConversationKeys,
  currentConversationId,
  forgetLegacyConversation,
  newConversationId,
  restoreLegacyConversation,
} from './conversation_keys';
import { createLocalSeal } from './local_seal';
import { MemoryStorage } from './testing/memory_storage';

function stores() {
  return {
    local: new MemoryStorage(),
    session: new MemoryStorage(),
    seal: createLocalSeal({ seal: async () => '', open: async () => '' }),
  };
}

const record = (id: string, extra: Record<string, unknown> = {}) =>
  JSON.stringify({
    v: 1,
    conversationId: id,
    mappings: [],
    wireHistory: [{ role: 'user', content: 'hi' }],
    displayHistory: [],
    ...extra,
  });

describe('conversation keys', () => {
  it('keeps the current id until a new one is made', () => {
    const s = stores();
    const first = currentConversationId(s);
    expect(currentConversationId(s)).toBe(first);
    const second = newConversationId(s);
    expect(second).not.toBe(first);
    expect(s.local.getItem('orvane.conversationId')).toBe(second);
  });

  it.each([
    ['nothing stored', {}, {}, null],
    ['a Direct conversation', {}, { 'orvane.open-research.v1': record('d1') }, { mode: 'direct', id: 'd1' }],
    [
      'Direct first when both exist',
      { 'orvane.vault.v1': record('k1') },
      { 'orvane.open-research.v1': record('d1') },
      { mode: 'direct', id: 'd1' },
    ],
    [
      'a Kloak conversation, unreadable mappings as empty',
      { 'orvane.vault.v1': record('k1') },
      { 'orvane.vault.mappings': '{oops' },
      { mode: 'kloak', id: 'k1' },
    ],
    [
      'an unreadable Direct falls back to Kloak',
      { 'orvane.vault.v1': record('k1') },
      { 'orvane.open-research.v1': '{"v":2}' },
      { mode: 'kloak', id: 'k1' },
    ],
    ['a record of another version', { 'orvane.vault.v1': record('k1', { v: 2 }) }, {}, null],
    ['not JSON', { 'orvane.vault.v1': 'garbage' }, {}, null],
  ])('restores %s', (_name, local, session, expected) => {
    const s = stores();
    for (const [k, v] of Object.entries(local)) s.local.setItem(k, v as string);
    for (const [k, v] of Object.entries(session)) s.session.setItem(k, v as string);
    const restored = restoreLegacyConversation(s, parseConversation);
    expect(restored && { mode: restored.mode, id: restored.record.conversationId }).toEqual(expected);
  });

  it('forgetting the legacy conversation erases its keys and records the open id', () => {
    const s = stores();
    s.local.setItem('orvane.vault.v1', record('k1'));
    s.session.setItem('orvane.open-research.v1', record('d1'));
    s.session.setItem('orvane.vault.mappings', '[]');
    forgetLegacyConversation(s, 'open-1');
    expect(s.local.entries()).toEqual({ 'orvane.conversationId': 'open-1' });
    expect(s.session.entries()).toEqual({});
  });

  it('clearing the open conversation keys leaves other keys alone', () => {
    const s = stores();
    s.local.setItem('orvane.vault.v1', record('k1'));
    s.local.setItem('orvane.conversationId', 'c');
    s.local.setItem('orvane.appearance.v1', 'dark');
    s.session.setItem('orvane.anything', 'x');
    s.session.setItem('other', 'y');
    clearOpenConversationKeys(s);
    expect(s.local.entries()).toEqual({ 'orvane.appearance.v1': 'dark' });
    expect(s.session.entries()).toEqual({ other: 'y' });
  });
});

// Polkit shows only its policy's own messages, so each owner-check action must carry the reason
// of the desktop texts in every language the app speaks.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { MAC_TEXTS } from './mac_texts';

const POLICY = readFileSync(new URL('../../data/polkit/app.orvane.desktop.policy', import.meta.url), 'utf8');

function messagesOf(action: string): Map<string, string> {
  const block =
    new RegExp(`<action id="app\\.orvane\\.desktop\\.${action}">([\\s\\S]*?)</action>`).exec(POLICY)?.[1] ?? '';
  const found = new Map<string, string>();
  for (const m of block.matchAll(/<message(?: xml:lang="([a-z]+)")?>([^<]*)<\/message>/g)) {
    found.set(m[1] ?? 'en', m[2] as string);
  }
  return found;
}

describe('the polkit policy', () => {
  it.each([
    ['unlock-vault', 'unlockReason'],
    ['lock-on', 'lockOnReason'],
    ['lock-off', 'lockOffReason'],
  ] as const)('%s says %s in all 11 languages', (action, key) => {
    const messages = messagesOf(action);
    // Every language the desktop texts have (the catalogue test holds them to all 11).
    const languages = Object.keys(MAC_TEXTS);
    expect([...messages.keys()].sort()).toEqual(languages.sort());
    for (const language of languages) {
      expect(messages.get(language), language).toBe(`Orvane: ${MAC_TEXTS[language]?.[key]}`);
    }
  });
});

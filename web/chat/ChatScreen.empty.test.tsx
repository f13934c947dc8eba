// @vitest-environment happy-dom
// The empty thread names the mode, what it does with the text and what the chosen model keeps;
// Direct Chat offers the way to Kloak Chat, Kloak Chat shows its mark.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting, translate } from '../i18n/index';
import { ChatScreen } from './ChatScreen';
import type { ChatScreenController } from './chat_screen_state';
import { noFollowUps } from './follow_ups';
import type { ConversationMode } from './record';
import { COMPOSER_FACTS, readyView, railOver } from './testing/screen_view';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function draw(mode: ConversationMode, model: string, ready = true, projectId?: string) {
  const view = readyView({ mode, conversationId: 'chat-a', messages: [], ready, projectId });
  const chooseMode = vi.fn(async () => undefined);
  const controller = {
    subscribe: () => () => undefined,
    snapshot: () => view,
    attach: () => () => undefined,
    rail: railOver(localStorage),
    conversation: {
      conversationId: 'chat-a',
      composerFacts: () => ({ ...COMPOSER_FACTS, ownModel: model === 'orvane_default', model }),
      followUps: () => noFollowUps,
      chooseMode,
    },
  } as unknown as ChatScreenController;
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ChatScreen controller={controller} />));
  const state = host.querySelector('.empty-state')!;
  const lines = [...state.querySelectorAll('.empty-title, .empty-line, .empty-switch')].map((e) => e.textContent);
  return { state, lines, chooseMode, host };
}

describe('the empty thread', () => {
  it.each<[ConversationMode, string, string[]]>([
    [
      'open_research',
      'orvane_default',
      [
        'Direct Chat',
        'Sent as written, without masking.',
        'Orvane doesn’t keep chats or train on them.',
        'Switch to Kloak →',
      ],
    ],
    [
      'open_research',
      'gemini_default',
      [
        'Direct Chat',
        'Sent as written, without masking.',
        'Gemini may keep or use what you send.',
        'Switch to Kloak →',
      ],
    ],
    [
      'protected',
      'orvane_default',
      [
        'Kloak',
        'Personal details are masked on this device before send.',
        'Orvane doesn’t keep chats or train on them.',
      ],
    ],
    [
      'protected',
      'gpt_default',
      ['Kloak', 'Personal details are masked on this device before send.', 'GPT may keep or use what you send.'],
    ],
  ])('%s with %s reads its lines', (mode, model, lines) => {
    const drawn = draw(mode, model);
    expect(drawn.lines).toEqual(lines);
    expect(drawn.state.querySelector('.empty-mark svg') !== null).toBe(mode === 'protected');
  });

  it('"Switch to Kloak →" chooses Kloak Chat', () => {
    const { state, chooseMode } = draw('open_research', 'orvane_default');
    act(() => state.querySelector<HTMLButtonElement>('.empty-switch')!.click());
    expect(chooseMode).toHaveBeenCalledWith('protected');
    expect(translate('chrome.empty.switchKloak')).toBe('Switch to Kloak →');
  });

  it('a new chat of a Direct project keeps its mode: no way to Kloak', () => {
    expect(draw('open_research', 'orvane_default', true, 'project-1').state.querySelector('.empty-switch')).toBeNull();
  });
});

describe('the rail at start', () => {
  it.each([
    [false, false],
    [true, true],
  ])('ready %s: says there are no chats %s', (ready, says) => {
    const { host } = draw('open_research', 'orvane_default', ready);
    expect((host.querySelector('.rail')?.textContent ?? '').includes(translate('chats.empty.all'))).toBe(says);
  });
});

describe('a language switch', () => {
  afterEach(() => {
    act(() => void applyLanguageSetting('en-US', { platform: 'mac' }));
  });

  it('draws the screen behind the settings in the new language at once', () => {
    const { host } = draw('open_research', 'orvane_default');
    act(() => void applyLanguageSetting('de', { platform: 'mac' }));
    const german = translate('chrome.empty.ownModel');
    expect(german).not.toBe('Orvane doesn’t keep chats or train on them.');
    expect(host.querySelector('.empty-state')?.textContent).toContain(german);
    expect(host.querySelector('.rail')?.textContent).toContain(translate('chats.empty.all'));
  });
});

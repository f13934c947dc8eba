// @vitest-environment happy-dom
// A voice notice belongs to the chat it was shown in: opening another chat or a new one clears
// it, and going back does not bring it back; a change within the same chat keeps it. Reading a
// reply aloud stops the same way, and goes on when the new chat it is in is kept.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { ChatScreen } from './ChatScreen';
import { noFollowUps } from './follow_ups';
import { COMPOSER_FACTS, readyView, railOver } from './testing/screen_view';
import type { ChatScreenController } from './chat_screen_state';
import type { ScreenView } from './screen_view';
import type { DictationPort, DictationScreen, SpeechPort } from './ports';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const VIEW = readyView({ mode: 'open_research', conversationId: 'chat-a' });

// A controller whose view the test changes, as opening chats does.
function fakeController() {
  let view = VIEW;
  const listeners = new Set<() => void>();
  const controller = {
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    snapshot: () => view,
    attach: () => () => undefined,
    rail: railOver(localStorage),
    conversation: {
      get conversationId() {
        return view.conversationId;
      },
      composerFacts: () => COMPOSER_FACTS,
      followUps: () => noFollowUps,
      compareChoices: () => [],
      replyRuns: (_: number, shown: string) => [{ text: shown }],
      now: () => Date.now(),
    },
  } as unknown as ChatScreenController;
  const publish = (patch: Partial<ScreenView>) =>
    act(() => {
      view = { ...view, ...patch };
      for (const listener of listeners) listener();
    });
  return { controller, publish };
}

// Dictation that only hands the test the screen it fills.
function fakeDictation() {
  const held: { screen?: DictationScreen } = {};
  const port: DictationPort = {
    subscribe: () => () => {},
    isDictating: () => false,
    toggle: () => {},
    attach: (screen) => {
      held.screen = screen;
      return () => (held.screen = undefined);
    },
  };
  return { port, showNotice: (text: string) => act(() => held.screen!.showNotice(() => text)) };
}

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function render(controller: ChatScreenController, dictation: DictationPort, speech?: SpeechPort) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ChatScreen controller={controller} dictation={dictation} speech={speech} />));
}

const shownNotice = () => document.querySelector('[data-role="voice-notice"]')?.textContent ?? null;

describe('the voice notice', () => {
  it.each<[string, Partial<ScreenView>[], string | null]>([
    ['another chat opens', [{ conversationId: 'chat-b', openId: 'b' }], null],
    ['a new chat starts', [{ conversationId: 'chat-new' }], null],
    [
      'the user goes back to the chat it was shown in',
      [{ conversationId: 'chat-b', openId: 'b' }, { conversationId: 'chat-a' }],
      null,
    ],
    ['the same chat is kept', [{ openId: 'a', kept: true, title: 'Kept' }], 'No microphone'],
  ])('when %s', (_, changes, after) => {
    const { controller, publish } = fakeController();
    const dictation = fakeDictation();
    render(controller, dictation.port);
    dictation.showNotice('No microphone');
    expect(shownNotice()).toBe('No microphone');
    for (const change of changes) publish(change);
    expect(shownNotice()).toBe(after);
  });

  it('a notice shown in the new chat stays there', () => {
    const { controller, publish } = fakeController();
    const dictation = fakeDictation();
    render(controller, dictation.port);
    publish({ conversationId: 'chat-b', openId: 'b' });
    dictation.showNotice('No microphone');
    expect(shownNotice()).toBe('No microphone');
  });
});

describe('reading a reply aloud', () => {
  it.each<[string, Partial<ScreenView>, boolean]>([
    ['the new chat it is in is kept', { openId: 'a', kept: true, title: 'Kept' }, false],
    ['another chat opens', { conversationId: 'chat-b', openId: 'b' }, true],
    ['a new chat starts', { conversationId: 'chat-new' }, true],
  ])('when %s', async (_, change, stops) => {
    const { controller, publish } = fakeController();
    publish({
      messages: [
        { role: 'user', content: 'Hi' },
        { role: 'assistant', content: 'Hello there.' },
      ],
    });
    const calls: string[] = [];
    const speech: SpeechPort = {
      speak: async () => {
        calls.push('speak');
        return 'started';
      },
      stop: () => calls.push('stop'),
    };
    render(controller, fakeDictation().port, speech);
    const button = () => document.querySelector<HTMLButtonElement>('.thread-assistant .reply-action[aria-pressed]')!;
    await act(async () => button().click());
    expect(button().getAttribute('aria-pressed')).toBe('true');
    publish(change);
    expect(calls.includes('stop')).toBe(stops);
    expect(button()?.getAttribute('aria-pressed') ?? 'false').toBe(stops ? 'false' : 'true');
  });
});

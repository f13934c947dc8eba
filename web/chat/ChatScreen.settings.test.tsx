// @vitest-environment happy-dom
// The chat screen opens the settings sheet from the menu: "Settings…" with no page chosen,
// "Import Chats…" at the Chats page; other messages leave it closed.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { ChatScreen } from './ChatScreen';
import type { ChatScreenController, ScreenView } from './chat_screen_state';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const VIEW: ScreenView = {
  ready: true,
  mode: 'protected',
  messages: [],
  references: {},
  busy: false,
  phase: undefined,
  streaming: undefined,
  errorLine: undefined,
  notice: undefined,
  chatNotice: undefined,
  chats: [],
  shelves: { projects: false, pictures: false },
  projects: [],
  members: {},
  pictures: [],
  projectId: undefined,
  openId: undefined,
  conversationId: 'c1',
  kept: false,
  title: undefined,
  revealed: false,
  dialog: undefined,
  answer: { effort: 'auto', level: 'natural_off' },
  kloakWebSearch: false,
};
const controller = {
  subscribe: () => () => undefined,
  snapshot: () => VIEW,
  attach: () => () => undefined,
  conversationId: 'chat-1',
  composerFacts: () => ({
    directAvailable: true,
    effortReady: false,
    thoroughAvailable: false,
    automaticDetection: true,
  }),
} as unknown as ChatScreenController;

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function render() {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ChatScreen
        controller={controller}
        renderSettings={(page, onClose) => (
          <button type="button" className="probe-sheet" data-page={page ?? 'none'} onClick={onClose} />
        )}
      />,
    ),
  );
  return host;
}

const native = (detail: unknown) =>
  act(() => {
    globalThis.dispatchEvent(new CustomEvent('orvane-mac', { detail }));
  });

describe('openSettings from the menu', () => {
  it.each([
    [{ type: 'menu', id: 'settings' }, 'none'],
    [{ type: 'menu', id: 'import-chats' }, 'research_mode'],
    [{ type: 'menu', id: 'Settings' }, null],
    [{ type: 'menu', id: 'new-chat' }, null],
    [{ type: 'update-checked', result: {} }, null],
    ['settings', null],
  ])('%j opens the sheet at %s', (detail, page) => {
    const host = render();
    native(detail);
    expect(host.querySelector('.probe-sheet')?.getAttribute('data-page') ?? null).toBe(page);
  });

  it('closes again through the sheet, and opens once more on the next choice', () => {
    const host = render();
    native({ type: 'menu', id: 'settings' });
    act(() => (host.querySelector('.probe-sheet') as HTMLElement).click());
    expect(host.querySelector('.probe-sheet')).toBeNull();
    native({ type: 'menu', id: 'import-chats' });
    expect(host.querySelector('.probe-sheet')?.getAttribute('data-page')).toBe('research_mode');
  });
});

// @vitest-environment happy-dom
// The chat screen acts on the menu bar: "Settings…" opens the sheet with no page chosen,
// "Import Chats…" at the Chats page; the chat and mode items and the sidebar toggle act on the
// screen; other messages change nothing. The dock offers a newer web build while the composer is empty.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChatScreen } from './ChatScreen';
import { noFollowUps } from './follow_ups';
import { COMPOSER_FACTS, railOver, readyView } from './testing/screen_view';
import type { ChatScreenController } from './chat_screen_state';
import type { ScreenView } from './screen_view';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const conversation = {
  conversationId: 'chat-1',
  newChat: vi.fn(async () => undefined),
  chooseMode: vi.fn(async () => undefined),
  composerFacts: () => COMPOSER_FACTS,
  followUps: () => noFollowUps,
  compareChoices: () => [],
};
const controllerOf = (view: ScreenView) =>
  ({
    subscribe: () => () => undefined,
    snapshot: () => view,
    attach: () => () => undefined,
    conversation,
    // Only the rail's collapsed state is asked of it here, kept in the page's storage.
    rail: railOver(localStorage),
  }) as unknown as ChatScreenController;
const controller = controllerOf(readyView());

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function render(screen = controller) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ChatScreen
        controller={screen}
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
    [{ type: 'menu', id: 'import-chats' }, 'import'],
    [{ type: 'menu', id: 'lock-off' }, 'about'],
    [{ type: 'menu', id: 'Settings' }, null],
    [{ type: 'menu', id: 'new-chat' }, null],
    [{ type: 'update-checked', result: {} }, null],
    ['settings', null],
  ])('%j opens the sheet at %s', (detail, page) => {
    const host = render();
    native(detail);
    expect(host.querySelector('.probe-sheet')?.getAttribute('data-page') ?? null).toBe(page);
  });

  it.each([
    ['new-chat', 'newChat', []],
    ['mode-kloak', 'chooseMode', ['protected']],
    ['mode-direct', 'chooseMode', ['open_research']],
  ] as const)('"%s" runs %s without opening the sheet', (id, method, args) => {
    const called = (controller.conversation as unknown as Record<string, ReturnType<typeof vi.fn>>)[method];
    called.mockClear();
    const host = render();
    native({ type: 'menu', id });
    expect(called).toHaveBeenCalledTimes(1);
    expect(called.mock.calls[0]).toEqual(args);
    expect(host.querySelector('.probe-sheet')).toBeNull();
  });

  it('"toggle-sidebar" collapses the wide rail and remembers it, and shows it again', () => {
    const host = render();
    native({ type: 'menu', id: 'toggle-sidebar' });
    expect(host.querySelector('.rail')?.classList.contains('collapsed')).toBe(true);
    expect(localStorage.getItem('orvane.rail-collapsed.v1')).toBe('1');
    native({ type: 'menu', id: 'toggle-sidebar' });
    expect(host.querySelector('.rail')?.classList.contains('collapsed')).toBe(false);
    expect(localStorage.getItem('orvane.rail-collapsed.v1')).toBeNull();
  });

  it('closes again through the sheet, and opens once more on the next choice', () => {
    const host = render();
    native({ type: 'menu', id: 'settings' });
    act(() => (host.querySelector('.probe-sheet') as HTMLElement).click());
    // Closed, it only fades out: inert and leaving.
    expect(host.querySelector('.presence.leaving[inert] .probe-sheet')).not.toBeNull();
    native({ type: 'menu', id: 'import-chats' });
    expect(host.querySelector('.probe-sheet')?.getAttribute('data-page')).toBe('import');
  });
});

describe('the web version offer in the dock', () => {
  const typeDraft = (host: HTMLElement, text: string) =>
    act(() => {
      const field = host.querySelector('textarea.composer-field') as HTMLTextAreaElement;
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const offered = (host: HTMLElement) => host.querySelector('.dock .composer-limit-card') !== null;

  it.each([
    ['a newer build', 'mac-1.0.9-0a1b2c3d', true],
    ['the build it runs', 'mac-1.0.8-099f4791', false],
  ])('%s at a focus is %s offered, and only while the composer is empty', async (_, build, shown) => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(JSON.stringify({ build }), { headers: { 'content-type': 'application/json' } })),
    );
    try {
      const host = render();
      await act(async () => void globalThis.dispatchEvent(new Event('focus')));
      expect(offered(host)).toBe(shown);
      typeDraft(host, 'a question');
      expect(offered(host)).toBe(false);
      typeDraft(host, '');
      expect(offered(host)).toBe(shown);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each([
    ['with no chat open', [], []],
    [
      'over an open chat',
      [{ role: 'user' as const, content: 'Hi' }],
      ['Your open chat is kept and reopens after the reload.'],
    ],
  ])('reads as an offer to reload %s, and "Later" puts it away', async (_, messages, keepsChat) => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(JSON.stringify({ build: 'mac-1.0.9-0a1b2c3d' }))),
    );
    try {
      const host = render(controllerOf(readyView({ messages })));
      await act(async () => void globalThis.dispatchEvent(new Event('focus')));
      const card = host.querySelector('.dock .composer-limit-card') as HTMLElement;
      expect([...card.querySelectorAll('strong, p, button')].map((node) => node.textContent)).toEqual([
        'A new version of Orvane is ready',
        'Reload to start using it. Your chats stay as they are.',
        ...keepsChat,
        'Later',
        'Reload',
      ]);
      act(() => (card.querySelector('button:not(.or-go)') as HTMLButtonElement).click());
      expect(offered(host)).toBe(false);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

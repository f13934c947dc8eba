// @vitest-environment happy-dom
// The conversation menu draws what the features contribute after its own entries, in their
// order and only for the modes they serve; an entry's sheet opens over the screen and closes.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
import { ChatScreen } from './ChatScreen';
import type { ChatScreenController } from './chat_screen_state';
import type { Contribution } from './contributions';
import { noFollowUps } from './follow_ups';
import type { ConversationMode } from './record';
import { COMPOSER_FACTS, readyView, railOver } from './testing/screen_view';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const renameChat = vi.fn(async () => true);

function controllerIn(mode: ConversationMode): ChatScreenController {
  const view = readyView({ mode, conversationId: 'chat-a', messages: [{ role: 'user', content: 'Hello' }] });
  return {
    subscribe: () => () => undefined,
    snapshot: () => view,
    attach: () => () => undefined,
    rail: railOver(localStorage),
    conversation: {
      conversationId: 'chat-a',
      composerFacts: () => COMPOSER_FACTS,
      followUps: () => noFollowUps,
      renameChat,
    },
  } as unknown as ChatScreenController;
}

const contributions: Contribution[] = [
  {
    name: 'ledger',
    menuActions: ({ conversationId, openSheet }) => [
      {
        label: 'Ledger',
        onSelect: () =>
          openSheet((onClose) => (
            <div role="dialog" aria-label="Ledger sheet">
              {conversationId}
              <button type="button" onClick={onClose}>
                Done
              </button>
            </div>
          )),
      },
    ],
  },
  { name: 'kloak-only', modes: ['protected'], menuActions: () => [{ label: 'Kloak only', onSelect: () => {} }] },
];

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function openMenu(mode: ConversationMode): string[] {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ChatScreen controller={controllerIn(mode)} contributions={contributions} />));
  const trigger = document.querySelector<HTMLButtonElement>(`button[aria-label="${translate('chat.menu.a11y')}"]`);
  act(() => trigger!.click());
  return [...document.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent ?? '');
}

const item = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent === label)!;

describe('the conversation menu', () => {
  it.each<[ConversationMode, string[]]>([
    ['open_research', ['Ledger']],
    ['protected', ['Ledger', 'Kloak only']],
  ])('in %s it draws the contributed entries between the export and clearing the chat', (mode, contributed) => {
    const labels = openMenu(mode);
    const exportAt = labels.findIndex((l) => l.startsWith(translate('chat.menu.exportPdf')));
    expect(exportAt).toBeGreaterThan(0);
    expect(labels.slice(exportAt + 1)).toEqual([...contributed, translate('chat.clear.menu')]);
  });

  it("opens the entry's sheet for the open chat, and closes it", () => {
    openMenu('open_research');
    act(() => item('Ledger').click());
    expect(document.querySelector('[aria-label="Ledger sheet"]')?.textContent).toContain('chat-a');
    act(() => document.querySelector<HTMLButtonElement>('[aria-label="Ledger sheet"] button')!.click());
    expect(document.querySelector('[aria-label="Ledger sheet"]')).toBeNull();
  });
});

describe('renaming a chat that has no title of its own', () => {
  it.each([
    ['protected', 'Kloak'],
    ['open_research', 'Direct'],
  ] as const)('in %s the field holds "%s", selected; Enter without a change names nothing', (mode, shown) => {
    renameChat.mockClear();
    openMenu(mode);
    act(() => item(translate('chat.menu.rename')).click());
    const field = document.querySelector<HTMLInputElement>('.header-title-input')!;
    expect(field.value).toBe(shown);
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, shown.length]);
    act(() => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    expect(renameChat).not.toHaveBeenCalled();
  });
});

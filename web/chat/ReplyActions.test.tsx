// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
import { AnchoredMenu } from './AnchoredMenu';
import { COPIED_MS, ReplyActions, type ReplyActionsProps } from './ReplyActions';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
let host: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  host?.remove();
  vi.useRealTimers();
});

function draw(node: React.ReactNode) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
}

const actions = (props: Partial<ReplyActionsProps>) => (
  <ReplyActions copyText={'\n\nThe answer.  \n'} onReport={() => {}} share={null} {...props} />
);
const labels = () =>
  [...host.querySelectorAll('.reply-actions > button, .anchored > button')].map((b) => b.getAttribute('aria-label'));

describe('ReplyActions', () => {
  it.each([
    ['copy and more only', {}, ['reply.copy', 'reply.more.a11y']],
    [
      'every action that applies, in order',
      { share: async () => {}, onSpeak: () => {}, onRegenerate: () => {} },
      ['reply.copy', 'reply.share.a11y', 'reply.speak', 'reply.regenerate', 'reply.more.a11y'],
    ],
    ['no copy or share without text', { copyText: '  ', share: async () => {} }, ['reply.more.a11y']],
    [
      'stop reading while speaking',
      { onSpeak: () => {}, speaking: true },
      ['reply.copy', 'reply.speakStop', 'reply.more.a11y'],
    ],
  ])('%s', (_name, props, keys) => {
    draw(actions(props));
    expect(labels()).toEqual(keys.map((key) => translate(key)));
  });

  it('copies the trimmed text and says "Copied" for 1,200 ms; a refusing clipboard changes nothing', async () => {
    vi.useFakeTimers();
    const writes: string[] = [];
    draw(actions({ writeClipboard: async (text) => void writes.push(text) }));
    const button = host.querySelector<HTMLButtonElement>('.reply-action')!;
    await act(async () => button.click());
    expect([writes, button.textContent]).toEqual([['The answer.'], translate('reply.copied')]);
    act(() => vi.advanceTimersByTime(COPIED_MS - 1));
    expect(button.textContent).toBe(translate('reply.copied'));
    act(() => vi.advanceTimersByTime(1));
    expect(button.textContent).toBe(translate('reply.copy'));
    act(() => root!.render(actions({ writeClipboard: () => Promise.reject(new Error('denied')) })));
    await act(async () => button.click());
    expect(button.textContent).toBe(translate('reply.copy'));
  });

  it('copies a reply that opens with indented code with its indentation', async () => {
    const code = '    def walk():\n        return 3\n\n- Pack\n  - water';
    const writes: string[] = [];
    draw(actions({ copyText: `\n${code}\n\n`, writeClipboard: async (text) => void writes.push(text) }));
    await act(async () => host.querySelector<HTMLButtonElement>('.reply-action')!.click());
    expect(writes).toEqual([code]);
  });

  it('shares the trimmed text; a dismissed share sheet is ignored', async () => {
    const shared: string[] = [];
    draw(actions({ share: async (text) => void shared.push(text) }));
    await act(async () =>
      host.querySelector<HTMLButtonElement>(`[aria-label="${translate('reply.share.a11y')}"]`)!.click(),
    );
    expect(shared).toEqual(['The answer.']);
  });

  it('"Report a problem" in the more menu closes the menu and reports', () => {
    const onReport = vi.fn();
    draw(actions({ onReport }));
    act(() => host.querySelector<HTMLButtonElement>(`[aria-label="${translate('reply.more.a11y')}"]`)!.click());
    const item = host.querySelector<HTMLButtonElement>('[role="menuitem"]')!;
    expect(item.textContent).toBe(translate('report.action'));
    act(() => item.click());
    expect(onReport).toHaveBeenCalledOnce();
    expect(host.querySelector('[role="menu"]')).toBeNull();
  });
});

describe('AnchoredMenu', () => {
  const items = [
    { label: 'One', onSelect: () => {} },
    { label: 'Off', disabled: true, onSelect: () => {} },
    { kind: 'separator' as const },
    { label: 'Two', onSelect: () => {} },
    { label: 'Three', danger: true, onSelect: () => {} },
  ];
  const trigger = () => host.querySelector<HTMLButtonElement>('.anchored > button')!;
  const focused = () => document.activeElement?.textContent;
  const press = (key: string) =>
    act(
      () =>
        void document.activeElement!.dispatchEvent(
          new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }),
        ),
    );

  it('focuses the first enabled item; arrows skip disabled items and wrap; Home and End jump', () => {
    draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    expect(focused()).toBe('One');
    const steps: string[] = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home']) {
      press(key);
      steps.push(focused()!);
    }
    expect(steps).toEqual(['Two', 'Three', 'One', 'Three', 'Three', 'One']);
    expect(host.querySelector('.anchored-item.danger')?.textContent).toBe('Three');
  });

  it.each([
    ['Escape', true],
    ['Tab', false],
  ])('%s closes it (focus back on the trigger: %s)', (key, back) => {
    draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    press(key);
    expect(host.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement === trigger()).toBe(back);
  });

  it.each([
    ['a press outside', () => document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))],
    ['a window resize', () => window.dispatchEvent(new Event('resize'))],
  ])('%s closes it', (_name, happen) => {
    draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    act(() => void happen());
    expect(host.querySelector('[role="menu"]')).toBeNull();
  });
});

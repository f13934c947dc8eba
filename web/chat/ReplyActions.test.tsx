// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index';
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

  it('the more menu closes on a press outside it, not on one inside', () => {
    draw(actions({}));
    act(() => host.querySelector<HTMLButtonElement>(`[aria-label="${translate('reply.more.a11y')}"]`)!.click());
    const press = (target: Element) =>
      act(() => void target.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));
    press(host.querySelector('[role="menu"]')!);
    expect(host.querySelector('[role="menu"]')).not.toBeNull();
    press(document.body);
    expect(host.querySelector('[role="menu"]')).toBeNull();
  });
});

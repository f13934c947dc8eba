// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { leaveDuration, Presence } from './Presence';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  vi.useRealTimers();
});

function draw(value: string | undefined) {
  act(() => root!.render(<Presence value={value}>{(text) => <p role="dialog">{text}</p>}</Presence>));
}

describe('Presence', () => {
  it.each([
    [false, 180],
    [true, 120],
  ])('reduced motion %s: leaves in %i ms', (reduced, ms) => {
    expect(leaveDuration(reduced)).toBe(ms);
  });

  it('keeps the last dialog, marked leaving and inert, for the leaving time; a new one shows at once', () => {
    vi.useFakeTimers();
    const host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
    draw('Keep this chat?');
    expect(host.querySelector('.presence')?.className).toBe('presence');
    draw(undefined);
    const leaving = host.querySelector<HTMLElement>('.presence.leaving');
    expect(leaving?.textContent).toBe('Keep this chat?');
    expect(leaving?.hasAttribute('inert')).toBe(true);
    act(() => vi.advanceTimersByTime(179));
    expect(host.querySelector('.presence')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(host.querySelector('.presence')).toBeNull();

    draw('Clear this conversation?');
    draw(undefined);
    draw('Open this chat?');
    expect(host.querySelector('.presence')?.className).toBe('presence');
    expect(host.textContent).toBe('Open this chat?');
  });
});

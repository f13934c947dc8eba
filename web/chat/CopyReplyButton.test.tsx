// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CopyReplyButton, copiedShowsMs } from './CopyReplyButton';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('CopyReplyButton', () => {
  it.each([
    ['a copy that works', true],
    ['a copy the clipboard refuses', false],
  ])('%s', async (_name, works) => {
    vi.useFakeTimers();
    const copy = vi.fn(async () => {
      if (!works) throw new Error('refused');
    });
    const host = document.createElement('div');
    document.body.append(host);
    const root = createRoot(host);
    const spans = [
      { kind: 'text' as const, text: ' Call ' },
      { kind: 'pii' as const, text: 'Tamsin', placeholder: '[N_1]', type: 'PERSON_NAME' as const, restored: true },
      { kind: 'text' as const, text: ' today.\n' },
    ];
    act(() =>
      root.render(<CopyReplyButton spans={spans} texts={{ copy: 'Copy reply', copied: 'Copied' }} copy={copy} />),
    );
    const button = host.querySelector('button')!;
    await act(async () => button.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(copy).toHaveBeenCalledWith('Call Tamsin today.');
    expect(button.textContent).toBe(works ? 'Copied' : 'Copy reply');
    act(() => vi.advanceTimersByTime(copiedShowsMs));
    expect(button.textContent).toBe('Copy reply');
    act(() => root.unmount());
  });
});

// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DialogActions, type DialogActionsProps } from './DialogActions';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function draw(props: DialogActionsProps): HTMLElement {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<DialogActions {...props} />));
  return host;
}

const shape = (host: HTMLElement) =>
  [...host.querySelectorAll('button')].map((b) => [b.className, b.type, b.textContent, b.disabled]);

describe('DialogActions', () => {
  it.each([
    ['the plain go-ahead', undefined, 'or-go'],
    ['the onboarding look', 'primary' as const, 'primary'],
    ['a go-ahead that destroys', 'danger' as const, 'danger-solid'],
  ])('draws the quiet way back, then the one primary button: %s', (_name, tone, className) => {
    const host = draw({ cancel: { label: 'Cancel', onClick: vi.fn() }, confirm: { label: 'Delete', tone } });
    expect(host.firstElementChild!.className).toBe('or-actions');
    expect(shape(host)).toEqual([
      ['ghost', 'button', 'Cancel', false],
      [className, 'button', 'Delete', false],
    ]);
  });

  it('hands each button its own click, state and focus, and submits a form when asked', () => {
    const cancel = vi.fn();
    const confirm = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    const host = draw({
      className: 'banner-actions',
      cancel: { label: 'Not now', onClick: cancel, autoFocus: true },
      confirm: { label: 'Save', onClick: confirm, submit: true, disabled: false, 'aria-busy': true },
    });
    expect(host.firstElementChild!.className).toBe('banner-actions');
    const [back, save] = host.querySelectorAll('button');
    expect(document.activeElement).toBe(back);
    expect([save.type, save.getAttribute('aria-busy')]).toEqual(['submit', 'true']);
    act(() => back.click());
    act(() => save.click());
    expect([cancel.mock.calls.length, confirm.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    ['no way back', { confirm: { label: 'OK' } }, [['or-go', 'button', 'OK', false]]],
    ['nothing to confirm', { cancel: { label: 'Close' } }, [['ghost', 'button', 'Close', false]]],
  ])('leaves out the button a dialog has none of: %s', (_name, props, buttons) => {
    expect(shape(draw(props))).toEqual(buttons);
  });
});

// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AnchoredMenu } from './AnchoredMenu';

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

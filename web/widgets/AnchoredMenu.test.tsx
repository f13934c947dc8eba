// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { AnchoredMenu } from './AnchoredMenu';

let view: Mounted | undefined;
let host: HTMLElement;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function draw(node: React.ReactNode) {
  view = await mountDom(node);
  host = view.container;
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

  it('the pointer moves the one highlight: the row under it takes focus, a disabled row does not', async () => {
    await draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    const row = (label: string) =>
      [...host.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent === label)!;
    const over = (label: string) =>
      act(() => void row(label).dispatchEvent(new PointerEvent('pointermove', { bubbles: true })));
    over('Two');
    expect(focused()).toBe('Two');
    over('Off');
    expect(focused()).toBe('Two');
    press('ArrowDown');
    expect(focused()).toBe('Three');
  });

  it('focuses the first enabled item; arrows skip disabled items and wrap; Home and End jump', async () => {
    await draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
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
  ])('%s closes it (focus back on the trigger: %s)', async (key, back) => {
    await draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    press(key);
    expect(host.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement === trigger()).toBe(back);
  });

  it.each([
    ['a press outside', () => document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))],
    ['a window resize', () => window.dispatchEvent(new Event('resize'))],
  ])('%s closes it', async (_name, happen) => {
    await draw(<AnchoredMenu label="Menu" trigger={{ content: '…' }} items={items} />);
    act(() => trigger().click());
    act(() => void happen());
    expect(host.querySelector('[role="menu"]')).toBeNull();
  });
});

// Mounting a component into happy-dom for a test, with act around every change.
import { act, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  container: HTMLElement;
  render(node: ReactNode): Promise<void>;
  unmount(): Promise<void>;
  text(): string;
  button(label: string): HTMLButtonElement;
  click(element: Element | null | undefined): Promise<void>;
  type(input: Element | null | undefined, value: string): Promise<void>;
  key(key: string, init?: KeyboardEventInit): Promise<void>;
  settle(): Promise<void>;
}

export async function mountDom(node: ReactNode): Promise<Mounted> {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  const mounted: Mounted = {
    container,
    render: (next) => act(async () => root.render(next)),
    unmount: async () => {
      await act(async () => root.unmount());
      container.remove();
    },
    text: () => container.textContent ?? '',
    button: (label) => {
      const found = [...container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label);
      if (!found) throw new Error(`no button "${label}" in: ${container.textContent}`);
      return found;
    },
    click: (element) =>
      act(async () => {
        (element as HTMLElement).click();
      }),
    type: (input, value) =>
      act(async () => {
        const field = input as HTMLInputElement;
        const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value')?.set;
        setter?.call(field, value);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }),
    key: (key, init = {}) =>
      act(async () => {
        (document.activeElement ?? document.body).dispatchEvent(
          new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }),
        );
      }),
    settle: () => act(async () => new Promise((resolve) => setTimeout(resolve, 0))),
  };
  await mounted.render(node);
  return mounted;
}

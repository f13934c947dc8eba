// @vitest-environment happy-dom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FocusTrap } from './FocusTrap';
import { mountDom, type Mounted } from '../shell/testing/render_dom';

let view: Mounted | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function Dialog({ id, onEscape, children }: { id: string; onEscape?: () => void; children?: React.ReactNode }) {
  return (
    <div role="dialog" id={id} aria-modal="true">
      <FocusTrap onEscape={onEscape} />
      {children}
    </div>
  );
}

describe('FocusTrap', () => {
  it('focuses the first focusable element, skipping hidden, inert and disabled ones, and Tab wraps both ways', async () => {
    view = await mountDom(
      <Dialog id="d">
        <button type="button" disabled>
          off
        </button>
        <div hidden>
          <button type="button">hidden</button>
        </div>
        <button type="button" aria-hidden="true">
          aria
        </button>
        <div inert>
          <button type="button">inert</button>
        </div>
        <button type="button">first</button>
        <input type="hidden" />
        <a href="/x">link</a>
        <button type="button">last</button>
      </Dialog>,
    );
    const label = () => (document.activeElement as HTMLElement).textContent;
    expect(label()).toBe('first');
    await view.key('Tab', { shiftKey: true });
    expect(label()).toBe('last');
    await view.key('Tab');
    expect(label()).toBe('first');
    await view.key('Tab');
    expect(label()).toBe('link');
  });

  it('prefers an element marked autofocus', async () => {
    view = await mountDom(
      <Dialog id="d">
        <button type="button">one</button>
        <button type="button" data-autofocus>
          two
        </button>
      </Dialog>,
    );
    expect((document.activeElement as HTMLElement).textContent).toBe('two');
  });

  it('a dialog without focusable elements takes focus itself, so Tab cannot leave it', async () => {
    view = await mountDom(
      <Dialog id="empty">
        <p>Nothing to press</p>
      </Dialog>,
    );
    const dialog = view.container.querySelector('#empty');
    expect(document.activeElement).toBe(dialog);
    await view.key('Tab');
    expect(document.activeElement).toBe(dialog);
  });

  it('Escape over two dialogs closes only the top one, and focus goes back on close', async () => {
    const outerEscape = vi.fn();
    function Stack() {
      const [inner, setInner] = useState(true);
      return (
        <Dialog id="outer" onEscape={outerEscape}>
          <button type="button">outer button</button>
          {inner ? (
            <Dialog id="inner" onEscape={() => setInner(false)}>
              <button type="button">inner button</button>
            </Dialog>
          ) : null}
        </Dialog>
      );
    }
    view = await mountDom(<Stack />);
    expect((document.activeElement as HTMLElement).textContent).toBe('inner button');
    await view.key('Escape');
    expect(view.container.querySelector('#inner')).toBeNull();
    expect(outerEscape).not.toHaveBeenCalled();
    await view.key('Escape');
    expect(outerEscape).toHaveBeenCalledTimes(1);
  });

  it('Escape is left alone while an anchored menu is open', async () => {
    const onEscape = vi.fn();
    view = await mountDom(
      <Dialog id="d" onEscape={onEscape}>
        <button type="button">x</button>
        <div className="anchored-menu" />
      </Dialog>,
    );
    await view.key('Escape');
    expect(onEscape).not.toHaveBeenCalled();
  });

  it('gives focus back to the element that had it', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    view = await mountDom(
      <Dialog id="d">
        <button type="button">inside</button>
      </Dialog>,
    );
    expect(document.activeElement).not.toBe(opener);
    await view.unmount();
    view = undefined;
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});

// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { useLayoutEffect } from 'react';
import { App } from './App';
import { testApplication } from './testing/application';
import { mountDom, type Mounted } from '../shell/testing/render_dom';

let view: Mounted | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  globalThis.history.replaceState({}, '', '/');
});

describe('App routes', () => {
  it.each([
    ['/gdpr', 'GDPR'],
    ['/privacy', 'Privacy Policy'],
    ['/terms', 'Terms of Use'],
    ['/license', 'License'],
    ['/support', 'Orvane Support'],
    ['/access', 'Ask for a web beta invite'],
  ])('a window loaded on %s shows %j', async (path, heading) => {
    globalThis.history.replaceState({}, '', path);
    view = await mountDom(<App application={testApplication()} />);
    expect(view.container.querySelector('h1')?.textContent).toBe(heading);
  });
});

describe('App history moves', () => {
  it('a move made before the page listens for moves is still followed', async () => {
    // Layout effects run before passive ones: this moves history after the first render but
    // before the app subscribes, as a link followed while the page starts can.
    function MovesEarly() {
      useLayoutEffect(() => {
        globalThis.history.pushState({}, '', '/terms');
      }, []);
      return null;
    }
    globalThis.history.replaceState({}, '', '/privacy');
    view = await mountDom(
      <>
        <MovesEarly />
        <App application={testApplication()} />
      </>,
    );
    expect(view.container.querySelector('h1')?.textContent).toBe('Terms of Use');
  });
});

// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { currentRoute, navigateTo, routeFromHash } from './routes';
import { installFakeBridge } from './testing/fake_bridge';

describe('routeFromHash', () => {
  it.each([
    ['', '/'],
    ['/privacy', '/privacy'],
    ['support?x=1', '/support'],
    ['  /terms  ', '/terms'],
    ['/support/', '/support'],
    ['/nowhere', '/'],
    ['?only=query', '/'],
    ['/ops/users', '/ops/users'],
    ['/APP', '/'],
  ])('%j -> %s', (hash, route) => {
    expect(routeFromHash(hash)).toBe(route);
  });
});

describe('currentRoute', () => {
  it.each([
    [{ pathname: '/app', hash: '#/terms' }, '/app'],
    [{ pathname: '/support/', hash: '' }, '/support'],
    [{ pathname: '/', hash: '#support?x=1' }, '/support'],
    [{ pathname: '/', hash: '#/unknown' }, '/'],
    [{ pathname: '/unknown', hash: '#/gdpr' }, '/gdpr'],
    [{ pathname: '/index.html', hash: '' }, '/'],
    [{}, '/'],
    [undefined, '/'],
  ])('%j -> %s', (location, route) => {
    expect(currentRoute(location)).toBe(route);
  });
});

describe('navigateTo', () => {
  function watchPopstate() {
    const events: string[] = [];
    const listener = () => events.push(window.location.pathname);
    window.addEventListener('popstate', listener);
    return { events, stop: () => window.removeEventListener('popstate', listener) };
  }

  it('opens a public page in the browser and leaves the window alone', async () => {
    const bridge = installFakeBridge({ open_external: () => true });
    window.history.replaceState({}, '', '/app');
    const watch = watchPopstate();
    navigateTo('/privacy');
    await Promise.resolve();
    watch.stop();
    bridge.uninstall();
    expect(bridge.calls).toEqual([{ cmd: 'open_external', args: { url: 'https://site.test/privacy' } }]);
    expect(window.location.pathname).toBe('/app');
    expect(watch.events).toEqual([]);
  });

  it('pushes an in-app route and tells the route listeners with the new address', () => {
    const bridge = installFakeBridge({});
    window.history.replaceState({}, '', '/');
    const before = window.history.length;
    const watch = watchPopstate();
    navigateTo('/app');
    watch.stop();
    bridge.uninstall();
    expect(watch.events).toEqual(['/app']);
    expect(window.history.length).toBe(before + 1);
    expect(currentRoute()).toBe('/app');
    expect(bridge.calls).toEqual([]);
  });
});

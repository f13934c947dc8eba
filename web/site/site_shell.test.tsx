// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { LandingPage } from './LandingPage';
import { PublicFooter, PublicHeader, siteLinkProps } from './SiteChrome';
import { SITE_IDENTITY } from './site_tables';

let bridge: FakeBridge;
let view: Mounted | undefined;
beforeEach(() => {
  bridge = installFakeBridge({ open_external: () => true }, { siteBase: 'https://site.test' });
  history.replaceState({}, '', '/beta');
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  bridge.uninstall();
});

const click = () => {
  let cancelled = false;
  return { event: { preventDefault: () => (cancelled = true) }, cancelled: () => cancelled };
};

describe('siteLinkProps', () => {
  it.each([
    // href, moves the page to, opens in the browser
    ['/', '/', undefined],
    ['/app', '/app', undefined],
    // The desktop router sends the beta page to the public site too.
    ['/beta', undefined, 'https://site.test/beta'],
    ['/help', undefined, 'https://site.test/help'],
    ['/privacy', undefined, 'https://site.test/privacy'],
    ['/access', undefined, 'https://site.test/access'],
  ])('%s', async (href, movesTo, opens) => {
    history.replaceState({}, '', '/beta-terms');
    const props = siteLinkProps(href);
    expect(props.href).toBe(href);
    const c = click();
    props.onClick?.(c.event);
    await Promise.resolve();
    expect(c.cancelled()).toBe(true);
    expect(location.pathname).toBe(movesTo ?? '/beta-terms');
    expect(bridge.calls.map((call) => call.args.url)).toEqual(opens ? [opens] : []);
  });

  it('a mail address is only the address', () => {
    expect(siteLinkProps('mailto:hi@orvane.test')).toEqual({ href: 'mailto:hi@orvane.test' });
  });
});

describe('aria-current', () => {
  const currentLinks = (root: HTMLElement, scope: string) =>
    [...root.querySelectorAll(`${scope} a[aria-current="page"]`)].map((a) => a.textContent);

  it.each([
    // current, header row, footer
    ['beta', ['Beta'], ['Beta']],
    ['help', ['Help'], ['How-to guides']],
    ['home', [], []],
    ['none', [], []],
    [undefined, [], []],
  ])('current %s', async (current, header, footer) => {
    view = await mountDom(
      <>
        <PublicHeader current={current} />
        <PublicFooter current={current} />
      </>,
    );
    expect(currentLinks(view.container, '.qx-nav')).toEqual(header);
    expect(currentLinks(view.container, '.qx-menu')).toEqual(header);
    expect(currentLinks(view.container, '.qx-foot')).toEqual(footer);
  });

  it('the header links to the main content and carries the wordmark as the home link', async () => {
    view = await mountDom(<PublicHeader mainId="lp-main" />);
    expect(view.container.querySelector('.qx-skip')?.getAttribute('href')).toBe('#lp-main');
    expect(view.container.querySelector('.qx-head a')?.getAttribute('aria-label')).toBe(SITE_IDENTITY.home);
    expect(view.container.querySelector('.qx-open')?.textContent).toBe('Open Orvane');
  });

  it('the footer base line names the entity and its mail address', async () => {
    view = await mountDom(<PublicFooter year={2031} />);
    const base = view.container.querySelector('.qx-foot-base')?.textContent ?? '';
    expect(base).toContain(`© 2031 ${SITE_IDENTITY.legalName}`);
    expect(base).toContain(`${SITE_IDENTITY.legalName} · ${SITE_IDENTITY.address} · ${SITE_IDENTITY.email}`);
  });
});

describe('LandingPage', () => {
  it('has its sections in order, each heading named after its section', async () => {
    view = await mountDom(<LandingPage />);
    const ids = [...view.container.querySelectorAll('section.lp-section')].map((s) => s.id);
    expect(ids).toEqual(['features', 'modes', 'privacy', 'faq']);
    for (const id of ids) expect(view.container.querySelector(`#${id}-title`)?.tagName).toBe('H2');
    expect(view.container.querySelector('#modes')?.classList.contains('lp-section-tint')).toBe(true);
    expect(view.container.querySelectorAll('.lp-faq')).toHaveLength(5);
    expect(view.container.querySelector('main')?.id).toBe('lp-main');
  });
});

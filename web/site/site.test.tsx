// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OPERATOR } from '../shell/config';
import { installFakeBridge, type FakeBridge } from '../shell/testing/fake_bridge';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { EarlyAccessPage } from './EarlyAccessPage';
import { LEGAL_DOCUMENTS, LEGAL_DOCUMENT_IDS } from './legal_documents';
import { LegalScreen, SupportPage, mailLink } from './LegalScreen';
import { SiteFooter } from './SiteFooter';

let bridge: FakeBridge;
let view: Mounted | undefined;
beforeEach(() => {
  bridge = installFakeBridge({ open_external: () => true }, { siteBase: 'https://site.test' });
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  bridge.uninstall();
});

describe('legal pages', () => {
  it.each(LEGAL_DOCUMENT_IDS)('%s shows its title and every paragraph', async (id) => {
    view = await mountDom(<LegalScreen id={id} />);
    expect(view.container.querySelector('h1')?.textContent).toBe(LEGAL_DOCUMENTS[id].title);
    expect(view.container.querySelectorAll('article p')).toHaveLength(LEGAL_DOCUMENTS[id].paragraphs.length);
    expect(view.container.querySelector('footer')?.textContent).not.toContain(OPERATOR.address);
  });

  it('"/gdpr" has its own document, which the disclaimer tabs leave out', () => {
    expect(LEGAL_DOCUMENTS.gdpr.title).toBe('GDPR');
    expect(LEGAL_DOCUMENTS.terms.paragraphs).toContain('You must be 16 or older.');
  });

  it('footer links open the public site in the browser; the list can be cut', async () => {
    view = await mountDom(<SiteFooter keep={['/terms']} />);
    const links = [...view.container.querySelectorAll('a')].map((a) => a.textContent);
    expect(links).toEqual(['Terms', 'Help']);
    await view.click(view.container.querySelector('a'));
    await view.click(view.container.querySelectorAll('a')[1]);
    expect(bridge.calls.map((c) => c.args.url)).toEqual(['https://site.test/terms', 'https://site.test/help']);
    expect(view.text()).toContain(OPERATOR.address);
  });

  it('the support mail link is encoded, with no space left in it', async () => {
    expect(mailLink('support@orvane.app', 'Orvane support')).toBe('mailto:support@orvane.app?subject=Orvane%20support');
    expect(mailLink('a b@x.test', 'x&y')).toBe('mailto:a%20b@x.test?subject=x%26y');
    view = await mountDom(<SupportPage />);
    expect(view.container.querySelector('h1')?.textContent).toBe('Orvane Support');
    const hrefs = [...view.container.querySelectorAll('a')].map((a) => a.getAttribute('href') ?? '');
    expect(hrefs.filter((h) => h.startsWith('mailto:'))).toEqual([
      'mailto:support@orvane.app?subject=Orvane%20support',
    ]);
    expect(view.container.querySelectorAll('section li')).toHaveLength(4);
  });
});

describe('EarlyAccessPage', () => {
  async function fill(values: [string, string, string]) {
    const inputs = [...view!.container.querySelectorAll('input:not([type="checkbox"])')];
    for (const [i, value] of values.entries()) await view!.type(inputs[i], value);
  }

  it('fields of spaces keep Submit disabled; without consent nothing is sent', async () => {
    const send = vi.fn(async () => new Response('{}'));
    view = await mountDom(<EarlyAccessPage base="https://svc.test" fetch={send} />);
    await fill(['  ', 'a@b.test', 'Law']);
    expect(view.button('Submit').disabled).toBe(true);
    await fill(['Ann', 'a@b.test', 'Law']);
    expect(view.button('Submit').disabled).toBe(false);
    await view.click(view.button('Submit'));
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe(
      'Please agree to the Privacy Policy so we can email you.',
    );
    expect(send).not.toHaveBeenCalled();
  });

  it('a failed send keeps the values; a taken one thanks the user', async () => {
    let ok = false;
    const send = vi.fn(async () => (ok ? new Response('{}') : new Response('{}', { status: 500 })));
    view = await mountDom(<EarlyAccessPage base="https://svc.test" fetch={send} />);
    await fill([' Ann ', 'a@b.test', 'Law']);
    await view.click(view.container.querySelector('input[type="checkbox"]'));
    await view.click(view.button('Submit'));
    await view.settle();
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe('Could not send that. Please try again.');
    expect((view.container.querySelector('input') as HTMLInputElement).value).toBe(' Ann ');
    ok = true;
    await view.click(view.button('Submit'));
    await view.settle();
    expect(view.text()).toContain('Thank you.');
    expect(view.text()).toContain('We will be in contact.');
    const [url, init] = send.mock.calls[1] as unknown as [string, RequestInit];
    expect(url).toBe('https://svc.test/v1/early-access');
    expect(JSON.parse(String(init.body))).toEqual({ name: 'Ann', email: 'a@b.test', industry: 'Law', consent: true });
  });
});

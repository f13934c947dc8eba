// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { renderStaticPage, renderStaticPages } from './StaticDocument';
import { ALL_STATIC_PAGES, documentTitle, HELP_INDEX, HELP_TOPICS, searchText } from './static_pages';

const FILTER = readFileSync(resolve(__dirname, 'help-filter.js'), 'utf8');

function parse(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('static pages', () => {
  it('writes the sixteen pages by file name', () => {
    expect(renderStaticPages().map((f) => f.fileName)).toEqual([
      'help.html',
      'help-iphone.html',
      'help-mac.html',
      'help-web.html',
      'help-chat.html',
      'help-pictures.html',
      'help-documents.html',
      'help-sync.html',
      'help-privacy.html',
      'help-troubleshooting.html',
      'privacy.html',
      'terms.html',
      'gdpr.html',
      'license.html',
      'support.html',
      'mac.html',
    ]);
  });

  it.each(ALL_STATIC_PAGES.map((page) => [page.file, page] as const))('%s', (_file, page) => {
    const html = renderStaticPage(page);
    const doc = parse(html);
    const help = page.kind === 'help' || page.kind === 'help-index';
    expect(doc.title).toBe(documentTitle(page));
    expect([...doc.querySelectorAll('link[rel=stylesheet]')].map((l) => l.getAttribute('href'))).toEqual(
      help ? ['/legal.css', '/help.css', '/site.css'] : ['/legal.css', '/site.css'],
    );
    expect(doc.querySelector('link[rel=icon]')?.getAttribute('href')).toBe('/logo.png');
    // No inline script or handler: the only script is the index's deferred filter.
    const scripts = [...doc.querySelectorAll('script')];
    expect(scripts.map((s) => [s.getAttribute('src'), s.hasAttribute('defer'), s.textContent])).toEqual(
      page.kind === 'help-index' ? [['/help-filter.js', true, '']] : [],
    );
    expect(html).not.toMatch(/\son[a-z]+=/i);
    for (const cls of ['qx-skip', 'qx-head', 'qx-nav', 'qx-menu', 'qx-open', 'qx-foot']) {
      expect(doc.querySelector(`.${cls}`), cls).not.toBeNull();
    }
    for (const marker of ['qx:header', '/qx:header', 'qx:footer', '/qx:footer'])
      expect(html).toContain(`<!-- ${marker} -->`);
    const main = doc.querySelector('main#content');
    expect(main?.classList.contains('legal-main')).toBe(true);
    expect(main?.classList.contains('qx-help-main')).toBe(help);
    expect(main?.querySelector('.who')?.textContent).toBe(page.who);
    if (help) {
      expect(doc.querySelector('link[rel=canonical]')?.getAttribute('href')).toMatch(new RegExp(`${page.address}$`));
      const headings = [...(main?.querySelectorAll('h2') ?? [])].map((h) => h.textContent);
      expect(headings[headings.length - 1]).toBe('Still stuck?');
      const topics = [...doc.querySelectorAll('.qx-help-nav a')];
      expect(topics.map((a) => a.getAttribute('href'))).toEqual(['/help', ...HELP_TOPICS.map((t) => t.address)]);
      expect(
        topics.filter((a) => a.getAttribute('aria-current') === 'page').map((a) => a.getAttribute('href')),
      ).toEqual([page.address]);
    }
    // Every entry of the contents names a section of the page.
    for (const link of doc.querySelectorAll('.qx-toc a')) {
      const id = (link.getAttribute('href') ?? '').slice(1);
      expect(doc.getElementById(id), id).not.toBeNull();
    }
  });

  it('the download page carries its link, version and checksum slots', () => {
    const doc = parse(renderStaticPage(ALL_STATIC_PAGES.find((p) => p.file === 'mac.html')!));
    expect(doc.getElementById('mac-download')?.getAttribute('href')).toMatch(/^https:\/\/.+\/mac\/releases\//);
    expect(doc.getElementById('mac-version')?.textContent).toMatch(/^\d+\.\d+\.\d+$/);
    expect(doc.getElementById('mac-sha256')?.textContent).toBe('MAC_SHA256');
  });
});

describe('help index and its filter', () => {
  function loadIndex(withScript: boolean) {
    const doc = parse(renderStaticPage(HELP_INDEX));
    document.body.innerHTML = doc.body.innerHTML;
    if (withScript) new Function(FILTER)();
    const input = document.getElementById('help-filter-input') as HTMLInputElement;
    const status = document.getElementById('help-filter-status') as HTMLElement;
    const type = (text: string) => {
      input.value = text;
      input.dispatchEvent(new Event('input'));
    };
    const visible = () =>
      [...document.querySelectorAll<HTMLElement>('.help-topic')]
        .filter((t) => !t.hidden)
        .map((t) => t.querySelector('h2')?.textContent);
    return { input, status, type, visible, box: document.querySelector<HTMLElement>('.help-filter')! };
  }

  it('each topic carries its page text, lower-cased, for the filter', () => {
    const doc = parse(renderStaticPage(HELP_INDEX));
    const entries = [...doc.querySelectorAll('.help-topic')];
    expect(entries.map((e) => e.getAttribute('data-search'))).toEqual(HELP_TOPICS.map(searchText));
    expect(searchText(HELP_TOPICS[0])).toBe(searchText(HELP_TOPICS[0]).toLowerCase());
    const input = doc.getElementById('help-filter-input');
    expect(input?.getAttribute('autocomplete')).toBe('off');
    expect(input?.getAttribute('spellcheck')).toBe('false');
    expect(doc.querySelector('.help-filter')?.hasAttribute('hidden')).toBe(true);
  });

  const all = HELP_TOPICS.map((t) => t.title);
  it.each([
    ['', all, ''],
    ['    ', all, ''],
    ['passkey', ['Orvane for Linux', 'Orvane on the web', 'Sync and linking', 'Troubleshooting'], ''],
    ['KEYRING passkey', ['Sync and linking'], ''],
    ['passkey   keyring', ['Sync and linking'], ''],
    ['pict', ['Orvane on iPhone', 'Kloak Chat and Direct Chat', 'Pictures'], ''],
    ['.*', [], 'empty'],
    ['zzzz', [], 'empty'],
  ])('%j', (text, shown, status) => {
    const page = loadIndex(true);
    expect(page.box.hidden).toBe(false);
    page.type(text);
    expect(page.visible()).toEqual(shown);
    expect(page.status.textContent).toBe(status ? page.status.getAttribute('data-empty') : '');
  });

  it('Escape clears a box with text and does nothing in an empty one', () => {
    const page = loadIndex(true);
    page.type('zzzz');
    page.input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(page.input.value).toBe('');
    expect(page.visible()).toEqual(all);
    expect(page.status.textContent).toBe('');
  });

  it('without the script the box stays hidden and every topic shows', () => {
    const page = loadIndex(false);
    expect(page.box.hidden).toBe(true);
    expect(page.visible()).toEqual(all);
  });
});

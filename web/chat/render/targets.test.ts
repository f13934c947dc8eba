import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { hostIsUnder, imagePolicy, imageSource, linkTarget, storedPictureSource } from './targets';
import { hostLabel, isNewsArticle, isSocialHost } from './url_facts';

const photoData = `data:image/png;base64,${'iVBORw0KGgo'.padEnd(40, 'A')}`;

describe('linkTarget: the one check every href passes', () => {
  it.each([
    ['https://example.com/a?b=1#c', 'https://example.com/a?b=1#c'],
    ['https://EXAMPLE.com', 'https://example.com/'],
    ['https://münchen.de/x', 'https://xn--mnchen-3ya.de/x'],
    ['orvane:direct', 'orvane:direct'],
  ])('%s is followed as %s', (input, href) => {
    expect(linkTarget(input)).toBe(href);
  });

  it.each([
    'javascript:alert(1)',
    'JavaScript:alert(1)',
    'data:text/html;base64,PHNjcmlwdD4=',
    'http://example.com/',
    'https://user:pw@example.com/',
    'https://user@example.com/',
    'https://:pw@example.com/',
    'https://localhost/',
    'https://intranet/',
    'https://example.com./',
    'file:///etc/passwd',
    'orvane:direct2',
    '//example.com/',
    '',
  ])('%j is refused', (input) => {
    expect(linkTarget(input)).toBeUndefined();
  });
});

describe('imageSource: the one check every picture passes', () => {
  it.each([
    [photoData, { kind: 'data', href: photoData, mime: 'image/png' }],
    ['orvane-made:orvane-made-0af9.jpg', { kind: 'made', name: 'orvane-made-0af9.jpg' }],
    [
      'https://images.search.orvane.app/p.png',
      { kind: 'web', href: 'https://images.search.orvane.app/p.png', loads: true },
    ],
    [
      'https://a.thumbs.search.orvane.app/t',
      { kind: 'web', href: 'https://a.thumbs.search.orvane.app/t', loads: true },
    ],
    // Hosts the page's policy would block are shown as a link, never requested.
    ['https://thumbs.search.orvane.app/t', { kind: 'web', href: 'https://thumbs.search.orvane.app/t', loads: false }],
    [
      'https://evilthumbs.search.orvane.app/t',
      { kind: 'web', href: 'https://evilthumbs.search.orvane.app/t', loads: false },
    ],
    ['https://example.com/a.png', { kind: 'web', href: 'https://example.com/a.png', loads: false }],
  ])('%s', (input, source) => {
    expect(imageSource(input)).toEqual(source);
  });

  it.each([
    ['an SVG', 'data:image/svg+xml;base64,PHN2Zz48L3N2Zz4AAAAAAAAAAAAAAAAAAAAA'],
    ['too little data', 'data:image/png;base64,AAAA'],
    ['data that is not Base64', `data:image/png;base64,${'A'.repeat(40)}<script>`],
    ['too much data', `data:image/png;base64,${'A'.repeat(6_000_001)}`],
    ['a made name that is not hex', 'orvane-made:orvane-made-XYZ.png'],
    ['a made name of another type', 'orvane-made:orvane-made-ab.gif'],
    ['plain http', 'http://images.search.orvane.app/p.png'],
    ['credentials', 'https://u:p@images.search.orvane.app/p.png'],
    ['a script URL', 'javascript:alert(1)'],
  ])('refuses %s', (_name, input) => {
    expect(imageSource(input)).toBeUndefined();
  });

  it('takes from the pictures store only local data', () => {
    expect(storedPictureSource('blob:https://localhost/2f1c')).toBe('blob:https://localhost/2f1c');
    expect(storedPictureSource(photoData)).toBe(photoData);
    expect(storedPictureSource('https://example.com/a.png')).toBeUndefined();
    expect(storedPictureSource('javascript:alert(1)')).toBeUndefined();
  });

  it("knows the same image hosts as the page's content-security policy", () => {
    const config = readFileSync(new URL('../../../cmake/config.cmake', import.meta.url), 'utf8');
    const setting = (name: string) => new RegExp(`set\\(${name} "([^"]+)"`).exec(config)?.[1];
    expect(imagePolicy).toEqual({
      host: setting('ORVANE_SEARCH_IMAGE_HOST'),
      subdomainsOf: setting('ORVANE_SEARCH_THUMBNAIL_HOST'),
    });
  });
});

describe('host facts', () => {
  it.each([
    ['example.com', 'example.com', true],
    ['news.example.com', 'example.com', true],
    ['badexample.com', 'example.com', false],
    ['example.com.evil.net', 'example.com', false],
  ])('%s is under %s: %s', (host, parent, under) => {
    expect(hostIsUnder(host, parent)).toBe(under);
  });

  it.each([
    ['https://www.example.com/guide/', 'example.com/guide'],
    ['https://example.com/', 'example.com'],
    ['https://example.com/a/very/long/path/that/does/not/fit', 'example.com'],
    ['not a url', 'link'],
  ])('host label of %s is %s', (href, label) => {
    expect(hostLabel(href)).toBe(label);
  });

  it.each([
    ['https://m.facebook.com/p', true],
    ['https://x.com/a', true],
    ['https://max.com/a', false],
  ])('%s is a social-network host: %s', (href, social) => {
    expect(isSocialHost(new URL(href).hostname)).toBe(social);
  });

  it.each([
    ['https://example.com/news/rates-rise', true],
    ['https://example.com/2024/5/17/rates', true],
    ['https://example.com/press-release', true],
    ['https://example.com/news/chart.png', false],
    ['https://example.com/articles/report.pdf', false],
    ['https://example.com/newsletter', false],
  ])('%s is a news article: %s', (href, article) => {
    expect(isNewsArticle(new URL(href))).toBe(article);
  });
});

// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';

const source = readFileSync(resolve(__dirname, '../public/theme-boot.js'), 'utf8');
const runThemeBoot = () => new Function(source)();

describe('theme boot', () => {
  beforeEach(() => {
    localStorage.clear();
    document.documentElement.removeAttribute('data-theme');
    document.body.innerHTML = '<div id="root">Loading Orvane…</div>';
  });

  it.each([
    ['dark', 'dark'],
    ['light', 'light'],
    ['system', 'system'],
    ['Dark', 'system'],
    ['sepia', 'system'],
    [null, 'system'],
  ])('stored appearance %j starts with data-theme %s', (stored, theme) => {
    if (stored !== null) localStorage.setItem('orvane.appearance.v1', stored);
    runThemeBoot();
    expect(document.documentElement.getAttribute('data-theme')).toBe(theme);
  });

  it('still sets the theme when storage throws', () => {
    const original = Storage.prototype.getItem;
    Storage.prototype.getItem = () => {
      throw new Error('denied');
    };
    try {
      runThemeBoot();
    } finally {
      Storage.prototype.getItem = original;
    }
    expect(document.documentElement.getAttribute('data-theme')).toBe('system');
  });

  it('shows a start failure only while the page still shows the loading text', () => {
    runThemeBoot();
    const show = (window as unknown as { showBootError: (m: string) => void }).showBootError;
    const root = document.getElementById('root') as HTMLElement;
    show('chunk failed');
    expect(root.textContent).toBe('Orvane failed to start: chunk failed');
    expect(root.style.padding).toBe('24px');
    expect(root.style.whiteSpace).toBe('pre-wrap');

    root.innerHTML = '<main>drawn</main>';
    show('later error');
    expect(root.textContent).toBe('drawn');
  });

  it('reports window errors and unhandled rejections', () => {
    runThemeBoot();
    const root = document.getElementById('root') as HTMLElement;
    window.dispatchEvent(new ErrorEvent('error', { message: 'boom' }));
    expect(root.textContent).toBe('Orvane failed to start: boom');

    root.textContent = 'Loading Orvane…';
    const event = new Event('unhandledrejection') as Event & { reason: unknown };
    event.reason = { message: 'rejected' };
    window.dispatchEvent(event);
    expect(root.textContent).toBe('Orvane failed to start: rejected');
  });
});

const loadingSource = readFileSync(resolve(__dirname, '../public/loading-text.js'), 'utf8');

describe('loading line before the first paint', () => {
  const withLanguages = (languages: string[], run: () => void) => {
    const original = Object.getOwnPropertyDescriptor(Navigator.prototype, 'languages');
    Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => languages });
    try {
      run();
    } finally {
      if (original) Object.defineProperty(Navigator.prototype, 'languages', original);
    }
  };

  beforeEach(() => {
    localStorage.clear();
    delete (window as { orvaneLoadingText?: string }).orvaneLoadingText;
    document.body.innerHTML = '<div id="root">Loading Orvane…</div>';
  });

  it.each([
    [null, ['de-DE', 'en'], 'Orvane wird geladen…'],
    [null, ['ja', 'pt-BR'], 'A carregar o Orvane…'],
    [null, ['no-NO'], 'Laster inn Orvane…'],
    [null, ['nn'], 'Laster inn Orvane…'],
    [null, ['ja', 'zh'], 'Loading Orvane…'],
    ['pl', ['de'], 'Wczytywanie Orvane…'],
    ['en-GB', ['fr'], 'Loading Orvane…'],
    ['system', ['sv-SE'], 'Läser in Orvane…'],
    ['xx', ['da'], 'Indlæser Orvane…'],
  ])('stored %j with languages %j shows %j', (stored, languages, text) => {
    if (stored !== null) localStorage.setItem('orvane.language.v1', stored);
    withLanguages(languages, () => new Function(loadingSource)());
    expect(document.getElementById('root')?.textContent).toBe(text);
    expect((window as { orvaneLoadingText?: string }).orvaneLoadingText).toBe(text);
  });

  it('keeps a drawn page and a start failure untouched', () => {
    const root = document.getElementById('root') as HTMLElement;
    root.innerHTML = '<main>drawn</main>';
    withLanguages(['de'], () => new Function(loadingSource)());
    expect(root.textContent).toBe('drawn');
  });

  it('a start failure still replaces the translated loading line and its placeholder element', () => {
    withLanguages(['nl'], () => new Function(loadingSource)());
    runThemeBoot();
    const show = (window as unknown as { showBootError: (m: string) => void }).showBootError;
    const root = document.getElementById('root') as HTMLElement;
    root.innerHTML = '<div data-loading="">Orvane wordt geladen…</div>';
    show('chunk failed');
    expect(root.textContent).toBe('Orvane failed to start: chunk failed');
  });
});

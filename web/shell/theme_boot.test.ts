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

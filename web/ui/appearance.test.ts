// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { runInNewContext } from 'node:vm';
import { describe, expect, it } from 'vitest';
import { STORAGE_KEYS } from '../store/storage_keys';
import { MemoryStorage } from '../store/testing/memory_storage';
import { applyAppearance, readAppearance, storeAppearance } from './appearance';

const BOOT = readFileSync(resolve(__dirname, '../public/theme-boot.js'), 'utf8');

// What the page's boot script sets for a stored value, run on its own fake page.
function bootTheme(stored: string | null): string | null {
  let theme: string | null = null;
  const page = {
    location: { hostname: 'localhost' },
    localStorage: { getItem: () => stored },
    document: {
      getElementById: () => null,
      documentElement: { setAttribute: (_name: string, value: string) => (theme = value) },
    },
    addEventListener: () => undefined,
  };
  runInNewContext(BOOT, { ...page, window: page });
  return theme;
}

describe('appearance', () => {
  it.each([
    [null, 'system'],
    ['system', 'system'],
    ['dark', 'dark'],
    ['light', 'light'],
    ['sepia', 'system'],
    ['Dark', 'system'],
    ['', 'system'],
  ])('stored %j reads as %s, in the boot script and in the app', (stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(STORAGE_KEYS.appearance, stored);
    expect(readAppearance(storage)).toBe(expected);
    expect(bootTheme(stored)).toBe(expected);
  });

  it('reads "system" from storage that throws and drops a write there', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    };
    expect(readAppearance(broken)).toBe('system');
    expect(() => storeAppearance('dark', broken)).not.toThrow();
  });

  it('stores the choice and sets the root theme at once', () => {
    const storage = new MemoryStorage();
    storeAppearance('light', storage);
    expect(storage.getItem(STORAGE_KEYS.appearance)).toBe('light');
    applyAppearance('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    applyAppearance(readAppearance(storage));
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });
});

// Each catalogue is read from its JSON text on its first use, and reads as its file says.
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';

const file = (tag: string) => JSON.parse(readFileSync(`web/i18n/catalog/${tag}.json`, 'utf8')) as object;

describe('the text catalogues', () => {
  afterEach(() => vi.restoreAllMocks());

  it('read as their files say, English with its regional overrides laid over it', async () => {
    vi.resetModules();
    const { CATALOGS, CATALOG_TAGS } = await import('./catalogs');
    for (const tag of CATALOG_TAGS) {
      const expected = tag.startsWith('en-') ? { ...file('en'), ...file(tag) } : file(tag);
      expect(CATALOGS[tag], tag).toEqual(expected);
      expect(CATALOGS[tag], tag).toBe(CATALOGS[tag]);
    }
    expect(Object.keys(CATALOGS)).toEqual([...CATALOG_TAGS]);
    expect(Object.isFrozen(CATALOGS['en-GB'])).toBe(true);
  });

  it('are read one language at a time, on first use', async () => {
    const placeholder = (file('de') as Record<string, string>)['chrome.composer.placeholder'];
    vi.resetModules();
    const parse = vi.spyOn(JSON, 'parse');
    const { CATALOGS } = await import('./catalogs');
    const before = parse.mock.calls.length;
    expect(CATALOGS.de['chrome.composer.placeholder']).toBe(placeholder);
    void CATALOGS.de;
    expect(parse.mock.calls.length - before).toBe(1);
  });
});

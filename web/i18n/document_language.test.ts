// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { followLanguageInDocument } from './document_language';
import { applyLanguageSetting } from './runtime';

afterEach(() => {
  applyLanguageSetting('en-US', { platform: 'mac' });
});

describe('<html lang>', () => {
  it('names the language the texts are in, and follows a switch', () => {
    const root = document.createElement('html');
    applyLanguageSetting('de', { platform: 'mac' });
    const stop = followLanguageInDocument(root);
    expect(root.lang).toBe('de');
    applyLanguageSetting('pl', { platform: 'mac' });
    expect(root.lang).toBe('pl');
    applyLanguageSetting('en-GB', { platform: 'mac' });
    expect(root.lang).toBe('en-GB');
    stop();
    applyLanguageSetting('fr', { platform: 'mac' });
    expect(root.lang).toBe('en-GB');
  });
});

// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { getInstallId, installHeaders } from './install_id';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('getInstallId', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['nothing stored', null],
    ['7 characters', '1234567'],
    ['only white space', '          '],
  ])('makes and stores a new UUID when %s', (_name, stored) => {
    if (stored !== null) localStorage.setItem('orvane.install.id', stored);
    const id = getInstallId();
    expect(id).toMatch(UUID_V4);
    expect(localStorage.getItem('orvane.install.id')).toBe(id);
    expect(getInstallId()).toBe(id);
  });

  it('keeps an existing id of 8 characters or more, trimmed', () => {
    localStorage.setItem('orvane.install.id', '  abcdefgh ');
    expect(getInstallId()).toBe('abcdefgh');
    expect(installHeaders()).toEqual({ 'X-Orvane-Install': 'abcdefgh' });
  });

  it('makes a v4 UUID from random bytes when randomUUID is missing', () => {
    const original = crypto.randomUUID;
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    try {
      expect(getInstallId()).toMatch(UUID_V4);
    } finally {
      Object.defineProperty(crypto, 'randomUUID', { value: original, configurable: true });
    }
  });
});

import { describe, expect, it } from 'vitest';
import { signInMessageKey } from './sign_in_messages';

describe('signInMessageKey', () => {
  it.each([
    ['cancelled', null],
    ['expired', 'signInExpired'],
    ['network', 'offline'],
    ['sign-in', 'signInFailed'],
    ['sign-in failed', 'signInFailed'],
    ['keychain write failed', 'signInFailed'],
    ['Command session_sign_in not allowed by ACL', 'signInFailed'],
    ['', 'signInFailed'],
  ])('%j -> %s', (rejection, key) => {
    expect(signInMessageKey(rejection)).toBe(key);
  });
});

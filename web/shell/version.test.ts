import { describe, expect, it } from 'vitest';
import { isOlderVersion } from './version';

describe('isOlderVersion', () => {
  it.each([
    ['1.0.8', '1.0.10', true],
    ['1.0.8', '1.1', true],
    ['1.0.8', '1.0.9', true],
    ['1.0.8', '1.0.8', false],
    ['1.0.8', '1.0.8.1', false],
    ['1.0.8', '1.0.8-beta', false],
    ['1.0.9', '1.0.8', false],
    ['2', '1.9.9', false],
    ['x.y.z', '0.0.0', false],
    ['x.y.z', '0.0.1', true],
    ['1.0', '1.0.0', false],
  ])('%s older than %s is %s', (a, b, older) => {
    expect(isOlderVersion(a, b)).toBe(older);
  });
});

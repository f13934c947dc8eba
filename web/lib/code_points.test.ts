import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { cutAtCodePoint, cutTailAtCodePoint, sharedPrefixLength, toWellFormedText } from './code_points';
import { isWellFormedText } from './testing/well_formed';

describe('cutAtCodePoint', () => {
  it.each([
    ['abc', 2, 'ab'],
    ['abc', 5, 'abc'],
    ['a😀b', 2, 'a'],
    ['a😀b', 3, 'a😀'],
    ['😀', 1, ''],
    ['abc', 0, ''],
    ['abc', -3, ''],
    ['ab', 1.7, 'a'],
  ])('%j cut to %d is %j', (text, max, want) => {
    expect(cutAtCodePoint(text, max)).toBe(want);
  });

  it.each([
    ['abc', 2, 'bc'],
    ['a😀b', 2, 'b'],
    ['a😀b', 3, '😀b'],
  ])('%j tail cut to %d is %j', (text, max, want) => {
    expect(cutTailAtCodePoint(text, max)).toBe(want);
  });

  it.each([
    ['abc', 'abd', 2],
    ['abc', 'abc', 3],
    ['ab', 'abc', 2],
    ['Tea 😀 then', 'Tea 😁 then', 4],
    ['a😀', 'a😀b', 3],
  ])('%j and %j share %d units', (a, b, want) => {
    expect(sharedPrefixLength(a, b)).toBe(want);
  });

  it('never ends inside a pair and never exceeds the bound', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme' }), fc.nat(40), (text, max) => {
        const cut = cutAtCodePoint(text, max);
        const tail = cutTailAtCodePoint(text, max);
        expect(cut.length).toBeLessThanOrEqual(max);
        expect(tail.length).toBeLessThanOrEqual(max);
        expect(text.startsWith(cut) && text.endsWith(tail)).toBe(true);
        expect(isWellFormedText(cut) && isWellFormedText(tail)).toBe(true);
        expect(cut.length).toBeGreaterThanOrEqual(Math.min(text.length, max) - 1);
      }),
    );
  });
});

describe('toWellFormedText', () => {
  it.each([
    ['plain', 'plain'],
    ['pair 😀 kept', 'pair 😀 kept'],
    ['lone high \uD83D end', 'lone high \uFFFD end'],
    ['lone low \uDE00 end', 'lone low \uFFFD end'],
    ['\uDE00\uD83D', '\uFFFD\uFFFD'],
    ['\uD83D', '\uFFFD'],
    ['', ''],
  ])('%j becomes %j', (text, want) => {
    expect(toWellFormedText(text)).toBe(want);
    expect(isWellFormedText(want)).toBe(true);
  });
});

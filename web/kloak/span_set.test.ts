import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { SpanSet } from './span_set';

const held = (spans: Array<[number, number]>) => {
  const set = new SpanSet();
  for (const [s, e] of spans) set.add(s, e);
  return set;
};

describe('SpanSet', () => {
  it.each([
    ['touching on the left', [[5, 10]], [0, 5], true],
    ['touching on the right', [[5, 10]], [10, 12], true],
    ['overlapping the start', [[5, 10]], [3, 6], false],
    ['inside', [[5, 10]], [6, 7], false],
    ['around', [[5, 10]], [0, 20], false],
    [
      'between two',
      [
        [0, 5],
        [10, 15],
      ],
      [5, 10],
      true,
    ],
    [
      'over the gap of two',
      [
        [0, 5],
        [10, 15],
      ],
      [4, 11],
      false,
    ],
    [
      'in a span joined from two',
      [
        [0, 5],
        [3, 9],
      ],
      [6, 8],
      false,
    ],
    ['after an empty span was added', [[4, 4]], [0, 10], true],
  ] as const)('a span %s is free: %s', (_, spans, [s, e], free) => {
    expect(held(spans.map(([a, b]) => [a, b])).isFree(s, e)).toBe(free);
  });

  it('answers as a check against every span held', () => {
    const span = fc.tuple(fc.nat(60), fc.integer({ min: 1, max: 12 })).map(([s, n]) => [s, s + n] as [number, number]);
    fc.assert(
      fc.property(
        fc.array(span, { maxLength: 30 }),
        fc.array(span, { minLength: 1, maxLength: 20 }),
        (added, asked) => {
          const set = held(added);
          for (const [s, e] of asked) expect(set.isFree(s, e)).toBe(!added.some(([a, b]) => a < e && s < b));
        },
      ),
      { numRuns: 300 },
    );
  });

  it('takes a span only when it is free, as a check and an add would', () => {
    const span = fc.tuple(fc.nat(60), fc.integer({ min: 1, max: 12 })).map(([s, n]) => [s, s + n] as [number, number]);
    fc.assert(
      fc.property(fc.array(span, { maxLength: 30 }), (spans) => {
        const checked = new SpanSet();
        const taken = new SpanSet();
        for (const [s, e] of spans) {
          const free = checked.isFree(s, e);
          if (free) checked.add(s, e);
          expect(taken.takeIfFree(s, e)).toBe(free);
        }
        for (let s = 0; s < 75; s++) expect(taken.isFree(s, s + 1)).toBe(checked.isFree(s, s + 1));
      }),
      { numRuns: 300 },
    );
  });
});

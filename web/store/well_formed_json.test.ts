import { describe, expect, it } from 'vitest';
import { wellFormedJson } from './well_formed_json';

describe('wellFormedJson', () => {
  it.each([
    [
      'plain texts as JSON.stringify writes them',
      { a: 'Grüße', b: ['😀', 1, null] },
      { a: 'Grüße', b: ['😀', 1, null] },
    ],
    ['a lone high half becomes U+FFFD', { t: 'a\uD83Db' }, { t: 'a\uFFFDb' }],
    ['a lone low half deep inside becomes U+FFFD', { list: [{ t: '\uDE00x' }] }, { list: [{ t: '\uFFFDx' }] }],
    ['a whole pair stays', { t: '\uD83D\uDE00' }, { t: '😀' }],
    ['a backslash and "ud800" written out stay text', { t: '\\ud800 and \\uDFFF' }, { t: '\\ud800 and \\uDFFF' }],
    ['a lone half beside a written-out escape', { t: '\\ud800', u: '\uD800' }, { t: '\\ud800', u: '\uFFFD' }],
  ])('%s', (_name, value, expected) => {
    expect(JSON.parse(wellFormedJson(value))).toEqual(expected);
  });
});
